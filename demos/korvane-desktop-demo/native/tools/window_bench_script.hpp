#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace korvane::bench {

// The script that korvane-window-bench adds to the page. `config` holds
// queries, runs, roundTrips, warmRoundTrips, pastTheEnd, keyGapMs, quietMs
// and timeoutMs.
std::string window_bench_script(const nlohmann::json& config);

}  // namespace korvane::bench
