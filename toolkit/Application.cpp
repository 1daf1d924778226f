#include "toolkit/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>
#include <new>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "toolkit/AnsiQt.h"

namespace toolkit {
namespace {

// What the box says for something thrown that is not an exception object.
constexpr std::string_view kUnknownErrorUtf8 = "不明なエラーが発生しました";

std::string MessageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
  return error.what();
}

}  // namespace

TApplication& TApplication::Instance() {
  static TApplication instance;
  return instance;
}

void TApplication::SetTitle(std::string ansiTitle) { title_ = std::move(ansiTitle); }

std::string TApplication::ErrorBoxText(const std::string& message) {
  // Comparing the last character with "." is the same as comparing its last byte: a trail byte
  // of either code page, like any lead byte, lies above 0x2E.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    return message + '.';
  }
  return message;
}

void TApplication::ShowException(const std::exception& error) { ShowErrorBox(MessageOf(error)); }

void TApplication::ShowErrorBox(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, ToQString(title_), QString(), QMessageBox::Ok,
                  QApplication::activeWindow());
  // Messages quote outside text (file names, system error texts): shown as it is, never as
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(ErrorBoxText(message)));
  box.setWindowModality(Qt::ApplicationModal);
  ++errorBoxesShown_;
  box.exec();
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
  std::string message;
  try {
    handler();
    return;
  } catch (const std::exception& error) {
    try {
      message = MessageOf(error);
    } catch (...) {
      message = "?";
    }
  } catch (...) {
    try {
      message = platform::Utf8ToAnsi(kUnknownErrorUtf8);
    } catch (...) {
      message = "?";
    }
  }
  // The box waits for the event loop, so the failing handler (a timer tick among them) has
  // returned before the box's own loop runs.
  try {
    if (QCoreApplication::instance() == nullptr) {
      std::fprintf(stderr, "%s\n", message.c_str());
      return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, text = std::move(message)] {
          try {
            ShowErrorBox(text);
          } catch (...) {
            std::fprintf(stderr, "%s\n", text.c_str());
          }
        },
        Qt::QueuedConnection);
  } catch (...) {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

}  // namespace toolkit
