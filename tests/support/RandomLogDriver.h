#pragma once

// One random driver for the differential tests of the log view: a writer changes a followed
// file the way logs change (growth, rewrites, truncation, rotation, a NUL written later,
// characters and CR LF cut by the end of a write or by the border of a read piece, logs past
// 1 MB), and a user works in the view with keys, the mouse, the wheel, the clipboard, undo and
// input methods. The test behind `DriverTarget` holds the widgets and compares them.
#include <QPoint>
#include <QString>
#include <Qt>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The cursor policies as the follow engine numbers them.
enum DriverPolicy { kPolicyTop = 0, kPolicyBottom = 1, kPolicyFix = 2 };

// What the view must hold of a file's bytes, from the rules alone: cut at the first NUL, every
// CR LF, lone CR and lone LF made CR LF (a Shift-JIS lead byte takes the next byte with it,
// even a CR or an LF), and with `stripBlanks` every byte of 0x20 or less dropped from both
// ends.
// `leadTookBreak`, when given, tells whether a lead byte took a CR or an LF with it.
std::string ExpectedViewText(std::string_view file, unsigned codePage, bool stripBlanks,
                             bool* leadTookBreak = nullptr);

// The text with the end marker appended as the reload appends it.
std::string WithEndMarker(const std::string& text);

// One thing a user does in the view.
struct UserStep {
  enum Kind {
    kKey,          // key with modifiers and text
    kClick,        // at (line, column), with Shift when `modifiers` says so; the line counts
                   // rows from the first visible one, wrapping at the page
    kDrag,         // press at (line, column), release at (toLine, toColumn), lines as above
    kWheel,        // `delta` in eighths of a degree
    kInputMethod,  // commit `text`
    kSelect,       // SetSel from (line, column) to (toLine, toColumn)
    kScroll,       // ScrollLineToTop(line)
    kFocusElsewhere,
  } kind = kKey;
  int key = 0;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text;
  int line = 0, column = 0, toLine = 0, toColumn = 0;
  int delta = 0;
  std::string Describe() const;
};

// The widgets under test, as the driver sees them.
class DriverTarget {
 public:
  virtual ~DriverTarget() = default;
  // Every widget reloads the file as the follow engine does, under the policy.
  virtual void Reload(const std::string& path, int policy) = 0;
  // Every widget gets the same user step.
  virtual void Apply(const UserStep& step) = 0;
  // Compares what a user sees of the widgets; after a reload `expected` is the text the rules
  // give (null otherwise). While the view's lines still break at a CR or an LF that a lead byte
  // took with it, where the marker goes is not known from the rules alone and `expected` lacks
  // it (`withMarker` false). Returns false after reporting a difference.
  virtual bool Compare(const std::string& note, const std::string* expected, bool withMarker) = 0;
  // Whether the last reload kept the text shown and spliced only what followed.
  virtual bool LastReloadSpliced() const = 0;
  // Lines of the view, for the user's steps to aim at.
  virtual int Lines() const = 0;
};

// What a run went through, counted from what happened, so that a run can be held to it.
struct DriverCoverage {
  int reloads = 0;
  int splicedReloads = 0;
  int pieceBorderLoads = 0;  // files over one read piece
  int borderSplits = 0;      // a CR LF or a character cut by a read piece border
  int nulCuts = 0;           // files holding a NUL before their end
  int endsInHalf = 0;        // files ending in a lone CR or a lead byte
  int rotations = 0;
  int bigLogs = 0;  // files over 1 MB
  int userSteps = 0;
};

// Runs `steps` random steps against the target; the file lives at `path`. Returns false when a
// comparison failed.
bool RunRandomDriver(DriverTarget& target, const std::string& path, unsigned codePage,
                     unsigned seed, int steps, DriverCoverage& coverage);

// The seeds of a run: the fixed ones and `fresh` time-based ones (VEMTRA_FRESH_SEEDS, when set,
// says how many), or, when VEMTRA_SOAK_SEEDS is set ("first-last"), that range alone. Every
// seed is printed.
std::vector<unsigned> SeedsToRun(const std::vector<unsigned>& fixed, int fresh);

// The read piece of the view's load; the writer cuts characters at its borders.
inline constexpr std::size_t kReadPieceBytes = 256 * 1024;

}  // namespace testing_support
