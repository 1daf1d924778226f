/*
 * Checks the ECException family, its class references and the provider that supplies the default
 * texts. An exception made without usable text gets the one the provider in gExceptionMsgProvider
 * gives for its exact run-time class; classes outside the provider's table get a general fallback.
 * Members() lists the family once and feeds both the construction test and the table test. Fixture
 * tests run between start-up and shutdown, while the lifecycle tests set the globals themselves
 * and have to leave them empty for whatever runs next.
 */
#include "common/errors/MRFException.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "ErrorsTestSupport.h"
#include "platform/CodePage.h"
#include "tests/support/ScopedCodePage.h"

namespace {

using errors_test::StartedVocabulary;

// ECException and ECRuntimeError have this as their table text too, so seeing it does not prove
// that a class is outside the table.
constexpr const char* kFallback = "プログラムの実行中に未定義のエラーが発生しました。";

// Outside the class table although its base is in it.
class ECMyPermissionError : public ECDerive<ECMyPermissionError, ECPermissionError> {
 public:
  using ECDerive::ECDerive;
};

// The family's shape, including the one branch that is easy to get wrong.
static_assert(std::is_base_of_v<Exception, ECException>);
static_assert(std::is_base_of_v<ECPermissionError, ECRecordEditNotAllowed>);
static_assert(std::is_base_of_v<ECIncompleteCode, ECThisConstructorIsDisabled>);
static_assert(std::is_base_of_v<ECRuntimeError, ECFormNotPermitted>);
// A handler for ECPermissionError therefore does not catch ECFormNotPermitted, although its text
// also speaks of missing permission.
static_assert(!std::is_base_of_v<ECPermissionError, ECFormNotPermitted>);

// One row per family member. The class reference can both create an object and serve as the key
// for a provider lookup.
struct MemberCase {
  TCExceptionClass cls;
  const char* name;
  const char* text;  // the default text of the class
};

// Built on the first call and then shared, so no class reference is made during static
// initialization. A class added to the family needs a row here to be covered by both tests that
// use the list.
const std::vector<MemberCase>& Members() {
  static const std::vector<MemberCase> members = {
      {TCExceptionClass::Of<ECException>(), "ECException", kFallback},
      {TCExceptionClass::Of<ECPermissionError>(), "ECPermissionError",
       "この操作は認可されていません。"},
      {TCExceptionClass::Of<ECRecordInsertNotAllowed>(), "ECRecordInsertNotAllowed",
       "レコードの追加操作は認可されていません。"},
      {TCExceptionClass::Of<ECRecordEditNotAllowed>(), "ECRecordEditNotAllowed",
       "レコードの編集操作は認可されていません。"},
      {TCExceptionClass::Of<ECRecordDeleteNotAllowed>(), "ECRecordDeleteNotAllowed",
       "レコードの削除操作は認可されていません。"},
      {TCExceptionClass::Of<ECIncompleteCode>(), "ECIncompleteCode", "クラスの実装が不完全です"},
      {TCExceptionClass::Of<ECThisConstructorIsDisabled>(), "ECThisConstructorIsDisabled",
       "このコンストラクタの呼び出しは禁止されています。"},
      {TCExceptionClass::Of<ECInternalError>(), "ECInternalError", "内部エラーです"},
      {TCExceptionClass::Of<ECRuntimeError>(), "ECRuntimeError", kFallback},
      {TCExceptionClass::Of<ECFormNotPermitted>(), "ECFormNotPermitted",
       "この画面の利用は許可されていません。"},
  };
  return members;
}

using ExceptionFamily = StartedVocabulary;

// Made from its class reference, every member is of exactly that class and carries its own
// default text, not its base's.
TEST_F(ExceptionFamily, EveryMemberIsMadeFromItsClassReferenceWithItsOwnText) {
  for (const MemberCase& member : Members()) {
    SCOPED_TRACE(member.name);
    const auto plain = member.cls.Create();
    EXPECT_TRUE(TClass::OfObject(*plain) == member.cls.ClassType());
    EXPECT_EQ(member.cls.ClassType().Name(), member.name);
    EXPECT_EQ(plain->Message(), member.text);
    EXPECT_EQ(plain->Code(), 0);
    // Style tells the constructors apart: 0 without arguments, 16 with text and code, even when
    // that text is blank and gets replaced as below.
    EXPECT_EQ(plain->Style(), 0);
    EXPECT_EQ(plain->HelpContext(), 0);

    // Only the text falls back to the default; the code 5 is kept.
    const auto blank = member.cls.Create(" \t\r\n", 5);
    EXPECT_TRUE(TClass::OfObject(*blank) == member.cls.ClassType());
    EXPECT_EQ(blank->Message(), member.text);
    EXPECT_EQ(blank->Code(), 5);
    EXPECT_EQ(blank->Style(), 16);

    const auto given = member.cls.Create("given", -3);
    EXPECT_EQ(given->Message(), "given");
    EXPECT_EQ(given->Code(), -3);
    EXPECT_EQ(given->Style(), 16);
  }
}

TEST_F(ExceptionFamily, TwoArgumentConstructorTrimsOnlyToDecide) {
  struct Case {
    const char* given;
    const char* message;
  };
  // Control codes such as 0x01 and 0x1F are trimmed like spaces, but 0x7F is not. If nothing is
  // left after trimming, the default text is used; otherwise the untrimmed original is stored.
  const Case cases[] = {
      {"   ", "この操作は認可されていません。"},
      {"", "この操作は認可されていません。"},
      {"\x01\x1f \x20", "この操作は認可されていません。"},
      {"  word  ", "  word  "},          // kept as given, blanks included
      {"\xE3\x80\x80", "\xE3\x80\x80"},  // a full-width space is not trimmed here
      {"\x7f", "\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const ECPermissionError error(c.given, 7);
    EXPECT_EQ(error.Message(), c.message);
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(error.Code(), 7);
    EXPECT_EQ(error.Style(), 16);
  }
}

// The lookup does not climb to the base: ECPermissionError has a text of its own, yet a class
// derived from it gets the fallback.
TEST_F(ExceptionFamily, DerivedClassOutsideTheTableGetsTheFallbackFromItsConstructors) {
  EXPECT_EQ(ECMyPermissionError().Message(), kFallback);
  EXPECT_EQ(ECMyPermissionError("", 1).Message(), kFallback);
  EXPECT_EQ(TCExceptionClass::Of<ECMyPermissionError>().Create()->Message(), kFallback);
}

// Derived the ordinary C++ way, without ECDerive: outside the class table as well.
class ECPlainPermissionError : public ECPermissionError {
 public:
  using ECPermissionError::ECPermissionError;
};
// Has constructors of its own that call the base explicitly, where its neighbours inherit theirs.
class ECPlainIncompleteCode : public ECIncompleteCode {
 public:
  ECPlainIncompleteCode() = default;
  ECPlainIncompleteCode(std::string message, std::int32_t code)
      : ECIncompleteCode(std::move(message), code) {}
};
// Two ordinary derivations away from the family member, so a check of the direct base alone would
// not be enough.
class ECPlainFurther : public ECPlainPermissionError {
 public:
  using ECPlainPermissionError::ECPlainPermissionError;
};
// And one derived the ordinary way from a class that ECDerive made.
class ECPlainFromMine : public ECMyPermissionError {
 public:
  using ECMyPermissionError::ECMyPermissionError;
};

// The default text is the one for the run-time class of the object being made, however the
// class was derived: not its base's text.
TEST_F(ExceptionFamily, ClassDerivedTheOrdinaryWayGetsTheTextOfItsOwnClass) {
  // While a base constructor runs, typeid and virtual calls see only the base, and these classes
  // pass no type up to it. The text is therefore checked on the finished object.
  EXPECT_EQ(ECPlainPermissionError().Message(), kFallback);
  // Called on a fresh object, so what() has to give the right text without an earlier call of
  // Message().
  EXPECT_STREQ(ECPlainPermissionError().what(), kFallback);
  const ECPlainPermissionError blank(" ", 4);
  EXPECT_EQ(blank.Message(), kFallback);
  EXPECT_EQ(blank.Code(), 4);
  EXPECT_EQ(blank.Style(), 16);
  EXPECT_EQ(ECPlainPermissionError("given", 1).Message(), "given");
  EXPECT_EQ(ECPlainIncompleteCode().Message(), kFallback);
  EXPECT_EQ(ECPlainIncompleteCode("", 0).Message(), kFallback);
  EXPECT_EQ(ECPlainFurther().Message(), kFallback);
  EXPECT_EQ(ECPlainFromMine().Message(), kFallback);

  // Read through the base, as a handler does.
  try {
    throw ECPlainPermissionError();
  } catch (const Exception& error) {
    // The static type here is the platform's Exception, yet the text must be that of the class
    // thrown.
    EXPECT_EQ(error.Message(), kFallback);
  }
  // A copy keeps the text of its class.
  const ECPlainPermissionError original;
  const ECPlainPermissionError copy = original;
  EXPECT_EQ(copy.Message(), kFallback);

  // Members of the family keep their own texts.
  EXPECT_EQ(ECPermissionError().Message(), "この操作は認可されていません。");
  EXPECT_EQ(ECIncompleteCode().Message(), "クラスの実装が不完全です");
}

// Needs no start-up, since the exceptions here are given their text and identity does not depend
// on a provider.
TEST(ClassReference, ComparesByIdentityNotByInheritance) {
  const ECRecordEditNotAllowed edit("x", 0);
  const ECPermissionError& asBase = edit;
  EXPECT_TRUE(TClass::OfObject(asBase) == TClass::Of<ECRecordEditNotAllowed>());
  EXPECT_FALSE(TClass::OfObject(asBase) == TClass::Of<ECPermissionError>());
  EXPECT_FALSE(TClass::Of<ECMyPermissionError>() == TClass::Of<ECPermissionError>());
  EXPECT_FALSE(TClass::Of<Exception>() == TClass::Of<ECException>());
  // Two references obtained separately for one class are equal.
  EXPECT_TRUE(TCExceptionClass::Of<ECInternalError>() == TCExceptionClass::Of<ECInternalError>());
  EXPECT_FALSE(TCExceptionClass::Of<ECInternalError>() == TCExceptionClass::Of<ECException>());

  EXPECT_EQ(TClass::Of<Exception>().Name(), "Exception");
  // The class sits in an unnamed namespace, but its name comes out without any qualifier.
  EXPECT_EQ(TClass::Of<ECMyPermissionError>().Name(), "ECMyPermissionError");
  EXPECT_EQ(TClass::Of<TCMessageProvider_MRFException>().Name(), "TCMessageProvider_MRFException");
}

TEST(MRFExceptionProvider, ClassTableByExactClassAndSubId) {
  struct Case {
    TClass cls;
    int subId;
    const char* text;
  };
  std::vector<Case> cases;
  for (const MemberCase& member : Members()) cases.push_back({member.cls, 0, member.text});
  // For ECIncompleteCode the sub-id picks the text: 0 and 1 have one, while 2 and -1 give an empty
  // string and not the fallback. The two other members tried with a sub-id answer as they do for
  // 0. Even TCMessageProvider, which is no exception class, may be asked about and gets the
  // fallback.
  const Case more[] = {
      {TClass::Of<ECIncompleteCode>(), 1, "クラス %s メソッド %s の実装が不完全です。"},
      {TClass::Of<ECIncompleteCode>(), 2, ""},
      {TClass::Of<ECIncompleteCode>(), -1, ""},
      {TClass::Of<ECThisConstructorIsDisabled>(), 2,
       "このコンストラクタの呼び出しは禁止されています。"},
      {TClass::Of<ECInternalError>(), 1, "内部エラーです"},
      {TClass::Of<ECMyPermissionError>(), 0, kFallback},
      {TClass::Of<Exception>(), 0, kFallback},
      {TClass::Of<EFOpenError>(), 0, kFallback},
      {TClass::Of<TCMessageProvider>(), 0, kFallback},
  };
  cases.insert(cases.end(), std::begin(more), std::end(more));

  const TCMessageProvider_MRFException provider;
  const std::vector<std::string> params = {"TCForm", "Show"};  // never filled in
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls.Name() + " sub-id " + std::to_string(c.subId));
    // For sub-id 1 of ECIncompleteCode the two %s come back as they stand, although two parameters
    // are passed.
    EXPECT_EQ(provider.Message(c.cls, params, c.subId), c.text);
  }
}

