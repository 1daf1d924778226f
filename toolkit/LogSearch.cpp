#include "toolkit/LogSearch.h"

#include <QPointer>
#include <cctype>

#include "platform/CodePage.h"
#include "toolkit/AnsiQt.h"
#include "toolkit/FindBar.h"
#include "toolkit/LogView.h"

namespace toolkit {
namespace {

// How often the count on screen follows the counting thread.
constexpr int kPollMs = 50;
// The most matches highlighted in one painted line.
constexpr std::size_t kMostHighlights = 512;
// A selection longer than this is no text to find.
constexpr std::size_t kLongestInitialPattern = 1024;

bool IsWordByte(unsigned char c, bool utf8) {
  return std::isalnum(c) != 0 || c == '_' || (utf8 && c >= 0x80);
}

}  // namespace

LogSearch::LogSearch(TLogView* view, FindBar* bar) : QObject(view), view_(view), bar_(bar) {
  poll_.setInterval(kPollMs);
  restart_.setSingleShot(true);
  restart_.setInterval(0);
  connect(&poll_, &QTimer::timeout, this, [this] { ShowResult(); });
  connect(&restart_, &QTimer::timeout, this, [this] { Restart(); });
  connect(bar_, &FindBar::NextRequested, this, [this] { Next(); });
  connect(bar_, &FindBar::PreviousRequested, this, [this] { Previous(); });
  connect(bar_, &FindBar::PatternChanged, this, [this] { Rebuild(); });
  connect(bar_, &FindBar::Closed, this, [this] {
    counter_.Reset();
    poll_.stop();
    view_->SetMatchSource(nullptr);
    view_->setFocus(Qt::OtherFocusReason);
  });
  // The counting thread reads the view's bytes in place: it stops before they change.
  view_->SetBeforeStoreChange([self = QPointer<LogSearch>(this)] {
    if (self == nullptr) return;
    self->counter_.Stop();
    self->shown_.reset();
    self->restart_.start();
  });
  connect(view_, &TLogView::TextChanged, this,
          [this](std::size_t from, std::size_t, std::size_t, const std::string&) {
            OnTextChanged(from);
          });
}

// The view stopped the count before its bytes went (its destructor is a change too).
LogSearch::~LogSearch() { counter_.Stop(); }

std::string LogSearch::InitialPattern() const {
  const auto from = static_cast<std::size_t>(view_->SelStart());
  const auto to = static_cast<std::size_t>(view_->SelEnd());
  if (from < to) {
    const LineNumber line = view_->StoredLineOf(from);
    if (to <= view_->StoredLineEnd(line) && to - from <= kLongestInitialPattern) {
      return view_->Bytes(from, to);
    }
    return {};
  }
  // The word at the caret, as far as single bytes tell it.
  const bool utf8 = platform::ActiveCodePage() == platform::kCodePageUtf8;
  const LineNumber line = view_->StoredLineOf(from);
  const std::size_t start = view_->StoredLineStart(line);
  const std::size_t end = view_->StoredLineEnd(line);
  const std::size_t lo = from - std::min(from - start, kLongestInitialPattern);
  const std::size_t hi = std::min(end, from + kLongestInitialPattern);
  const std::string bytes = view_->Bytes(lo, hi);
  std::size_t a = from - lo;
  std::size_t b = a;
  while (a > 0 && IsWordByte(static_cast<unsigned char>(bytes[a - 1]), utf8)) --a;
  while (b < bytes.size() && IsWordByte(static_cast<unsigned char>(bytes[b]), utf8)) ++b;
  // Not the middle of a UTF-8 character at either end.
  while (a < b && (static_cast<unsigned char>(bytes[a]) & 0xC0) == 0x80) ++a;
  return bytes.substr(a, b - a);
}

void LogSearch::Open() {
  const std::string initial = InitialPattern();
  const bool wasOpen = bar_->isVisible();
  bar_->Open(ToQString(initial));
  if (!wasOpen) Rebuild();
}

void LogSearch::Rebuild() {
  const QString pattern = bar_->Pattern();
  const std::string bytes = ToAnsi(pattern);
  notText_ = ToQString(bytes) != pattern;
  finder_ = std::make_shared<const TextFinder>(bytes, bar_->Options());
  counter_.Reset();
  current_.reset();
  currentIndex_.reset();
  wrap_ = Wrap::None;
  notFound_ = false;
  if (!notText_ && finder_->Usable()) {
    const std::shared_ptr<const TextFinder> finder = finder_;
    view_->SetMatchSource([this, finder](std::size_t from, std::size_t to) {
      TLogView::MatchRanges ranges;
      for (const FindMatch& m : finder->All(Shown(), from, to, kMostHighlights)) {
        ranges.emplace_back(m.from, m.to);
      }
      return ranges;
    });
  } else {
    view_->SetMatchSource(nullptr);
  }
  Restart();
  ShowResult();
}

void LogSearch::Restart() {
  if (notText_ || !finder_ || !finder_->Usable() || bar_->isHidden()) return;
  counter_.Start(finder_, view_->StoredPieces());
  poll_.start();
  ShowResult();
}

void LogSearch::OnTextChanged(std::size_t from) {
  if (!finder_) return;
  // Matches do not reach across lines: the line where the change began is counted again.
  counter_.ForgetFrom(view_->StoredLineStart(view_->StoredLineOf(from)));
  // A change puts the caret anew: the match found last is no longer the one selected.
  current_.reset();
  currentIndex_.reset();
  wrap_ = Wrap::None;
  restart_.start();
}

void LogSearch::Next() { Find(true); }

void LogSearch::Previous() { Find(false); }

void LogSearch::Find(bool forward) {
  if (bar_->Pattern().isEmpty()) {
    // Nothing to find yet: the bar asks for it.
    Open();
    return;
  }
  if (bar_->isHidden()) {
    // The bar shows what came of it; the focus stays where it is.
    bar_->show();
    Rebuild();
  }
  if (!finder_) Rebuild();
  wrap_ = Wrap::None;
  notFound_ = false;
  current_.reset();
  currentIndex_.reset();
  if (notText_ || !finder_->Usable()) {
    ShowResult();
    return;
  }
  const SearchText& text = Shown();
  const std::size_t size = text.Size();
  const auto selFrom = static_cast<std::size_t>(view_->SelStart());
  const auto selTo = static_cast<std::size_t>(view_->SelEnd());
  std::optional<FindMatch> found;
  if (forward) {
    // From behind the selection, so that the match selected now is passed.
    found = finder_->First(text, selTo, size);
    if (!found) {
      found = finder_->First(text, 0, size);
      if (found) wrap_ = Wrap::FromTop;
    }
  } else {
    found = finder_->Last(text, 0, selFrom);
    if (!found) {
      found = finder_->Last(text, selFrom, size);
      if (found) wrap_ = Wrap::FromBottom;
    }
  }
  if (!found) {
    notFound_ = true;
  } else {
    current_ = found;
    view_->MoveCaret(found->from, false);
    view_->MoveCaret(found->to, true);
  }
  ShowResult();
}

std::optional<std::size_t> LogSearch::IndexOf(const FindMatch& match) const {
  const MatchCounter::Progress progress = counter_.Current();
  if (!progress.done && progress.reached <= match.from) return std::nullopt;
  const auto [at, count] = counter_.StepBefore(match.from);
  const auto before = finder_->Count(Shown(), at, match.from, count, nullptr, nullptr);
  return before.count + 1;
}

const SearchText& LogSearch::Shown() const {
  // Each painted line asks for its matches; the seam between the store's pieces is copied once.
  if (!shown_) shown_ = std::make_unique<const SearchText>(view_->StoredPieces());
  return *shown_;
}

QString LogSearch::Grouped(std::size_t number) {
  std::string digits = std::to_string(number);
  for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), 1, ',');
  }
  return QString::fromStdString(digits);
}

