/*
 * Stands in for the program's prompts during a test. The constructor installs it through
 * SetPrompts and keeps the one it replaced, and the destructor puts that one back, so nested
 * instances restore correctly only when they end in reverse order. A test queues answers with the
 * Answer methods in the order the prompts will come. Each prompt method records its arguments
 * first, then takes the front answer, which must be of the same kind. SaveFile and BrowseFolder
 * use the first path of their answer, so a queued empty path reads as Cancel.
 */
#include "testsupport/ScriptedPrompts.h"

#include <stdexcept>
#include <utility>

namespace lmv::win {

ScriptedPrompts::ScriptedPrompts() : previous_(SetPrompts(this)) {}

ScriptedPrompts::~ScriptedPrompts() { SetPrompts(previous_); }

void ScriptedPrompts::AnswerMessageBox(int result) { answers_.push_back({Kind::MessageBox, result, {}}); }
void ScriptedPrompts::AnswerOpenFiles(std::vector<std::wstring> paths) {
  answers_.push_back({Kind::OpenFiles, 0, std::move(paths)});
}
void ScriptedPrompts::AnswerSaveFile(std::wstring path) { answers_.push_back({Kind::SaveFile, 0, {std::move(path)}}); }
void ScriptedPrompts::AnswerBrowseFolder(std::wstring path) {
  answers_.push_back({Kind::BrowseFolder, 0, {std::move(path)}});
}

// An index into the next choice's buttons, checked only when that choice arrives.
void ScriptedPrompts::AnswerChoice(int button) { answers_.push_back({Kind::Choice, button, {}}); }

// Answers are used strictly first in, first out. If the front answer is of another kind, this
// throws without removing it: with [SaveFile, MessageBox] queued, a message box throws and the
// SaveFile answer stays at the front.
ScriptedPrompts::Answer ScriptedPrompts::Take(Kind kind) {
  if (answers_.empty() || answers_.front().kind != kind) throw std::logic_error("unexpected prompt");
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

int ScriptedPrompts::MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
  calls_.push_back({Kind::MessageBox, owner, text, caption, flags, {}});
  return Take(Kind::MessageBox).result;
}

std::vector<std::wstring> ScriptedPrompts::OpenFiles(HWND owner, const FileDialogOptions& options) {
  // The dialog options are kept whole in the call record, so a test can check what the program
  // asked the dialog for.
  calls_.push_back({Kind::OpenFiles, owner, {}, {}, 0, options});
  return Take(Kind::OpenFiles).paths;
}

std::wstring ScriptedPrompts::SaveFile(HWND owner, const FileDialogOptions& options) {
  calls_.push_back({Kind::SaveFile, owner, {}, {}, 0, options});
  auto a = Take(Kind::SaveFile);
  // A Cancel answer is an empty path, which comes back here as an empty string.
  return a.paths.empty() ? std::wstring{} : a.paths[0];
}

std::wstring ScriptedPrompts::BrowseFolder(HWND owner, const std::wstring& caption) {
  calls_.push_back({Kind::BrowseFolder, owner, {}, caption, 0, {}});
  auto a = Take(Kind::BrowseFolder);
  std::wstring p = a.paths.empty() ? std::wstring{} : a.paths[0];
  // A non-empty answer goes through NormalizeFolder; an empty one, Cancel, is returned untouched.
  return p.empty() ? p : NormalizeFolder(p);
}

int ScriptedPrompts::Choose(HWND owner, const ChoiceOptions& choice) {
  // The choice is recorded before its buttons are checked, so even a refused choice appears in
  // Calls.
  calls_.push_back({Kind::Choice, owner, choice.text, choice.caption, choice.icon, {}, choice.buttons, choice.defaultButton});
  if (choice.buttons.empty()) throw std::invalid_argument("a choice needs a button");
  const int button = Take(Kind::Choice).result;
  // The scripted index is checked against this choice's own buttons. With two buttons only 0 and 1
  // pass; 2 or -1 throws, and by then the answer has already left the queue.
  if (button < 0 || button >= static_cast<int>(choice.buttons.size()))
    throw std::logic_error("the scripted answer is not one of the choice's buttons");
  return button;
}

}  // namespace lmv::win
