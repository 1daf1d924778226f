#pragma once

namespace platform {

// How many processors the calling thread may run on: those of its affinity mask, which a
// container's or a service's CPU set narrows, at least one.
unsigned UsableProcessors();

}  // namespace platform