TEST(MRFExceptionProvider, ObjectKeyedMessageUsesTheRunTimeClass) {
  const TCMessageProvider_MRFException provider;
  const ECRecordEditNotAllowed edit("x", 0);
  const ECPermissionError& asBase = edit;
  EXPECT_EQ(provider.Message(asBase, {}, 0), "レコードの編集操作は認可されていません。");
  // Sub-id 0 would give this class a text, so the empty answer shows that the sub-id is passed
  // along with the object's class.
  EXPECT_EQ(provider.Message(ECIncompleteCode(), {}, 2), "");
}

TEST(MRFExceptionProvider, LanguageOnBothProviderClasses) {
  const TCMessageProvider base;
  const TCMessageProvider_MRFException family;
  // The cast gives both list elements one type, which a range-for over a braced list requires.
  for (const TCMessageProvider* provider :
       {&base, static_cast<const TCMessageProvider*>(&family)}) {
    EXPECT_EQ(provider->LanguageCode(), "JP");
    EXPECT_EQ(provider->LanguageName(), "日本語");
    // Ends with each pass, so the next provider is again asked first under the earlier code page.
    // The name must follow a switch made after the provider was built: the same three characters,
    // now two bytes each.
    const testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
    EXPECT_EQ(provider->LanguageName(), "\x93\xFA\x96\x7B\x8C\xEA");
  }
}

