#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "common/errors/ClassReference.h"
#include "common/errors/ExceptionMsg.h"
#include "common/errors/MRFException.h"

namespace errors_test {

// What a RecordingPresenter saw; outlives the presenter so that its release can be checked.
struct PresenterRecord {
  int defaultTextCalls = 0;
  int presentCalls = 0;
  std::int32_t style = 0;
  std::string text;
  std::int32_t value = 0;
  std::uint8_t flag = 0;
  std::int32_t extra = 0;
  std::optional<TClass> presentedClass;
  std::string presentedMessage;
  int destroyed = 0;
};

// A presenter that records the settings it was given when asked to present.
class RecordingPresenter : public TCMessagePresenter {
 public:
  static constexpr const char* kDefaultText = "default text";

  explicit RecordingPresenter(PresenterRecord& record, std::int32_t result = 0)
      : record_(record), result_(result) {}
  ~RecordingPresenter() override { ++record_.destroyed; }

  bool failInDefaultText = false;
  bool failInPresent = false;

  std::string DefaultText() override {
    ++record_.defaultTextCalls;
    if (failInDefaultText) throw std::runtime_error("default text failed");
    return kDefaultText;
  }

  std::int32_t Present(const std::exception& iException) override {
    ++record_.presentCalls;
    record_.style = MsgStyle();
    record_.text = MsgText();
    record_.value = MsgValue();
    record_.flag = MsgFlag();
    record_.extra = MsgExtra;
    record_.presentedClass = TClass::OfObject(iException);
    record_.presentedMessage = iException.what();
    if (failInPresent) throw std::runtime_error("present failed");
    return result_;
  }

 private:
  PresenterRecord& record_;
  std::int32_t result_;
};

// An exception outside the family that counts its own destruction.
class CountedError : public std::runtime_error {
 public:
  explicit CountedError(int& destroyed) : std::runtime_error("counted"), destroyed_(&destroyed) {}
  CountedError(const CountedError&) = default;
  ~CountedError() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// Each test starts as the program does and ends as the program ends, so no provider or
// presenter leaks from one test into the next.
class StartedVocabulary : public ::testing::Test {
 protected:
  void SetUp() override { InitializeMRFException(); }
  void TearDown() override { FinalizeMRFException(); }
};

}  // namespace errors_test
