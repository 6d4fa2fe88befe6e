#include "payloads.hpp"

namespace korvane {

void to_json(nlohmann::json& json, const SearchResultSummary& summary) {
  json = {{"query", summary.query}, {"count", summary.count}};
}

void to_json(nlohmann::json& json, const SearchResultDetail& detail) {
  json = {
      {"path", detail.path},           {"path_matches", detail.path_matches},
      {"file_name", detail.file_name}, {"file_name_matches", detail.file_name_matches},
      {"is_folder", detail.is_folder},
  };
}

nlohmann::json detail_reply(const std::optional<SearchResultDetail>& detail) {
  return detail ? nlohmann::json(*detail) : nlohmann::json(nullptr);
}

}  // namespace korvane
