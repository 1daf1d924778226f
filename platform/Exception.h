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

  const std::string& Message() const noexcept {
    Complete();
    return message_;
  }
  void SetMessage(std::string message) {
    message_ = std::move(message);
    complete_ = true;
  }
  int HelpContext() const noexcept { return helpContext_; }

  const char* what() const noexcept override { return Message().c_str(); }

 protected:
  // For derived classes that compute their message after construction.
  Exception() = default;

  // Called once, when the message is first read: the object is complete then. A class whose
  // message depends on the run-time class of the whole object, which its constructor cannot
  // see, may replace the message here.
  virtual void CompleteMessage(std::string& /*message*/) const noexcept {}

 private:
  void Complete() const noexcept {
    if (complete_) return;
    complete_ = true;
    CompleteMessage(message_);
  }

  mutable std::string message_;
  mutable bool complete_ = false;
  int helpContext_ = 0;
};

// A file could not be opened: missing, a directory, access denied or a sharing conflict.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};
