#include "common/errors/ExceptionMsg.h"

#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/errors/BlankText.h"
#include "common/errors/MRFException.h"
#include "platform/CodePage.h"

constinit std::unique_ptr<TCMessagePresenter> gMPObject;

namespace {

constexpr std::int32_t kStyleForOtherClasses = 16;

// Whether `candidate` is the very object the innermost enclosing handler is handling. The
// runtime rethrows the handled object itself, not a copy, so addresses can be compared.
bool IsHandledException(const std::exception& candidate) noexcept {
  const std::exception_ptr handled = std::current_exception();
  if (!handled) return false;
  try {
    std::rethrow_exception(handled);
  } catch (const std::exception& error) {
    return dynamic_cast<const void*>(&error) == dynamic_cast<const void*>(&candidate);
  } catch (...) {
  }
  return false;
}

// Replaces the "%s" placeholders of a text in turn; the arguments are never scanned.
std::string FormatText(std::string format, std::initializer_list<std::string_view> arguments) {
  std::size_t from = 0;
  for (const std::string_view argument : arguments) {
    const std::size_t at = format.find("%s", from);
    if (at == std::string::npos) break;
    format.replace(at, 2, argument);
    from = at + argument.size();
  }
  return format;
}

[[noreturn]] void ThrowMissingPresenter() {
  throw ECIncompleteCode(
      platform::Utf8ToAnsi("CExceptionMsg 関数の動作に必要な gMPObject のインスタンスが"
                           "初期化されていません"),
      0);
}

}  // namespace

std::int32_t CExceptionMsg(const std::exception& iException, std::int32_t iValue,
                           std::uint8_t iFlag, std::int32_t iExtra, std::int32_t /*iDefault*/,
                           const std::string& iText) {
  if (!gMPObject) ThrowMissingPresenter();
  TCMessagePresenter& presenter = *gMPObject;
  const auto* member = dynamic_cast<const ECException*>(&iException);
  presenter.SetMsgStyle(member ? member->Style() : kStyleForOtherClasses);
  presenter.SetMsgText(IsBlankText(iText) ? presenter.DefaultText() : iText);
  presenter.SetMsgValue(iValue);
  presenter.SetMsgFlag(iFlag);
  presenter.MsgExtra = iExtra;
  return presenter.Present(iException);
}

std::int32_t CExceptionMsg(std::unique_ptr<std::exception> iException, std::int32_t iValue,
                           std::uint8_t iFlag, std::int32_t iExtra, std::int32_t iDefault,
                           const std::string& iText) {
  if (!iException) {
    // The missing presenter comes first, as for any exception.
    if (!gMPObject) ThrowMissingPresenter();
    throw std::invalid_argument("CExceptionMsg: no exception given");
  }
  if (IsHandledException(*iException)) {
    // The handler's object lives in the runtime's storage; giving up ownership here leaves its
    // release to the handler.
    const std::exception& handled = *iException.release();
    return CExceptionMsg(handled, iValue, iFlag, iExtra, iDefault, iText);
  }
  // Released when this returns, raises, or the presenter raises.
  return CExceptionMsg(std::as_const(*iException), iValue, iFlag, iExtra, iDefault, iText);
}

std::int32_t CExceptionMsgEntry(std::unique_ptr<std::exception> iException, std::int32_t iValue,
                                std::uint8_t iFlag, std::int32_t iExtra, std::int32_t iDefault,
                                const std::string& iText) {
  return CExceptionMsg(std::move(iException), iValue, iFlag, iExtra, iDefault, iText);
}

std::int32_t CExceptionMsgEntry(const std::exception& iException, std::int32_t iValue,
                                std::uint8_t iFlag, std::int32_t iExtra, std::int32_t iDefault,
                                const std::string& iText) {
  return CExceptionMsg(iException, iValue, iFlag, iExtra, iDefault, iText);
}

void ReportUnimplemented(TAnyObject iObject, const std::string& iMethodName) {
  const std::string text =
      FormatText(platform::Utf8ToAnsi("%s クラスで未実装のメソッド %s が呼び出されました"),
                 {iObject.ClassType().Name(), iMethodName});
  CExceptionMsgEntry(std::make_unique<ECIncompleteCode>(text, 0), -1, 0, 0, 0, std::string());
}
