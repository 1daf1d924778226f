#pragma once

#include <exception>
#include <string>

// The base of every error the program raises and shows to the user. The message is a byte
// string in the active ANSI code page.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  int HelpContext() const noexcept { return helpContext_; }

  const char* what() const noexcept override { return message_.c_str(); }

 protected:
  // For derived classes that compute their message after construction.
  Exception() = default;

 private:
  std::string message_;
  int helpContext_ = 0;
};

// A file could not be opened: missing, a directory, access denied or a sharing conflict.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};
