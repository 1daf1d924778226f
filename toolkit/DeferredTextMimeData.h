#pragma once

#include <QMimeData>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <string>

namespace toolkit {

class TextStore;

// Text offered on the clipboard or as the primary selection, converted only when a program
// asks for it. At first it reads its bytes from the view's store; the view calls Keep() before
// those bytes change or go, and from then on the entry holds its own copy.
class DeferredTextMimeData : public QMimeData {
 public:
  DeferredTextMimeData(const TextStore& store, std::size_t from, std::size_t to);

  // Whether the bytes are still read from the store.
  bool ReadsStore() const { return store_ != nullptr; }
  std::size_t From() const { return from_; }
  std::size_t To() const { return to_; }
  // Points a store-reading entry at another range, as the primary selection follows the
  // selection.
  void SetRange(std::size_t from, std::size_t to);
  // The entry's bytes from now on, as copied from the store by the caller (who may share one
  // copy among entries for the same range); none leaves the entry empty.
  void Keep(std::shared_ptr<const std::string> bytes);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  const TextStore* store_;
  std::size_t from_;
  std::size_t to_;
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace toolkit