TEST_F(ExceptionFamily, TextsFollowTheActiveCodePage) {
  // SetUp installed the provider before this switch, so texts must not be fixed in one encoding at
  // start-up.
  const testing_support::ScopedCodePage shiftJis(platform::kCodePageShiftJis);
  // "内部エラーです" in Shift-JIS.
  EXPECT_EQ(ECInternalError().Message(),
            "\x93\xE0\x95\x94\x83\x47\x83\x89\x81\x5B\x82\xC5\x82\xB7");
}

// A provider that answers every class with a text naming it.
class NamingProvider : public TCMessageProvider {
 public:
  using TCMessageProvider::Message;
  // The answer spells out class, parameter count and sub-id, so a test can see which arguments
  // arrived. Overriding this overload would hide the others; the using-declaration keeps them
  // visible.
  std::string Message(TClass iClass, TMsgParams iMsgParams, std::int32_t iSubID) const override {
    return "named " + iClass.Name() + " " + std::to_string(iMsgParams.size()) + " " +
           std::to_string(iSubID);
  }
};

TEST(ProviderLifecycle, StartUpKeepsAProviderInstalledEarlier) {
  // Has to come before start-up, which creates a provider only when the global is empty.
  gExceptionMsgProvider = std::make_unique<NamingProvider>();
  const TCMessageProvider* installed = gExceptionMsgProvider.get();
  InitializeMRFException();
  EXPECT_EQ(gExceptionMsgProvider.get(), installed);

  // The constructors ask the installed provider, for the class being made.
  EXPECT_EQ(ECFormNotPermitted().Message(), "named ECFormNotPermitted 0 0");
  // The 1 is the exception's code and does not reach the provider: the constructors ask with no
  // parameters and sub-id 0.
  EXPECT_EQ(ECMyPermissionError(" ", 1).Message(), "named ECMyPermissionError 0 0");
  EXPECT_EQ(ECPlainPermissionError(" ", 1).Message(), "named ECPlainPermissionError 0 0");
  EXPECT_EQ(ECPlainFurther().Message(), "named ECPlainFurther 0 0");
  // A provider that replaces the class-keyed text answers the object-keyed one too.
  EXPECT_EQ(installed->Message(EFOpenError("x"), {}, 4), "named EFOpenError 0 4");

  // Shutdown also releases a provider it did not create, so installed must not be used after this.
  FinalizeMRFException();
  EXPECT_EQ(gExceptionMsgProvider, nullptr);
}

