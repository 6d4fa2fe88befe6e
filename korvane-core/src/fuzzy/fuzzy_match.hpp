#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzy/position_bitmap.hpp"

namespace korvane {

// The fuzzy matcher scores a query against a full path by dynamic programming
// over the path's characters, one path component (a name, or the separator
// step between a folder and its children) at a time. Its state after a prefix
// of the path keeps, for every number k of query characters matched so far,
// the best one or two partial matches that matched exactly the first k.
//
// Query characters matched one after another build up a run that earns more
// on each further match; a match on the first character of a component or on
// the start of a word earns a bonus; every component costs every partial
// match a fixed penalty, so matches spread over fewer names win. Characters
// compare by their folds (case and accents dropped), and a Han character also
// matches the letters of its pinyin readings, whole or by a prefix.

// A query prepared once per search. Nothing is trimmed or split: a blank is
// an ordinary query character.
struct Query {
  std::string text;
  std::vector<char32_t> chars;
  std::vector<char32_t> folded_chars;  // fold_char of each of `chars`
  std::uint64_t char_count;

  explicit Query(std::string_view text);
};

// Weight of a one-character match, indexed by whether the query character and
// the text character are identical before folding: an exact match earns more
// than one that needed folding.
inline constexpr std::array<double, 2> WEIGHT_TABLE{1.0, 2.0};
// Run gain of a one-character match; a whole pinyin reading of n letters
// gains n times as much, as if its letters had matched one by one.
inline constexpr double RUN_GAIN = 5.0;
// A pinyin prefix that is neither an initial nor zh/ch/sh is a weak hint:
// it earns this fraction of a whole reading's weight and no run.
inline constexpr double PINYIN_PREFIX_FACTOR = 0.4;

// One way in which a text character extends the partial matches that have
// matched exactly `start` query characters, to `end` matched characters.
struct CharMatch {
  std::uint64_t start;
  std::uint64_t end;  // > start; a pinyin match consumes one query character per letter
  double weight;
  double run_gain;

  friend bool operator==(const CharMatch&, const CharMatch&) = default;
};

std::ostream& operator<<(std::ostream& out, const CharMatch& m);

// `char_count` + 1 slots; slot k holds the match whose `end` is k. Slot 0 is
// always empty.
using CharMatchList = std::vector<std::optional<CharMatch>>;

// The filled slots of one character's list, in ascending `end`. The table
// keeps only these: a list of every slot for each of its 256 characters would
// take 256 times the query's length, whatever the query is.
struct CharMatchEntry {
  std::vector<CharMatch> matches;
  bool any;  // whether `matches` holds a match
};

// Entry i holds the matches of the character U+0000 + i, for i below 256,
// computed with every query position allowed as a start.
using CharMatchTable = std::vector<CharMatchEntry>;

// Refills `out` with the ways in which text character `ch` extends partial
// matches, allowing starts up to `max_reached` (no partial match can have
// matched more), and tells whether there is any. Single-character matches
// come first and are never replaced; among pinyin matches the first written
// keeps its slot (earlier readings, then smaller starts).
bool char_matches(char32_t ch, const Query& query, std::uint64_t max_reached, CharMatchList& out);

// The 256-entry table for `query`.
CharMatchTable build_char_table(const Query& query);

// The most query characters that text character `ch` can consume in one
// extension: one by a match of its own, or as many as the letters of its
// longest pinyin reading.
std::uint64_t most_query_chars_consumed(char32_t ch);

// The sum of most_query_chars_consumed over the characters of `name`. A
// path whose names and separator steps together fall short of a query's
// length can never match the whole query.
std::uint64_t most_query_chars_consumed(std::string_view name);

// A partial match. `run` is the adjacency streak: it grows with every
// extension, is halved or reset by characters between matches and scaled when
// a parent state is merged; it is never negative.
struct Candidate {
  double score = 0.0;
  double run = 0.0;
  PositionBitmap positions;

