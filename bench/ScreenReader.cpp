/*
 * Counts accessibility events and the text they carry while its own update handler is installed.
 * The constructor installs Bridge before switching the platform's accessibility on; the destructor
 * puts the former handler back before switching it off. Bridge adds to two file-level totals that
 * the getters read and nothing resets, so the cost of one stretch is the difference of two
 * readings.
 */
#include "bench/ScreenReader.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace bench {
namespace {

long long unitsHeard = 0;
long long eventsHeard = 0;

QPlatformAccessibility* Platform() {
  return QGuiApplicationPrivate::platformIntegration()->accessibility();
}

void Bridge(QAccessibleEvent* event) {
  ++eventsHeard;
  switch (event->type()) {
    case QAccessible::TextInserted:
      unitsHeard += static_cast<QAccessibleTextInsertEvent*>(event)->textInserted().size();
      break;
    case QAccessible::TextRemoved:
      unitsHeard += static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved().size();
      break;
    case QAccessible::TextUpdated: {
      auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
      // Both sides of a replacement count: "abc" replaced by "de" adds 3 + 2 = 5.
      unitsHeard += update->textRemoved().size() + update->textInserted().size();
      break;
    }
    case QAccessible::TextCaretMoved:
      // Without an interface, or one with text, only eventsHeard grows.
      if (QAccessibleInterface* accessible = event->accessibleInterface()) {
        if (QAccessibleTextInterface* text = accessible->textInterface()) {
          unitsHeard += text->cursorPosition() > 0 ? 1 : 0;
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

ScreenReader::ScreenReader() {
  previous_ = QAccessible::installUpdateHandler(&Bridge);
  if (QPlatformAccessibility* platform = Platform()) platform->setActive(true);
}

ScreenReader::~ScreenReader() {
  QAccessible::installUpdateHandler(previous_);
  if (QPlatformAccessibility* platform = Platform()) platform->setActive(false);
}

long long ScreenReader::UnitsHeard() { return unitsHeard; }
long long ScreenReader::EventsHeard() { return eventsHeard; }

}  // namespace bench
