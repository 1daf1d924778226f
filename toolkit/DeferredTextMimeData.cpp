/*
 * Serves a byte range of a text store as plain text through Qt's mime data interface. Each request
 * copies and converts the bytes anew, from the store until Keep() is called and from the kept copy
 * afterwards. The store is not owned, so it must outlive the entry or that call.
 */
#include "toolkit/DeferredTextMimeData.h"

#include <QByteArray>
#include <QVariant>
#include <new>
#include <utility>

#include "toolkit/OutgoingText.h"
#include "toolkit/core/TextStore.h"

namespace toolkit {
namespace {

const QString kPlain = QStringLiteral("text/plain");
const QString kPlainUtf8 = QStringLiteral("text/plain;charset=utf-8");

}  // namespace

DeferredTextMimeData::DeferredTextMimeData(const TextStore& store, std::size_t from, std::size_t to)
    : store_(&store), from_(from), to_(to) {}

void DeferredTextMimeData::SetRange(std::size_t from, std::size_t to) {
  from_ = from;
  to_ = to;
}

// Clearing the store pointer is what switches retrieveData to the kept bytes; a later SetRange no
// longer affects the text.
void DeferredTextMimeData::Keep(std::shared_ptr<const std::string> bytes) {
  bytes_ = std::move(bytes);
  store_ = nullptr;
}

QStringList DeferredTextMimeData::formats() const { return {kPlain, kPlainUtf8}; }

bool DeferredTextMimeData::hasFormat(const QString& mimeType) const {
  return mimeType == kPlain || mimeType == kPlainUtf8;
}

QVariant DeferredTextMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (!hasFormat(mimeType)) return {};
  // Asked from the platform's event handling, where no exception may pass: a text too big for
  // the memory left is answered with nothing.
  try {
    QString text;
    if (store_ != nullptr) {
      text = ToOutgoingText(store_->Copy(from_, to_));
    } else if (bytes_) {
      text = ToOutgoingText(*bytes_);
    }
    // The type asked for decides the form, not which of the two formats was named.
    if (type.id() == QMetaType::QByteArray) return text.toUtf8();
    return text;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace toolkit