  friend bool operator==(const Candidate&, const Candidate&) = default;
};

std::ostream& operator<<(std::ostream& out, const Candidate& c);

// At most two candidates, stored inline so that offers and decays never
// allocate. Slot 0 holds the best score. Slot 1, when filled, holds a
// candidate that scored below slot 0 but had the longer run when it was
// offered: a weaker match kept because its streak may still pay off.
class MatchCell {
 public:
  // Keeps `c`, puts it in place of a held candidate, or discards it. Every
  // comparison is strict, so a candidate equal to slot 0 in score and run is
  // discarded.
  void offer(Candidate c);

  // Multiplies every run by `factor`. A factor of 0 also drops slot 1: with
  // both runs at 0 the weaker candidate can never overtake slot 0.
  void decay(double factor);

  // Adds `delta` to every score; the order of the slots is kept.
  void add_to_scores(double delta);

  // decay(factor), then offers back every candidate held before it, slot 0
  // first, its run multiplied by `run_factor` (>= 0): a one-character
  // component's pass over a cell that the character does not extend.
  void decay_and_take_back(double factor, double run_factor);

  void clear() { count_ = 0; }

  std::span<const Candidate> candidates() const { return {slots_.data(), count_}; }
  bool empty() const { return count_ == 0; }

  friend bool operator==(const MatchCell& a, const MatchCell& b) {
    return std::ranges::equal(a.candidates(), b.candidates());
  }

 private:
  std::array<Candidate, 2> slots_{};
  std::uint32_t count_ = 0;
};

// The matcher's state after a path prefix. `cells[k]` holds candidates that
// matched the first k query characters; the last cell holds full matches.
// Invariant: no cell above `max_reached` holds a candidate.
struct MatchState {
  std::vector<MatchCell> cells;
  std::uint64_t query_len;
  // Position of the last character consumed; 2^64 - 1 stands before the first
  // character, since each character adds 1 with wrap-around.
  std::uint64_t pos;
  // The highest cell that any extension has targeted, kept or not.
  std::uint64_t max_reached = 0;

  // `query_len` + 1 cells; cell 0 holds the zero candidate, the rest are empty.
  MatchState(std::uint64_t query_len, std::uint64_t pos);

  // Offers every candidate of `source`, its run scaled by `run_factor`, to the
  // cell of the same index, cell by cell and slot 0 first (offers into one
  // cell do not commute). Both states must be built for the same query.
  void merge(const MatchState& source, double run_factor);

