#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <optional>

#include "toolkit/core/MatchCounter.h"
#include "toolkit/core/TextFinder.h"

namespace toolkit {

class FindBar;
class TLogView;

// Finding in a log view through its find bar: Find Next and Previous select the match and
// scroll it into sight as a caret move does, wrapping at the ends; the matches in sight are
// highlighted; all of them are counted on a thread of their own, which stops before the view's
// text changes and then counts again from the line where the change began.
class LogSearch : public QObject {
  Q_OBJECT

 public:
  LogSearch(TLogView* view, FindBar* bar);
  ~LogSearch() override;

  // Opens the bar with the selected text, or the word at the caret, as the text to find.
  void Open();
  void Next();
  void Previous();

  // What has been counted, for tests.
  MatchCounter::Progress Counted() const { return counter_.Current(); }

  // The result's texts.
  static QString Grouped(std::size_t number);

 private:
  void Rebuild();
  void Restart();
  void ShowResult();
  void Find(bool forward);
  void OnTextChanged(std::size_t from);
  std::string InitialPattern() const;
  std::optional<std::size_t> IndexOf(const FindMatch& match) const;
  // The view's bytes prepared for searching, kept until they change.
  const SearchText& Shown() const;

  TLogView* view_;
  FindBar* bar_;
  std::shared_ptr<const TextFinder> finder_;
  // The text to find could not be put in the code page.
  bool notText_ = false;
  MatchCounter counter_;
  mutable std::unique_ptr<const SearchText> shown_;
  QTimer poll_;
  QTimer restart_;
  std::optional<FindMatch> current_;
  std::optional<std::size_t> currentIndex_;
  enum class Wrap { None, FromTop, FromBottom } wrap_ = Wrap::None;
  bool notFound_ = false;
};

}  // namespace toolkit
