#pragma once

namespace toolkit {

// The offscreen platform warns about every window hint it cannot pass on ("does not support
// propagateSizeHints()"); tests and benchmarks run there and want their own output only. Other
// messages still go to Qt's handler.
void SilenceOffscreenHints();

}  // namespace toolkit
