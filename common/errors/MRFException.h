#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "common/errors/ClassReference.h"
#include "platform/Exception.h"

// The common error vocabulary: a family of exceptions with default Japanese texts, and the
// message providers that supply those texts.

// The root of the family. A text that is blank (only bytes 0 to 32) is replaced by the text the
// global provider gives for the class being made.
class ECException : public Exception {
 public:
  // Message from the provider; code and style stay 0.
  ECException() : ECException(TClass::Of<ECException>()) {}
  // The message as given unless blank; style 16.
  ECException(std::string message, std::int32_t code)
      : ECException(TClass::Of<ECException>(), std::move(message), code) {}

  std::int32_t Code() const noexcept { return FCode; }
  // The presentation style handed to the message presenter.
  std::int32_t Style() const noexcept { return FStyle; }

 protected:
  // A base constructor cannot see the class being made, so each class passes it down.
  explicit ECException(TClass newClass);
  ECException(TClass newClass, std::string message, std::int32_t code);

  // A class derived the ordinary C++ way passes down its base's class: its default text is
  // taken again, for the run-time class of the complete object, when the message is first read.
  void CompleteMessage(std::string& message) const noexcept override;

 private:
  // A given message and whether it is blank, decided before the message is moved on.
  struct GivenMessage {
    explicit GivenMessage(std::string text);
    std::string text;
    bool blank;
  };
  ECException(TClass newClass, GivenMessage message, std::int32_t code);

  std::int32_t FCode = 0;
  std::int32_t FStyle = 0;
  // Whether the message is a default text, and the class it was taken for.
  bool FDefaultText = false;
  TClass FTextClass;
};

// Gives a class its two public constructors, each naming the class itself so that a default
// text is looked up for the class being made. Classes derived outside the family may use it
// too:
//   class ECMyError : public ECDerive<ECMyError, ECPermissionError> {
//    public:
//     using ECDerive::ECDerive;
//   };
// A class derived the ordinary way gets the default text of its own class as well; it is then
// looked up when the message is first read.
template <class Self, class Base>
class ECDerive : public Base {
 public:
  ECDerive() : Base(TClass::Of<Self>()) {}
  ECDerive(std::string message, std::int32_t code)
      : Base(TClass::Of<Self>(), std::move(message), code) {}

 protected:
  explicit ECDerive(TClass newClass) : Base(newClass) {}
  ECDerive(TClass newClass, std::string message, std::int32_t code)
      : Base(newClass, std::move(message), code) {}
};

class ECPermissionError : public ECDerive<ECPermissionError, ECException> {
 public:
  using ECDerive::ECDerive;
};

class ECRecordInsertNotAllowed : public ECDerive<ECRecordInsertNotAllowed, ECPermissionError> {
 public:
  using ECDerive::ECDerive;
};

class ECRecordEditNotAllowed : public ECDerive<ECRecordEditNotAllowed, ECPermissionError> {
 public:
  using ECDerive::ECDerive;
};

class ECRecordDeleteNotAllowed : public ECDerive<ECRecordDeleteNotAllowed, ECPermissionError> {
 public:
  using ECDerive::ECDerive;
};

class ECIncompleteCode : public ECDerive<ECIncompleteCode, ECException> {
 public:
  using ECDerive::ECDerive;
};

class ECThisConstructorIsDisabled : public ECDerive<ECThisConstructorIsDisabled, ECIncompleteCode> {
 public:
  using ECDerive::ECDerive;
};

class ECInternalError : public ECDerive<ECInternalError, ECException> {
 public:
  using ECDerive::ECDerive;
};

class ECRuntimeError : public ECDerive<ECRuntimeError, ECException> {
 public:
  using ECDerive::ECDerive;
};

// Sits under the run-time error, not under the permission error.
class ECFormNotPermitted : public ECDerive<ECFormNotPermitted, ECRuntimeError> {
 public:
  using ECDerive::ECDerive;
};

// A reference to a class of the family that can make exceptions of that class.
class TCExceptionClass {
 public:
  template <class T>
  requires std::derived_from<T, ECException>
  static TCExceptionClass Of() noexcept {
    return TCExceptionClass(
        TClass::Of<T>(), [] { return std::unique_ptr<ECException>(std::make_unique<T>()); },
        [](std::string message, std::int32_t code) {
          return std::unique_ptr<ECException>(std::make_unique<T>(std::move(message), code));
        });
  }

  TClass ClassType() const noexcept { return class_; }
  operator TClass() const noexcept { return class_; }  // NOLINT(google-explicit-constructor)

  std::unique_ptr<ECException> Create() const { return create_(); }
  std::unique_ptr<ECException> Create(std::string message, std::int32_t code) const {
    return createWithText_(std::move(message), code);
  }

  friend bool operator==(const TCExceptionClass& a, const TCExceptionClass& b) noexcept {
    return a.class_ == b.class_;
  }

 private:
  using CreateFunction = std::unique_ptr<ECException> (*)();
  using CreateWithTextFunction = std::unique_ptr<ECException> (*)(std::string, std::int32_t);

  TCExceptionClass(TClass cls, CreateFunction create, CreateWithTextFunction createWithText)
      : class_(cls), create_(create), createWithText_(createWithText) {}

  TClass class_;
  CreateFunction create_;
  CreateWithTextFunction createWithText_;
};

// Texts handed to a provider to fill a message.
using TMsgParams = std::span<const std::string>;

// The base of message providers. Every kind of message it does not implement is reported
// through ReportUnimplemented and gives an empty text when the report returns.
class TCMessageProvider {
 public:
  TCMessageProvider() = default;
  TCMessageProvider(const TCMessageProvider&) = delete;
  TCMessageProvider& operator=(const TCMessageProvider&) = delete;
  virtual ~TCMessageProvider() = default;

  virtual std::string Message() const;
  virtual std::string Message(TMsgParams iMsgParams) const;
  // The text for an exception class; iSubID picks one of several texts of a class.
  virtual std::string Message(TClass iClass, TMsgParams iMsgParams, std::int32_t iSubID) const;
  // The class-keyed text for the run-time class of iObject.
  virtual std::string Message(TAnyObject iObject, TMsgParams iMsgParams, std::int32_t iSubID) const;
  virtual std::string Message(std::int64_t iMsgID, TMsgParams iMsgParams) const;
  virtual std::string LanguageCode() const;
  virtual std::string LanguageName() const;
};

// The default Japanese texts of the family, by exact class.
class TCMessageProvider_MRFException : public TCMessageProvider {
 public:
  using TCMessageProvider::Message;
  std::string Message(TClass iClass, TMsgParams iMsgParams, std::int32_t iSubID) const override;
};

// The provider the family's constructors ask for default texts. Code that runs before
// InitializeMRFException may install its own; it is kept.
extern std::unique_ptr<TCMessageProvider> gExceptionMsgProvider;

// Start-up: makes the default provider unless one is installed already.
void InitializeMRFException();
// End of the program: releases the provider, then the message presenter if one was set.
void FinalizeMRFException();