void LogSearch::ShowResult() {
  if (!finder_) return;
  QString text;
  if (notText_) {
    text = Utf8("The text to find has characters the log's code page cannot hold");
  } else {
    switch (finder_->Problem()) {
      case TextFinder::Fault::EmptyPattern:
        text = Utf8("Type the text to find");
        break;
      case TextFinder::Fault::NulInPattern:
        text = Utf8("The text to find cannot hold a NUL character");
        break;
      case TextFinder::Fault::NotText:
        text = Utf8("The text to find has characters the log's code page cannot hold");
        break;
      case TextFinder::Fault::BadExpression:
        text = Utf8("Invalid regular expression: ") + Utf8(finder_->ProblemDetail());
        break;
      case TextFinder::Fault::None:
        break;
    }
  }
  if (text.isEmpty()) {
    const MatchCounter::Progress progress = counter_.Current();
    const QString total = Grouped(progress.count);
    const QString soFar = progress.done ? QString() : Utf8(" so far");
    if (notFound_ || (progress.done && progress.count == 0)) {
      text = Utf8("Not found");
    } else if (current_) {
      if (!currentIndex_) currentIndex_ = IndexOf(*current_);
      text = currentIndex_ ? Grouped(*currentIndex_) + Utf8(" of ") + total + soFar
                           : Utf8("Match found, ") + total + soFar;
      if (wrap_ == Wrap::FromTop) text += Utf8(" (continued from the top)");
      if (wrap_ == Wrap::FromBottom) text += Utf8(" (continued from the bottom)");
    } else {
      text = total + (progress.count == 1 ? Utf8(" match") : Utf8(" matches")) + soFar;
    }
    if (progress.done) poll_.stop();
  } else {
    poll_.stop();
  }
  bar_->SetResult(text);
}

}  // namespace toolkit
