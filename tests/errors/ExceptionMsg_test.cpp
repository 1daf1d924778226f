/*
 * Checks CExceptionMsg and the provider operations that report through it, using a recording
 * presenter installed in the global gMPObject. The fixture starts and ends the exception
 * vocabulary around each test, and a test that needs a presenter calls SetPresenter. That
 * presenter copies its settings into the fixture's record, which the assertions then read; without
 * one, the missing-presenter error is what gets tested. The last tests count destructor calls of
 * CountedError to settle who owns the exception on return, on failure and inside a handler.
 */
#include "common/errors/ExceptionMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "ErrorsTestSupport.h"
#include "common/errors/MRFException.h"

namespace {

using errors_test::CountedError;
using errors_test::PresenterRecord;
using errors_test::RecordingPresenter;

constexpr const char* kMissingPresenter =
    "CExceptionMsg 関数の動作に必要な gMPObject のインスタンスが初期化されていません";

// TearDown releases the installed presenter before the fixture's members go, so the presenter's
// destructor can still write to record.
class ExceptionMsg : public errors_test::StartedVocabulary {
 protected:
  // Ownership goes to the global; the returned reference lets a test set the failure switches. It
  // dangles once gMPObject is reset or replaced, which a second call does.
  RecordingPresenter& SetPresenter(std::int32_t result = 0) {
    auto presenter = std::make_unique<RecordingPresenter>(record, result);
    RecordingPresenter& ref = *presenter;
    gMPObject = std::move(presenter);
    return ref;
  }

  PresenterRecord record;
};

TEST_F(ExceptionMsg, UnimplementedOperationWithoutPresenterRaisesTheMissingPresenterError) {
  const TCMessageProvider_MRFException provider;
  try {
    provider.Message();
    FAIL() << "no error raised";
  } catch (const ECException& error) {
    // The catch clause accepts every class derived from ECException, so the exact class is
    // compared as well.
    EXPECT_TRUE(TClass::OfObject(error) == TClass::Of<ECIncompleteCode>());
    EXPECT_EQ(error.Message(), kMissingPresenter);
    EXPECT_EQ(error.Code(), 0);
    EXPECT_EQ(error.Style(), 16);
  }
}

// The missing presenter is checked first (step 2 of the Part), before anything about the
// exception: even without an exception the missing-presenter error is what comes out.
TEST_F(ExceptionMsg, TheMissingPresenterIsCheckedBeforeAMissingException) {
  try {
    CExceptionMsg(std::unique_ptr<std::exception>(), -1, 0, 0, 0, std::string());
    FAIL() << "no error raised";
  } catch (const ECException& error) {
    EXPECT_TRUE(TClass::OfObject(error) == TClass::Of<ECIncompleteCode>());
    EXPECT_EQ(error.Message(), kMissingPresenter);
  } catch (const std::exception& error) {
    // Reached if the null exception is refused first: that error is a std::invalid_argument,
    // outside the family.
    FAIL() << "raised " << error.what();
  }
  // With a presenter, a missing exception is refused before the presenter is used.
  SetPresenter();
  EXPECT_THROW(CExceptionMsg(std::unique_ptr<std::exception>(), -1, 0, 0, 0, std::string()),
               std::invalid_argument);
  EXPECT_EQ(record.defaultTextCalls, 0);
  EXPECT_EQ(record.presentCalls, 0);
}

TEST_F(ExceptionMsg, UnimplementedOperationsAreShownAndGiveAnEmptyText) {
  const TCMessageProvider base;
  const TCMessageProvider_MRFException family;
  const std::vector<std::string> params = {"a"};
  struct Case {
    std::function<std::string()> call;
    const char* shown;
  };
  // The cast to std::int64_t selects the overload keyed by message ID. Passing an object instead
  // of a class still names the class-keyed overload, because the object-keyed one ends up there.
  const Case cases[] = {
      {[&] { return family.Message(); },
       "TCMessageProvider_MRFException クラスで未実装のメソッド Message が呼び出されました"},
      {[&] { return family.Message(params); },
       "TCMessageProvider_MRFException クラスで未実装のメソッド Message(iMsgParams) が呼び出されま"
       "した"},
      {[&] { return family.Message(std::int64_t{42}, params); },
       "TCMessageProvider_MRFException クラスで未実装のメソッド Message(iMsgID, iMsgParams) が呼"
       "び出されました"},
      {[&] { return base.Message(TClass::Of<ECInternalError>(), params, 0); },
       "TCMessageProvider クラスで未実装のメソッド Message(iClass, iMsgParams, iSubID) が呼び出さ"
       "れました"},
      {[&] { return base.Message(ECInternalError(), params, 0); },
       "TCMessageProvider クラスで未実装のメソッド Message(iClass, iMsgParams, iSubID) が呼び出さ"
       "れました"},
  };
  // The 99 must not show up anywhere: these operations return an empty text whatever the presenter
  // answers.
  SetPresenter(99);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Assigning resets the counts in place; the presenter refers to this same object and goes on
    // writing to it.
    record = PresenterRecord{};
    EXPECT_EQ(c.call(), "");
    EXPECT_EQ(record.presentCalls, 1);
    EXPECT_EQ(record.style, 16);
    EXPECT_EQ(record.defaultTextCalls, 1);
    EXPECT_EQ(record.text, RecordingPresenter::kDefaultText);
    EXPECT_EQ(record.value, -1);
    EXPECT_EQ(record.flag, 0);
    EXPECT_EQ(record.extra, 0);
    ASSERT_TRUE(record.presentedClass.has_value());
    EXPECT_TRUE(*record.presentedClass == TClass::Of<ECIncompleteCode>());
    EXPECT_EQ(record.presentedMessage, c.shown);
  }
}

