// The component matcher skips cells that cannot change and reuses one list
// for the characters from U+0100 on. This checks it against a literal model
// of the matcher, which visits every cell and makes a fresh list for every
// character, on every name and query over a small alphabet with one
// character per scoring class; and the search's file matcher, which keeps
// only the last cell, against the model's last cell.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzzy/fuzzy_match.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

std::optional<MatchState> model_match(std::string_view name, const Query& query,
                                      const MatchState& parent, bool is_file,
                                      const CharMatchTable& table) {
  if (is_file && (name.empty() || quick_reject(name, query, parent))) return std::nullopt;
  MatchState state = parent;
  const std::vector<char32_t> chars = decode_utf8(name);
  const double run_factor =
      !chars.empty() && chars[0] != U'/' && chars[0] != U'\\' ? 0.0 : PATH_RUN_CARRY;
  bool word_start = true;
  bool prev_unlisted = false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t ch = chars[i];
    const std::uint64_t p = ++state.pos;
    std::optional<CharMatchList> list;
    if (ch < 256) {
      if (table[ch].any) {
        list.emplace(query.char_count + 1);
        for (const CharMatch& m : table[ch].matches) (*list)[m.end] = m;
      }
    } else {
      CharMatchList fresh;
      if (char_matches(ch, query, state.max_reached, fresh)) list = std::move(fresh);
    }
    const double d = is_separator(ch) ? SEPARATOR_RUN_DECAY : 0.0;
    if (!list) {
      if (!prev_unlisted) {
        for (MatchCell& cell : state.cells) cell.decay(d);
        prev_unlisted = true;
      }
    } else {
      const double bonus = i == 0 ? FIRST_CHAR_BONUS : word_start ? WORD_START_BONUS : 0.0;
      for (std::uint64_t k = state.query_len + 1; k-- > 0;) {
        state.cells[k].decay(d);
        const std::optional<CharMatch>& m = (*list)[k];
        if (!m) continue;
        for (const Candidate& c : state.cells[m->start].candidates()) {
          PositionBitmap positions = c.positions;
          positions.add(p);
          state.max_reached = std::max(state.max_reached, m->end);
          const double increment =
              c.run == 0.0 && bonus == 0.0 ? PLAIN_MATCH_SCORE : m->weight + bonus;
          const double score =
              (static_cast<double>(m->end - m->start) * c.run + c.score) + increment;
          state.cells[m->end].offer(Candidate{score, c.run + m->run_gain, positions});
        }
      }
      prev_unlisted = false;
    }
    if (i + 1 < chars.size()) {
      const std::optional<char32_t> after =
          i + 2 < chars.size() ? std::optional<char32_t>(chars[i + 2]) : std::nullopt;
      word_start = is_word_start(chars[i + 1], ch, after);
    }
  }
  state.merge(parent, run_factor);
  for (MatchCell& cell : state.cells) cell.add_to_scores(COMPONENT_PENALTY);
  return state;
}

// Every string of up to `max_len` characters of `alphabet`.
std::vector<std::string> all_strings(const std::vector<char32_t>& alphabet, std::size_t max_len) {
  std::vector<std::string> out{""};
  for (std::size_t begin = 0, len = 0; len < max_len; ++len) {
    const std::size_t end = out.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (char32_t ch : alphabet) {
        std::string longer = out[i];
        append_utf8(longer, ch);
        out.push_back(std::move(longer));
      }
    }
    begin = end;
  }
  return out;
}

// Upper, lower, digit, separator, path separator, a Han character with
// readings (北, bei) and a character from U+0100 on without readings (Ā).
const std::vector<char32_t> NAME_ALPHABET{U'A', U'a', U'1', U'_', U'/', U'\u5317', U'\u0100'};

TEST(MatchComponentModel, AgreesOnEveryShortNameAndQuery) {
  std::vector<std::string> queries =
      all_strings({U'a', U'A', U'1', U'_', U'/', U'b', U'e', U'\u5317', U'\u0100'}, 2);
  queries.erase(queries.begin());  // the search never runs an empty query
  for (const char* longer : {"bei", "ab1", "a_a/", "\u5317b", "Aa_1\u0100", "be\u5317a"}) {
    queries.push_back(longer);
  }
  std::vector<std::string> names = all_strings(NAME_ALPHABET, 4);
  // Longer ASCII names, which the file matcher scans sixteen bytes at a time.
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    std::string name(14 + random() % 27, ' ');
    for (char& c : name) c = "Aab1_/e."[random() % 8];
    names.push_back(std::move(name));
  }

  for (const std::string& text : queries) {
    const Query query(text);
    const CharMatchTable table = build_char_table(query);
    std::vector<MatchState> parents{
        MatchState(query.char_count, std::numeric_limits<std::uint64_t>::max())};
    // Parents that reached some query characters through a folder.
    for (std::string_view folder : {"a_\u5317", "Abe"}) {
      MatchState state = *match_component(folder, query, parents[0], false, table);
      state = *match_component("/", query, state, false, table);
      state.cells.back().clear();
      parents.push_back(std::move(state));
    }
    // One scratch state across every file, as a search thread reuses it.
    MatchState scratch(0, 0);
    for (const MatchState& parent : parents) {
      for (const std::string& name : names) {
        for (bool is_file : {true, false}) {
          const auto got = match_component(name, query, parent, is_file, table);
          const auto want = model_match(name, query, parent, is_file, table);
          ASSERT_EQ(got, want) << "query \"" << text << "\", name \"" << name << "\", max_reached "
                               << parent.max_reached << (is_file ? ", file" : ", folder");
        }
        // A file's best full match, taken straight from the model's last cell.
        std::optional<Candidate> want_best;
        if (const auto want = model_match(name, query, parent, true, table);
            want && !want->cells.back().empty()) {
          want_best = want->cells.back().candidates().front();
        }
        ASSERT_EQ(match_file(name, query, parent, table, scratch), want_best)
            << "query \"" << text << "\", file \"" << name << "\", max_reached "
            << parent.max_reached;
        // The search's folder state, in a reused state, and its step after it.
        match_folder(name, query, parent, table, scratch);
        const auto want_folder = model_match(name, query, parent, false, table);
        ASSERT_EQ(scratch, want_folder) << "query \"" << text << "\", folder \"" << name << '"';
        for (std::string_view step : {"/", "_", "a", "\u5317"}) {
          MatchState stepped = *want_folder;
          match_step(step, query, table, stepped);
          ASSERT_EQ(stepped, model_match(step, query, *want_folder, false, table))
              << "query \"" << text << "\", folder \"" << name << "\", step \"" << step << '"';
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvane
