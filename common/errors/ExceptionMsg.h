#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "common/errors/ClassReference.h"

// Shows an exception to the user with settings made just before. How it shows it, and what the
// style, value, flag and extra mean to it, is the presenter's own business.
class TCMessagePresenter {
 public:
  TCMessagePresenter() = default;
  TCMessagePresenter(const TCMessagePresenter&) = delete;
  TCMessagePresenter& operator=(const TCMessagePresenter&) = delete;
  virtual ~TCMessagePresenter() = default;

  // The setters store the value and do nothing else.
  std::int32_t MsgStyle() const noexcept { return FMsgStyle; }
  void SetMsgStyle(std::int32_t value) noexcept { FMsgStyle = value; }
  const std::string& MsgText() const noexcept { return FMsgText; }
  void SetMsgText(std::string value) noexcept { FMsgText = std::move(value); }
  std::int32_t MsgValue() const noexcept { return FMsgValue; }
  void SetMsgValue(std::int32_t value) noexcept { FMsgValue = value; }
  std::uint8_t MsgFlag() const noexcept { return FMsgFlag; }
  void SetMsgFlag(std::uint8_t value) noexcept { FMsgFlag = value; }

  std::int32_t MsgExtra = 0;

  // The text to show when the caller gives none.
  virtual std::string DefaultText() = 0;
  // Presents the exception with the settings above; the result goes back to the caller.
  virtual std::int32_t Present(const std::exception& iException) = 0;

 private:
  std::int32_t FMsgStyle = 0;
  std::string FMsgText;
  std::int32_t FMsgValue = 0;
  std::uint8_t FMsgFlag = 0;
};

// The global presenter. Nothing in this program sets it; whoever does hands ownership over.
extern std::unique_ptr<TCMessagePresenter> gMPObject;

// Hands an exception to gMPObject and returns Present's result (iDefault is always replaced).
// The style is the exception's own for the family, 16 for any other class; the text is iText
// unless it is blank, else the presenter's default text. Raises ECIncompleteCode when there is
// no presenter.
//
// This form owns the exception and releases it on every way out, unless it is the exception
// the innermost enclosing handler is handling: that one stays with its handler.
std::int32_t CExceptionMsg(std::unique_ptr<std::exception> iException, std::int32_t iValue,
                           std::uint8_t iFlag, std::int32_t iExtra, std::int32_t iDefault,
                           const std::string& iText);
// This form leaves the exception with its owner, e.g. the handler that caught it.
std::int32_t CExceptionMsg(const std::exception& iException, std::int32_t iValue,
                           std::uint8_t iFlag, std::int32_t iExtra, std::int32_t iDefault,
                           const std::string& iText);

// A second way in, passing everything on to CExceptionMsg.
std::int32_t CExceptionMsgEntry(std::unique_ptr<std::exception> iException, std::int32_t iValue,
                                std::uint8_t iFlag, std::int32_t iExtra, std::int32_t iDefault,
                                const std::string& iText);
std::int32_t CExceptionMsgEntry(const std::exception& iException, std::int32_t iValue,
                                std::uint8_t iFlag, std::int32_t iExtra, std::int32_t iDefault,
                                const std::string& iText);

// Reports that iMethodName was called on an object whose class does not implement it: shows an
// ECIncompleteCode through CExceptionMsgEntry without raising it. Without a presenter the
// missing-presenter error leaves through here.
void ReportUnimplemented(TAnyObject iObject, const std::string& iMethodName);
