#pragma once

// Kept only while a test still names the old place (with the Qt headers it gave them); the wait
// lives in tests/support.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "tests/support/Waiting.h"

namespace toolkit_testing {
using testing_support::WaitUntil;
}  // namespace toolkit_testing
