#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/MappedBytes.h"
#include "toolkit/core/LoadCheckpoints.h"
#include "toolkit/core/TextPositions.h"

// The text a log view takes from the file it follows: the file read as the view shows it, and
// what of the text shown may stay.
namespace toolkit {

// The view keeps the first `kept` bytes it shows and puts `text` behind them (the whole text
// when `kept` is 0). With `compare`, the view may still find the text it received last at the
// start of `text`: blanks stripped from the file's front made a start the reading did not see.
// `lineEnds` is the count of the line ends of a whole text, when the load counted them.
// `checkpoints` are the load's checkpoints in the text the view then shows, for the next load.
struct FollowStep {
  platform::MappedBytes text;
  BytePosition kept = 0;
  bool compare = false;
  std::optional<std::size_t> lineEnds;
  LoadCheckpoints checkpoints;
};

// Reads the file (line breaks CR LF, cut at its first NUL) and, with `stripBlanks`, drops every
// byte of 0x20 or less from both ends. `received` is the size of the text received last when
// the view still shows it unedited at its start, 0 when nothing may stay; `known` are the
// checkpoints of the load that gave it. `spare` is memory to read into. `beforeWholeText` is
// called when the file gives a whole new text, before its memory is taken. Throws EFOpenError
// when the file cannot be opened, and the capacity error.
FollowStep ReadFollowedFile(const std::string& path, std::string_view shown, BytePosition received,
                            bool stripBlanks, platform::MappedBytes spare,
                            std::span<const LoadCheckpoint> known = {},
                            const std::function<void()>& beforeWholeText = {});

}  // namespace toolkit