  friend bool operator==(const MatchState&, const MatchState&) = default;
};

// Bonus of a match on the first character of a component.
inline constexpr double FIRST_CHAR_BONUS = 8.0;
// Bonus of a match on a later character that starts a word.
inline constexpr double WORD_START_BONUS = 3.0;
// A match that neither continues a run nor earns a bonus is a stray letter
// somewhere in a name: it counts for almost nothing, in place of its weight.
inline constexpr double PLAIN_MATCH_SCORE = 0.1;
// A word separator halves the runs instead of ending them.
inline constexpr double SEPARATOR_RUN_DECAY = 0.5;
// A component that is empty or starts with a path separator carries a fifth
// of each streak across it; every other component carries none back.
inline constexpr double PATH_RUN_CARRY = 0.2;
// Added to every score at the end of every component.
inline constexpr double COMPONENT_PENALTY = -4.0;

// The characters that separate words. "/" and "\" are not among them.
inline constexpr std::array<char32_t, 10> SEPARATORS{
    U' ', U'(', U')', U'-', U'.', U'_', U'\u3010', U'\u3011', U'\uFF08', U'\uFF09'};

bool is_separator(char32_t ch);

// Whether `ch`, preceded by `before` and followed by `after`, starts a word:
// after a separator, at a separator, or at an upper-case letter that begins a
// capitalised word ("Bar" in "fooBar", "File" in "XMLFile"). Characters are
// tested as they stand, with the case data of Unicode 14.0.
bool is_word_start(char32_t ch, char32_t before, std::optional<char32_t> after);

// The cheap pre-check of a file name: true when the name cannot take the
// parent's furthest partial match to the end of the query. It passes names
// that hold the remaining folded query characters in order, and names with a
// Han character that has pinyin readings and could match through them.
bool quick_reject(std::string_view name, const Query& query, const MatchState& parent);

// Extends `parent` by the path component `name` (an entry's name, or the
// one-character separator step), scoring every way the name's characters
// continue the partial matches. Absent only for a file (`is_file`) whose name
// is empty or fails `quick_reject`, which costs no copy of the parent. The
// parent must be built for `query`, the query must hold at least one
// character, and `table` must be `build_char_table(query)`. Reads its inputs
// only, so threads may share them.
std::optional<MatchState> match_component(std::string_view name, const Query& query,
                                          const MatchState& parent, bool is_file,
                                          const CharMatchTable& table);

// match_component(name, query, parent, false, table), written into `out`,
// whose cells are reused: a folder's state without an allocation once `out`
// has grown to the query's length.
void match_folder(std::string_view name, const Query& query, const MatchState& parent,
                  const CharMatchTable& table, MatchState& out);

// Replaces `state` by match_component(step, query, state, false, table) for
// a one-character component, the separator step between a folder and its
// children. A character without a match list only decays the cells and
// merges them back, cell by cell, so it is done in place.
void match_step(std::string_view step, const Query& query, const CharMatchTable& table,
                MatchState& state);

// The best full match of a file: the first candidate of the last cell of
// match_component(name, query, parent, true, table), absent when that is
// absent or its last cell is empty. The search asks only this of a file, so it
// skips the merge and penalty of every other cell. `scratch` holds the working
// state; a caller that reuses it across files allocates no state per file.
// With a `floor`, an ASCII name whose best match provably scores at most
// `floor` (ascii_file_score_bound) may be answered as absent unscored; a
// name that is scored is answered as without it. `bounds`, when given, must
// be ascii_file_score_bounds(parent), which saves working them out per file.
std::optional<Candidate> match_file(std::string_view name, const Query& query,
                                    const MatchState& parent, const CharMatchTable& table,
                                    MatchState& scratch,
                                    double floor = -std::numeric_limits<double>::infinity(),
                                    std::span<const double> bounds = {});

// Whether every byte of `name` is below U+0080.
bool is_ascii_name(std::string_view name);

// A score that match_file never exceeds for a file whose name is ASCII,
// against `parent`, counting only the candidates of cells `first_cell` on
// (the others being known not to reach the last cell). Such a name's
// characters match one query character each, so a full match extends a
// candidate of some cell k by one character for each of the n - k query
// characters left; each extension gains the run so far, which grows by
// RUN_GAIN per extension and never otherwise, plus the best weight and a
// bonus, FIRST_CHAR_BONUS for at most one of them; then the file pays
// COMPONENT_PENALTY. The figure is rounded up well beyond what the sums'
// rounding could cost.
double ascii_file_score_bound(const MatchState& parent, std::uint64_t first_cell = 0);

// Writes into `out` ascii_file_score_bound(parent, k) for every k from 0 to
// the query's length, for the files of one folder.
void ascii_file_score_bounds(const MatchState& parent, std::vector<double>& out);

// A score that no full match of an entry below a folder exceeds, when the
// folder's children start from `state`; with a `cell`, one that no match
// from a candidate of that cell exceeds. Every such match extends a
// candidate of some cell k over the n - k query characters left; a pinyin
// extension of L characters gains no more than L one-character extensions
// would, each of which gains the run so far (grown by RUN_GAIN per
// character, and only shrunk by decays and merges) plus the best weight and
// a bonus: FIRST_CHAR_BONUS for the first, and for each later one either a
// word start's bonus or the first character's less the penalty of the
// component it had to leave. The entry's own component pays
// COMPONENT_PENALTY, and the components between add only penalties.
// Rounded up as ascii_file_score_bound is.
double subtree_score_bound(const MatchState& state);
double subtree_score_bound(const MatchState& state, std::uint64_t cell);

}  // namespace korvane