// A std::runtime_error and the platform's Exception bring no style of their own and are shown with
// 16. A family member made without arguments has style 0, and that 0 is passed on, not treated as
// unset.
TEST_F(ExceptionMsg, StyleIsTheFamilyMembersOwnOr16) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<std::exception>()> make;
    std::int32_t style;
  };
  const Case cases[] = {
      {"outside the family", [] { return std::make_unique<std::runtime_error>("x"); }, 16},
      {"platform Exception", [] { return std::make_unique<Exception>("x"); }, 16},
      {"parameterless member", [] { return std::make_unique<ECRuntimeError>(); }, 0},
      {"member with text", [] { return std::make_unique<ECFormNotPermitted>("x", 3); }, 16},
  };
  SetPresenter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CExceptionMsg(c.make(), 0, 0, 0, 0, "text");
    EXPECT_EQ(record.style, c.style);
  }
}

TEST_F(ExceptionMsg, SettingsArePassedOnAndTheResultIsThePresenters) {
  SetPresenter(42);
  // 255 is the largest value the eight-bit flag can hold, and -9 shows that the sign survives. The
  // presenter does not record the 7.
  EXPECT_EQ(CExceptionMsg(std::make_unique<ECInternalError>(), 123, 255, -9, 7, "  word  "), 42);
  EXPECT_EQ(record.value, 123);
  EXPECT_EQ(record.flag, 255);
  EXPECT_EQ(record.extra, -9);
  EXPECT_EQ(record.text, "  word  ");  // untrimmed
  EXPECT_EQ(record.defaultTextCalls, 0);
  EXPECT_EQ(record.presentedMessage, "内部エラーです");
  EXPECT_EQ(CExceptionMsgEntry(std::make_unique<ECInternalError>(), 0, 0, 0, 7, "x"), 42);
}

TEST_F(ExceptionMsg, BlankTextAsksForTheDefaultText) {
  SetPresenter();
  // The full-width space is blank only while UTF-8 is the active code page; under Shift-JIS its
  // three bytes are ordinary text.
  for (const char* blank : {"", " \t\r\n", "\xE3\x80\x80 \xE3\x80\x80\t"}) {
    SCOPED_TRACE(blank);
    record.defaultTextCalls = 0;
    CExceptionMsg(std::make_unique<ECException>(), 0, 0, 0, 0, blank);
    EXPECT_EQ(record.defaultTextCalls, 1);
    EXPECT_EQ(record.text, RecordingPresenter::kDefaultText);
  }
}

// A fresh exception is released however CExceptionMsg ends.
TEST_F(ExceptionMsg, FreshExceptionIsReleasedOnEveryWayOut) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool raises;
  };
  // The arrangement runs before the exception is made. The second row must reset the global
  // because the first leaves a presenter installed, and the third relies on the empty text below
  // to reach DefaultText.
  const Case cases[] = {
      {"normal return", [this] { SetPresenter(); }, false},
      {"no presenter", [] { gMPObject.reset(); }, true},
      {"default text raises", [this] { SetPresenter().failInDefaultText = true; }, true},
      {"present raises", [this] { SetPresenter().failInPresent = true; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    int destroyed = 0;
    auto fresh = std::make_unique<CountedError>(destroyed);
    bool raised = false;
    try {
      CExceptionMsg(std::move(fresh), 0, 0, 0, 0, "");
    } catch (const std::exception&) {
      raised = true;
      EXPECT_EQ(destroyed, 1) << "released before the error reached the caller";
    }
    EXPECT_EQ(raised, c.raises);
    EXPECT_EQ(destroyed, 1);
  }
}

TEST_F(ExceptionMsg, TheExceptionBeingHandledStaysWithItsHandler) {
  SetPresenter();
  int handledDestroyed = 0;
  int freshDestroyed = 0;
  try {
    throw CountedError(handledDestroyed);
  } catch (CountedError& handled) {
    CExceptionMsg(handled, 0, 0, 0, 0, "by reference");
    // This pointer refers to an object the C++ runtime owns. CExceptionMsg must recognise it as
    // the exception being handled and let go of it, or it would be destroyed again when the
    // handler ends.
    CExceptionMsg(std::unique_ptr<std::exception>(&handled), 0, 0, 0, 0, "handed over");
    EXPECT_EQ(handledDestroyed, 0);
    EXPECT_STREQ(handled.what(), "counted");
    EXPECT_EQ(record.presentCalls, 2);

    // Another exception made inside the handler is not the handled one.
    CExceptionMsg(std::make_unique<CountedError>(freshDestroyed), 0, 0, 0, 0, "fresh");
    EXPECT_EQ(freshDestroyed, 1);
  }
  // The one destruction is the runtime's own, made on leaving the handler.
  EXPECT_EQ(handledDestroyed, 1);
}

TEST_F(ExceptionMsg, HandledExceptionSurvivesTheMissingPresenterError) {
  int destroyed = 0;
  try {
    throw CountedError(destroyed);
  } catch (CountedError& handled) {
    EXPECT_THROW(CExceptionMsg(std::unique_ptr<std::exception>(&handled), 0, 0, 0, 0, ""),
                 ECIncompleteCode);
    // Raising the second error must not release the first, which is still being handled here.
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
