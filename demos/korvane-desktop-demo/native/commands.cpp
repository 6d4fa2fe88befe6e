#include "commands.hpp"

#include <utility>

#include "print.hpp"
#include "scanner/scanner.hpp"
#include "text/utf8.hpp"

namespace korvane {

SearchResultSummary load_db(std::string root, DbStateContainer& state, Window& window) {
  print_stdout("load_db");
  if (state.state.lock()->has_value()) {
    print_stdout("existing, skip...");
    return {};
  }

  // The scan can take minutes; searches and detail requests must not wait on
  // the mutex for it, so the new database and its summaries are built
  // unlocked and stored whole.
  FileDb db;
  {
    Scanner scanner(db);
    scanner.scan(root, window);
  }
  db.check();
  SubtreeSummaries summaries(db);

  // Should another load have stored a database meanwhile, this one replaces it
  // together with its results, so the state never mixes the two. The old one
  // is freed after the mutex is released.
  std::optional<DbState> replaced;
  {
    auto guard = state.state.lock();
    replaced = std::exchange(*guard, DbState{std::move(db), std::move(summaries), {}});
  }
  return {};
}

SearchResultSummary search_db(std::string query, DbStateContainer& state) {
  if (query.empty()) return {};

  auto guard = state.state.lock();
  // Before any load there is nothing to search: nothing is found and nothing changes.
  if (!guard->has_value()) return {std::move(query), 0};

  // The pool's threads read the database without a lock of their own; holding
  // the mutex for the whole search keeps every writer out meanwhile.
  DbState& loaded = **guard;
  loaded.results = search_file_db(loaded.db, loaded.summaries, query, true);
  return {std::move(query), loaded.results.size()};
}

std::optional<SearchResultDetail> get_result_detail(std::uint64_t index, DbStateContainer& state) {
  // Held until the reply is built, so a search cannot replace the results
  // between reading the result and reading its entry.
  auto guard = state.state.lock();
  if (!guard->has_value()) return std::nullopt;
  const DbState& loaded = **guard;
  if (index >= loaded.results.size()) return std::nullopt;

  const FuzzyFileResult& result = loaded.results[index];
  SearchResultDetail detail;
  detail.path = loaded.db.full_path(result.file_id);
  detail.file_name = loaded.db.file_name(result.file_id);
  detail.is_folder = loaded.db.try_get(result.file_id)->is_folder();

  // One flag per character, not per byte: a character above U+FFFF is one
  // flag. The bitmap holds positions 0 to 255 only, so later characters are
  // never flagged. The name ends the path, so its flags are the path's last ones.
  const std::size_t path_chars = char_count(detail.path);
  const std::size_t name_chars = char_count(detail.file_name);
  detail.path_matches = result.position.to_flags(path_chars);
  detail.file_name_matches.assign(detail.path_matches.end() - name_chars,
                                  detail.path_matches.end());
  return detail;
}

}  // namespace korvane
