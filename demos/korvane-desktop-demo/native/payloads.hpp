#pragma once

// The replies of the commands and the JSON values the page receives. A JSON
// object keeps its members ordered by key, so a summary reads {"count", "query"}
// and a detail {"file_name", "file_name_matches", "is_folder", "path",
// "path_matches"}; the page reads members by name.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The reply of load_db and search_db.
struct SearchResultSummary {
  std::string query;
  std::uint64_t count = 0;
};

// One stored result as the page shows it: one flag per character (Unicode
// scalar value) of `path`, true where the query matched it; the name's flags
// are the tail of the path's.
struct SearchResultDetail {
  std::string path;
  std::vector<bool> path_matches;
  std::string file_name;
  std::vector<bool> file_name_matches;
  bool is_folder = false;
};

void to_json(nlohmann::json& json, const SearchResultSummary& summary);
void to_json(nlohmann::json& json, const SearchResultDetail& detail);

// A detail, or null for an index past the end of the results.
nlohmann::json detail_reply(const std::optional<SearchResultDetail>& detail);

// Empties a reply in place without allocating, so that freeing it cannot
// fail. The JSON library frees an array or object by first moving all its
// elements into a list of its own, which for a detail of millions of flags
// is as much memory again; a destructor cannot report running out, so the
// process would end. Replies nest only a few levels.
void free_reply(nlohmann::json& reply) noexcept;

}  // namespace korvane
