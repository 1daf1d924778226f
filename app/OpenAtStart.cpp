#include "app/OpenAtStart.h"

#include <QMetaObject>

#include "app/CommandLine.h"
#include "app/u_Vemtra.h"
#include "toolkit/Application.h"

void OpenAtStart(T_Vemtra& window, const std::string& fileName) {
  // The window is the call's context: were it gone first, the call would be dropped.
  QMetaObject::invokeMethod(
      &window,
      [&window, fileName] {
        toolkit::TApplication::Instance().Guard(
            [&window, &fileName] { window.OpenLogFile(FullFileName(fileName)); });
      },
      Qt::QueuedConnection);
}