TEST(ProviderLifecycle, StartUpMakesTheFamilyProviderAndTheEndReleasesBothGlobals) {
  // A provider left over from an earlier test would be kept by start-up and spoil the check below,
  // so the test stops here if there is one.
  ASSERT_EQ(gExceptionMsgProvider, nullptr);
  InitializeMRFException();
  EXPECT_NE(dynamic_cast<TCMessageProvider_MRFException*>(gExceptionMsgProvider.get()), nullptr);

  // Declared outside the presenter, so the destruction count can still be read once shutdown has
  // released it.
  errors_test::PresenterRecord record;
  gMPObject = std::make_unique<errors_test::RecordingPresenter>(record);
  FinalizeMRFException();
  EXPECT_EQ(gExceptionMsgProvider, nullptr);
  EXPECT_EQ(gMPObject, nullptr);
  EXPECT_EQ(record.destroyed, 1);

  // Before start-up and after the end the family still has its own texts.
  EXPECT_EQ(ECRecordDeleteNotAllowed().Message(), "レコードの削除操作は認可されていません。");
}

TEST(ProviderLifecycle, TheEndReleasesTheProviderBeforeThePresenter) {
  // Static because member functions of a local class cannot use the enclosing function's automatic
  // variables. It is cleared below so that a repeated run in the same process starts empty.
  static std::vector<std::string> order;
  order.clear();
  struct LoggingProvider : TCMessageProvider {
    ~LoggingProvider() override { order.emplace_back("provider"); }
  };
  struct LoggingPresenter : TCMessagePresenter {
    ~LoggingPresenter() override { order.emplace_back("presenter"); }
    std::string DefaultText() override { return {}; }
    std::int32_t Present(const std::exception&) override { return 0; }
  };
  // Start-up is not called: shutdown works on whatever the two globals hold.
  gExceptionMsgProvider = std::make_unique<LoggingProvider>();
  gMPObject = std::make_unique<LoggingPresenter>();
  FinalizeMRFException();
  // Each destructor adds its own name, so the vector gives the order of release and also shows
  // that each ran once.
  EXPECT_EQ(order, (std::vector<std::string>{"provider", "presenter"}));
}

}  // namespace
