// A test's answers to the programs' message boxes and file dialogs.
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "win/Prompt.h"

namespace lmv::win {

// Answers prompts from a queue and records them; installs itself while it lives.
// A prompt without a queued answer of its kind throws std::logic_error (after
// being recorded).
class ScriptedPrompts : public Prompts {
 public:
  enum class Kind { MessageBox, OpenFiles, SaveFile, BrowseFolder, Choice };
  struct Call {
    Kind kind;
    HWND owner;
    std::wstring text;     // message or question text
    std::wstring caption;  // message or question caption, or the folder dialog's instruction
    UINT flags = 0;        // a message's MB_ flags, a question's MB_ icon
    FileDialogOptions options;
    std::vector<std::wstring> buttons;  // a question's answers
    int defaultButton = 0;
  };

  ScriptedPrompts();
  ~ScriptedPrompts() override;

  void AnswerMessageBox(int result);
  void AnswerOpenFiles(std::vector<std::wstring> paths);  // empty: Cancel
  void AnswerSaveFile(std::wstring path);                 // empty: Cancel
  void AnswerBrowseFolder(std::wstring path);             // empty: Cancel
  void AnswerChoice(int button);                          // the index of the button chosen

  const std::vector<Call>& Calls() const { return calls_; }
  size_t PendingAnswers() const { return answers_.size(); }

  int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) override;
  std::vector<std::wstring> OpenFiles(HWND owner, const FileDialogOptions& options) override;
  std::wstring SaveFile(HWND owner, const FileDialogOptions& options) override;
  std::wstring BrowseFolder(HWND owner, const std::wstring& caption) override;
  // Also refuses, as the system's does, a choice without buttons, and an
  // answer that is not one of its buttons (std::logic_error).
  int Choose(HWND owner, const ChoiceOptions& choice) override;

 private:
  struct Answer {
    Kind kind;
    int result = 0;
    std::vector<std::wstring> paths;
  };
  Answer Take(Kind kind);
  std::deque<Answer> answers_;
  std::vector<Call> calls_;
  Prompts* previous_;
};

}  // namespace lmv::win
