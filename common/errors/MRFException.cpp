#include "common/errors/MRFException.h"

#include <algorithm>
#include <string_view>

#include "common/errors/ExceptionMsg.h"
#include "platform/CodePage.h"

constinit std::unique_ptr<TCMessageProvider> gExceptionMsgProvider;

namespace {

constexpr std::int32_t kDefaultStyle = 16;

// Only control characters and blanks (bytes 0 to 32); full-width spaces count as text here.
bool IsBlankBytes(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// The class table, compared by exact class in this order: a class derived from one in the
// table is not in the table.
std::string MRFExceptionText(TClass iClass, std::int32_t iSubID) {
  const char* utf8 = "プログラムの実行中に未定義のエラーが発生しました。";
  if (iClass == TClass::Of<ECFormNotPermitted>()) {
    utf8 = "この画面の利用は許可されていません。";
  } else if (iClass == TClass::Of<ECPermissionError>()) {
    utf8 = "この操作は認可されていません。";
  } else if (iClass == TClass::Of<ECRecordInsertNotAllowed>()) {
    utf8 = "レコードの追加操作は認可されていません。";
  } else if (iClass == TClass::Of<ECRecordEditNotAllowed>()) {
    utf8 = "レコードの編集操作は認可されていません。";
  } else if (iClass == TClass::Of<ECRecordDeleteNotAllowed>()) {
    utf8 = "レコードの削除操作は認可されていません。";
  } else if (iClass == TClass::Of<ECThisConstructorIsDisabled>()) {
    utf8 = "このコンストラクタの呼び出しは禁止されています。";
  } else if (iClass == TClass::Of<ECIncompleteCode>()) {
    if (iSubID == 0) {
      utf8 = "クラスの実装が不完全です";
    } else if (iSubID == 1) {
      utf8 = "クラス %s メソッド %s の実装が不完全です。";
    } else {
      return {};
    }
  } else if (iClass == TClass::Of<ECInternalError>()) {
    utf8 = "内部エラーです";
  }
  return platform::Utf8ToAnsi(utf8);
}

// Before start-up and after the end of the program there is no provider; the family's own
// texts still give every exception a meaningful message.
std::string DefaultTextFor(TClass newClass) {
  if (gExceptionMsgProvider) return gExceptionMsgProvider->Message(newClass, {}, 0);
  return MRFExceptionText(newClass, 0);
}

}  // namespace

ECException::ECException(TClass newClass)
    : Exception(DefaultTextFor(newClass)), FDefaultText(true), FTextClass(newClass) {}

ECException::GivenMessage::GivenMessage(std::string given)
    : text(std::move(given)), blank(IsBlankBytes(text)) {}

ECException::ECException(TClass newClass, std::string message, std::int32_t code)
    : ECException(newClass, GivenMessage(std::move(message)), code) {}

ECException::ECException(TClass newClass, GivenMessage message, std::int32_t code)
    : Exception(message.blank ? DefaultTextFor(newClass) : std::move(message.text)),
      FCode(code),
      FStyle(kDefaultStyle),
      FDefaultText(message.blank),
      FTextClass(newClass) {}

void ECException::CompleteMessage(std::string& message) const noexcept {
  if (!FDefaultText) return;
  const TClass actual = TClass::OfObject(*this);
  if (actual == FTextClass) return;
  try {
    message = DefaultTextFor(actual);
  } catch (...) {
    // A provider that fails here cannot raise out of reading a message: the family's own
    // texts answer instead.
    try {
      message = MRFExceptionText(actual, 0);
    } catch (...) {
    }
  }
}

std::string TCMessageProvider::Message() const {
  ReportUnimplemented(*this, "Message");
  return {};
}

std::string TCMessageProvider::Message(TMsgParams) const {
  ReportUnimplemented(*this, "Message(iMsgParams)");
  return {};
}

std::string TCMessageProvider::Message(TClass, TMsgParams, std::int32_t) const {
  ReportUnimplemented(*this, "Message(iClass, iMsgParams, iSubID)");
  return {};
}

std::string TCMessageProvider::Message(TAnyObject iObject, TMsgParams iMsgParams,
                                       std::int32_t iSubID) const {
  return Message(iObject.ClassType(), iMsgParams, iSubID);
}

std::string TCMessageProvider::Message(std::int64_t, TMsgParams) const {
  ReportUnimplemented(*this, "Message(iMsgID, iMsgParams)");
  return {};
}

std::string TCMessageProvider::LanguageCode() const { return "JP"; }

std::string TCMessageProvider::LanguageName() const { return platform::Utf8ToAnsi("日本語"); }

// The parameters are not filled in: texts come back as stored, placeholders included.
std::string TCMessageProvider_MRFException::Message(TClass iClass, TMsgParams,
                                                    std::int32_t iSubID) const {
  return MRFExceptionText(iClass, iSubID);
}

void InitializeMRFException() {
  if (!gExceptionMsgProvider) {
    gExceptionMsgProvider = std::make_unique<TCMessageProvider_MRFException>();
  }
}

void FinalizeMRFException() {
  gExceptionMsgProvider.reset();
  gMPObject.reset();
}
