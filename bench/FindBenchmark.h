#pragma once

#include "bench/Plan.h"

namespace bench {

class Summary;

// Finding in a big log: Find Next to a match near the end (plain text, match case, a simple
// regular expression), the count of all matches, and frames painted while the count runs; each
// against a plain memmem scan over the same bytes in the same run.
void RegisterFindBenchmarks(const Plan& plan);
void AddFindTargets(Summary& summary, const Plan& plan);

}  // namespace bench
