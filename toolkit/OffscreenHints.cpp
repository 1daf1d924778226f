/*
 * Drops Qt messages by their text and forwards others to the earlier handler.
 */
#include "toolkit/OffscreenHints.h"

#include <QString>
#include <QtGlobal>

namespace toolkit {
namespace {

QtMessageHandler previousHandler = nullptr;

void LeaveOutHints(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("propagateSizeHints"))) return;
  if (previousHandler != nullptr) previousHandler(type, context, text);
}

}  // namespace

void SilenceOffscreenHints() {
  // Installing twice would store LeaveOutHints as its own previous handler, and forwarding would
  // recurse endlessly.
  if (previousHandler == nullptr) previousHandler = qInstallMessageHandler(LeaveOutHints);
}

}  // namespace toolkit
