// An error with a text for the user beside its technical one.
//
// what() stays a short technical text in English, for developers and tests;
// UserText() is what a message box shows: saying what happened and, where it
// can, what to do, in Russian, or in the interface's language where the
// program made it (common/Language.h). The programs' error boxes show
// UserText(), the maker its own English text for the errors of files and
// pictures (maker/ErrorText.h), and every other failure a general text in the
// interface's language.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace lmv {

class UserError : public std::runtime_error {
 public:
  UserError(const std::string& what, std::string userText)
      : std::runtime_error(what), userText_(std::move(userText)) {}
  // UTF-8.
  const std::string& UserText() const { return userText_; }

 private:
  std::string userText_;
};

}  // namespace lmv
