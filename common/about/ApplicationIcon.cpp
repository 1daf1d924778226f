#include "common/about/ApplicationIcon.h"

#include <QString>

// The resources of a static library register only when asked; Q_INIT_RESOURCE must be used
// outside any namespace.
static void RegisterIconResources() { Q_INIT_RESOURCE(vemtra); }

QIcon ApplicationIcon() {
  RegisterIconResources();
  QIcon icon;
  for (int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/vemtra/vemtra-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}
