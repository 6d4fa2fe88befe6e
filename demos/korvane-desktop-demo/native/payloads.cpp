#include "payloads.hpp"

#include <utility>

namespace korvane {

void to_json(nlohmann::json& json, const SearchResultSummary& summary) {
  json = {{"query", summary.query}, {"count", summary.count}};
}

namespace {

// The flags as a JSON array. Built into an array that already exists: the
// library's own conversion allocates the array inside a constructor, which
// leaks it when the elements do not fit.
nlohmann::json flags_json(const std::vector<bool>& flags) {
  nlohmann::json json = nlohmann::json::array();
  auto& array = json.get_ref<nlohmann::json::array_t&>();
  array.reserve(flags.size());
  for (const bool flag : flags) array.emplace_back(flag);
  return json;
}

}  // namespace

void to_json(nlohmann::json& json, const SearchResultDetail& detail) {
  // Member by member, so that a detail too big to be built is freed safely.
  nlohmann::json built = nlohmann::json::object();
  try {
    built["path"] = detail.path;
    built["path_matches"] = flags_json(detail.path_matches);
    built["file_name"] = detail.file_name;
    built["file_name_matches"] = flags_json(detail.file_name_matches);
    built["is_folder"] = detail.is_folder;
  } catch (...) {
    free_reply(built);
    throw;
  }
  json = std::move(built);
}

nlohmann::json detail_reply(const std::optional<SearchResultDetail>& detail) {
  return detail ? nlohmann::json(*detail) : nlohmann::json(nullptr);
}

void free_reply(nlohmann::json& reply) noexcept {
  // Elements are freed one by one from the inside out; what is left to the
  // library is empty.
  if (reply.is_array()) {
    for (nlohmann::json& item : reply) free_reply(item);
    reply.get_ref<nlohmann::json::array_t&>().clear();
  } else if (reply.is_object()) {
    for (auto& [key, item] : reply.get_ref<nlohmann::json::object_t&>()) free_reply(item);
    reply.get_ref<nlohmann::json::object_t&>().clear();
  }
}

}  // namespace korvane
