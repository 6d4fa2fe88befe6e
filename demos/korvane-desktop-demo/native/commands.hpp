#pragma once

// The three commands the page invokes. Each runs to completion on the calling
// thread and reports nothing but its reply; bad arguments never get this far.

#include <cstdint>
#include <optional>
#include <string>

#include "payloads.hpp"
#include "state.hpp"
#include "window/window.hpp"

namespace korvane {

// Builds the database from the folder `root` once: the scan runs with the state
// unlocked and sends its progress to `window`. A later call changes nothing.
// Answers {"count": 0, "query": ""} either way.
SearchResultSummary load_db(std::string root, DbStateContainer& state, Window& window);

// Searches the stored database and keeps the best results, answering their
// count. The empty query is answered at once and keeps the stored results; so
// is any query before a database is loaded, which finds nothing.
SearchResultSummary search_db(std::string query, DbStateContainer& state);

// The stored result `index` (best first, from 0) with its path, name and match
// flags; nothing for an index past the end or before a database is loaded.
std::optional<SearchResultDetail> get_result_detail(std::uint64_t index, DbStateContainer& state);

}  // namespace korvane
