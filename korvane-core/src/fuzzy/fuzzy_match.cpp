#include "fuzzy/fuzzy_match.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <utility>

#include "fatal.hpp"
#include "fuzzy/case_data.hpp"
#include "fuzzy/fold.hpp"
#include "pinyin/pinyin.hpp"
#include "text/utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {

namespace {

// Weight and run gain of a pinyin match of the first `n` letters of a
// reading; `second` is the second letter.
CharMatch pinyin_match(std::uint64_t start, std::uint64_t n, bool complete, char32_t second) {
  const double whole = static_cast<double>(n * (n + 1));
  // A reading's first letter, and the initials zh, ch and sh, which are
  // typed as one sound, score as whole readings of their length.
  if (complete || n == 1 || (n == 2 && second == U'h')) {
    return {start, start + n, whole, RUN_GAIN * static_cast<double>(n)};
  }
  return {start, start + n, whole * PINYIN_PREFIX_FACTOR, 0.0};
}

// Writes the matches of `ch` into `out`, which holds `char_count` + 1 empty
// slots, and returns the highest slot written (0 for none). The matcher uses
// that slot to bound its pass over the cells.
std::uint64_t fill_char_matches(char32_t ch, const Query& query, std::uint64_t max_reached,
                                CharMatchList& out) {
  const std::uint64_t n = query.char_count;
  // min(max_reached + 1, n) without wrapping at 2^64 - 1.
  const std::uint64_t bound = max_reached >= n ? n : max_reached + 1;
  std::uint64_t highest = 0;
  const char32_t folded = fold_char(ch);
  for (std::uint64_t p = 0; p < bound; ++p) {
    if (query.folded_chars[p] != folded) continue;
    out[p + 1] = CharMatch{p, p + 1, WEIGHT_TABLE[query.chars[p] == ch ? 1 : 0], RUN_GAIN};
    highest = p + 1;
  }
  if (ch < PINYIN_FIRST_KEY || ch > PINYIN_LAST_KEY || bound == 0) return highest;
  const auto readings = pinyin_readings(ch);
  if (!readings) return highest;
  for (std::string_view reading : *readings) {
    for (std::uint64_t s = 0; s < bound; ++s) {
      std::size_t byte = 0;
      char32_t second = 0;
      // Reading letters are compared with the query as typed, not folded.
      for (std::uint64_t i = 0; byte < reading.size() && s + i < n; ++i) {
        const char32_t letter = next_char(reading, byte);
        if (letter != query.chars[s + i]) break;
        if (i == 1) second = letter;
        std::optional<CharMatch>& slot = out[s + i + 1];
        if (!slot) {
          slot = pinyin_match(s, i + 1, byte == reading.size(), second);
          highest = std::max(highest, s + i + 1);
        }
      }
    }
  }
  return highest;
}

}  // namespace

Query::Query(std::string_view text)
    : text(text), chars(decode_utf8(text)), folded_chars(chars.size()), char_count(chars.size()) {
  std::ranges::transform(chars, folded_chars.begin(), fold_char);
}

// Diagnostics print doubles in full: figures that differ in the last bit
// must not look equal.
std::ostream& operator<<(std::ostream& out, const CharMatch& m) {
  const auto precision = out.precision(17);
  out << '{' << m.start << ", " << m.end << ", " << m.weight << ", " << m.run_gain << '}';
  out.precision(precision);
  return out;
}

bool char_matches(char32_t ch, const Query& query, std::uint64_t max_reached, CharMatchList& out) {
  out.assign(query.char_count + 1, std::nullopt);
  return fill_char_matches(ch, query, max_reached, out) != 0;
}

CharMatchTable build_char_table(const Query& query) {
  CharMatchTable table;
  table.reserve(256);
  CharMatchList list;  // one buffer of every slot, for each character in turn
  for (char32_t ch = 0; ch < 256; ++ch) {
    CharMatchEntry entry{{}, char_matches(ch, query, query.char_count, list)};
    for (const std::optional<CharMatch>& slot : list) {
      if (slot) entry.matches.push_back(*slot);
    }
    table.push_back(std::move(entry));
  }
  return table;
}

std::uint64_t most_query_chars_consumed(char32_t ch) {
  std::uint64_t most = 1;
  if (const auto readings = pinyin_readings(ch)) {
    for (std::string_view reading : *readings)
      most = std::max<std::uint64_t>(most, char_count(reading));
  }
  return most;
}

std::uint64_t most_query_chars_consumed(std::string_view name) {
  std::uint64_t total = 0;
  std::size_t byte = 0;
  while (byte < name.size()) {
    static_assert(PINYIN_FIRST_KEY >= 0x80);
    if (static_cast<unsigned char>(name[byte]) < 0x80) {
      ++byte;
      ++total;
    } else {
      total += most_query_chars_consumed(next_char(name, byte));
    }
  }
  return total;
}

std::ostream& operator<<(std::ostream& out, const Candidate& c) {
  const auto precision = out.precision(17);
  out << '{' << c.score << ", " << c.run << ", \"" << c.positions << "\"}";
  out.precision(precision);
  return out;
}

void MatchCell::offer(Candidate c) {
  if (count_ == 0) {
    slots_[0] = std::move(c);
    count_ = 1;
    return;
  }
  const Candidate& best = slots_[0];
  if (c.score > best.score || (c.score == best.score && c.run > best.run)) {
    // The old best is dropped, not moved to slot 1.
    slots_[0] = std::move(c);
    return;
  }
  if (c.score < best.score && c.run > best.run) {
    if (count_ == 1) {
      slots_[1] = std::move(c);
      count_ = 2;
    } else if (c.run > slots_[1].run) {
      slots_[1] = std::move(c);
    }
  }
}

void MatchCell::decay(double factor) {
  if (factor != 0.0) {
    for (std::uint32_t i = 0; i < count_; ++i) slots_[i].run *= factor;
  } else if (count_ != 0) {
    count_ = 1;
    slots_[0].run = 0.0;
  }
}

void MatchCell::decay_and_take_back(double factor, double run_factor) {
  if (count_ == 0) return;
  if (count_ == 1 && factor == 0.0) {
    // The decay leaves {score, 0}; the candidate offered back has the same
    // score, so it takes the slot exactly when its run is above 0, and
    // either way the slot ends with the scaled run (never below 0).
    slots_[0].run *= run_factor;
    return;
  }
  const MatchCell before = *this;
  decay(factor);
  for (Candidate c : before.candidates()) {
    c.run *= run_factor;
    offer(std::move(c));
  }
}

void MatchCell::add_to_scores(double delta) {
  for (std::uint32_t i = 0; i < count_; ++i) slots_[i].score += delta;
}

MatchState::MatchState(std::uint64_t query_len, std::uint64_t pos)
    : cells(query_len + 1), query_len(query_len), pos(pos) {
  cells[0].offer(Candidate{});
}

void MatchState::merge(const MatchState& source, double run_factor) {
  if (query_len != source.query_len) fatal("assertion failed: self.query_len == source.query_len");
  max_reached = std::max(max_reached, source.max_reached);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    for (Candidate c : source.cells[i].candidates()) {
      c.run *= run_factor;
      cells[i].offer(std::move(c));
    }
  }
}

namespace {

// SEPARATORS below U+0080 as a bit set, since nearly every character tested is
// ASCII.
constexpr std::array<std::uint64_t, 2> ASCII_SEPARATOR_BITS = [] {
  std::array<std::uint64_t, 2> bits{};
  for (char32_t ch : SEPARATORS) {
    if (ch < 0x80) bits[ch / 64] |= std::uint64_t{1} << (ch % 64);
  }
  return bits;
}();

}  // namespace

bool is_separator(char32_t ch) {
  if (ch < 0x80) return (ASCII_SEPARATOR_BITS[ch / 64] >> (ch % 64) & 1) != 0;
  return std::ranges::find(SEPARATORS, ch) != SEPARATORS.end();
}

bool is_word_start(char32_t ch, char32_t before, std::optional<char32_t> after) {
  if (is_separator(before) || is_separator(ch)) return true;
  return is_uppercase(ch) && ((after && is_lowercase(*after)) || !is_uppercase(before));
}

bool quick_reject(std::string_view name, const Query& query, const MatchState& parent) {
  // The furthest any parent candidate got, clamped to the last query
  // character: the rest of the query must turn up in this name.
  if (query.char_count == 0) return false;
  const std::uint64_t n = query.char_count;
  const char32_t* const folded = query.folded_chars.data();
  std::uint64_t i = std::min(parent.max_reached, n - 1);
  std::size_t byte = 0;
  while (byte < name.size()) {
    // Nearly every character is ASCII, which has no reading: one table look-up.
    static_assert(PINYIN_FIRST_KEY >= 0x80);
    const auto lead = static_cast<unsigned char>(name[byte]);
    if (lead < 0x80) {
      ++byte;
      if (fold_char(lead) == folded[i] && ++i == n) return false;
      continue;
    }
    const char32_t ch = next_char(name, byte);
    if (fold_char(ch) == folded[i]) {
      if (++i == n) return false;
    } else if (pinyin_readings(ch)) {
      return false;  // could match through a reading
    }
  }
  return true;
}

namespace {

// Extends every candidate of the source cell of `m` by the character at
// position `p` and offers the results to the cell `m.end`.
void extend(MatchState& state, const CharMatch& m, std::uint64_t p, double bonus) {
  MatchCell& target = state.cells[m.end];
  for (const Candidate& c : state.cells[m.start].candidates()) {
    Candidate extended{0.0, c.run + m.run_gain, c.positions};
    extended.positions.add(p);
    state.max_reached = std::max(state.max_reached, m.end);
    const double increment = c.run == 0.0 && bonus == 0.0 ? PLAIN_MATCH_SCORE : m.weight + bonus;
    extended.score = (static_cast<double>(m.end - m.start) * c.run + c.score) + increment;
    target.offer(std::move(extended));
  }
}

// The longest file name whose dead cells match_file works out; longer names
// (Linux allows none) take the full pass.
constexpr std::size_t MAX_LIVE_NAME = 255;

// The two ASCII bytes whose fold is a given character: a lower-case letter
// and its capital, another ASCII character twice, or none (0x80 twice) for a
// character no ASCII byte folds to.
struct AsciiFolds {
  unsigned char lower;
  unsigned char upper;
};

AsciiFolds ascii_bytes_folding_to(char32_t folded) {
  if (folded >= 0x80 || fold_char(folded) != folded) return {0x80, 0x80};
  const auto byte = static_cast<unsigned char>(folded);
  return {byte, byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 0x20) : byte};
}

#if defined(__SSE2__)
// Sixteen bytes of `name` from `at`, which the caller keeps inside the name.
__m128i load16(std::string_view name, std::size_t at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data() + at));
}
#endif

bool is_ascii(std::string_view name) {
  std::size_t at = 0;
#if defined(__SSE2__)
  if (name.size() >= 16) {
    __m128i any = _mm_setzero_si128();
    for (; at + 16 <= name.size(); at += 16) any = _mm_or_si128(any, load16(name, at));
    any = _mm_or_si128(any, load16(name, name.size() - 16));
    return _mm_movemask_epi8(any) == 0;
  }
#endif
  unsigned char seen = 0;
  for (; at < name.size(); ++at) seen |= static_cast<unsigned char>(name[at]);
  return seen < 0x80;
}

// The position of the last byte of name[0, end) that is one of `bytes`, or
// `end` when there is none.
std::size_t last_of(std::string_view name, std::size_t end, AsciiFolds bytes) {
  std::size_t t = end;
#if defined(__SSE2__)
  if (name.size() >= 16) {
    const __m128i lower = _mm_set1_epi8(static_cast<char>(bytes.lower));
    const __m128i upper = _mm_set1_epi8(static_cast<char>(bytes.upper));
    auto hits = [&](std::size_t at) {
      const __m128i block = load16(name, at);
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(block, lower), _mm_cmpeq_epi8(block, upper))));
    };
    for (; t >= 16; t -= 16) {
      if (const unsigned mask = hits(t - 16)) return t - 16 + (31 - std::countl_zero(mask));
    }
    // The first t bytes, read as the name's first sixteen.
    if (t > 0) {
      if (const unsigned mask = hits(0) & ((1u << t) - 1)) return 31 - std::countl_zero(mask);
    }
    return end;
  }
#endif
  while (t > 0) {
    const auto byte = static_cast<unsigned char>(name[--t]);
    if (byte == bytes.lower || byte == bytes.upper) return t;
  }
  return end;
}

// The run factor with which a component merges its parent's candidates.
double run_factor_of(std::string_view name) {
  return name.empty() || name.front() == '/' || name.front() == '\\' ? PATH_RUN_CARRY : 0.0;
}

// Every cell is of use to a name whose state goes on to further components.
struct AllCellsLive {
  std::uint64_t operator()(std::uint64_t) const { return 0; }
};

// Runs the characters of `name` through `state`, which starts as a copy of
// the parent: every step of a component but the closing merge and penalty.
// `lowest_live(index)`, asked with ascending character indexes, gives the
// lowest cell that the caller still needs before that character; the cells
// below it are neither read nor written from then on.
template <typename LowestLive>
void consume_name(std::string_view name, const Query& query, const CharMatchTable& table,
                  MatchState& state, LowestLive lowest_live) {
  const std::uint64_t last_cell = state.query_len;
  // Lists for characters from U+0100 on. One buffer serves every such
  // character of the name; only the slots a character wrote are reset.
  CharMatchList scratch;
  bool prev_unlisted = false;
  std::size_t byte = 0;
  char32_t previous = 0;  // the character before `ch`; 0 before the first

  for (std::uint64_t index = 0; byte < name.size(); ++index) {
    const char32_t ch = next_char(name, byte);
    const std::uint64_t p = ++state.pos;  // wraps from 2^64 - 1 to position 0
    const double decay = is_separator(ch) ? SEPARATOR_RUN_DECAY : 0.0;

    // Cells above max_reached are empty, so decays cannot change them, and
    // a match can only start from a cell at or below it. `top` is the
    // highest cell this character can touch.
    const std::vector<CharMatch>* listed = nullptr;  // from the table
    const CharMatchList* list = nullptr;             // from `scratch`
    std::uint64_t top = std::min(state.max_reached, last_cell);
    if (ch < 256) {
      if (table[ch].any) {
        listed = &table[ch].matches;
        // One-character matches only: the highest reaches one cell further.
        top = state.max_reached >= last_cell ? last_cell : state.max_reached + 1;
      }
    } else {
      if (scratch.empty()) scratch.assign(query.char_count + 1, std::nullopt);
      const std::uint64_t highest = fill_char_matches(ch, query, state.max_reached, scratch);
      if (highest != 0) {
        list = &scratch;
        top = std::min(std::max(top, highest), last_cell);
      }
    }

    const std::uint64_t live = lowest_live(index);
    if (!list && !listed) {
      // Only the first of several unlisted characters in a row decays.
      if (!prev_unlisted) {
        for (std::uint64_t k = live; k <= top; ++k) state.cells[k].decay(decay);
        prev_unlisted = true;
      }
      // So the unlisted ASCII characters that follow change nothing but the
      // position. Most characters of a name are such, so they are passed
      // over in one tight loop.
      char32_t last = ch;
      while (byte < name.size()) {
        const auto next = static_cast<unsigned char>(name[byte]);
        if (next >= 0x80 || table[next].any) break;
        last = next;
        ++byte;
        ++state.pos;
        ++index;
      }
      previous = last;
      continue;
    }

    // The bonus is worked out at the first extension, as most listed
    // characters extend nothing. Whether a later character starts a word is
    // asked only where it can earn the bonus; only then is the character
    // after it decoded.
    std::optional<double> bonus;
    auto bonus_here = [&] {
      if (index == 0) return FIRST_CHAR_BONUS;
      std::optional<char32_t> after;
      if (byte < name.size()) {
        std::size_t peek = byte;
        after = next_char(name, peek);
      }
      return is_word_start(ch, previous, after) ? WORD_START_BONUS : 0.0;
    };
    // Downwards: a source cell lies below its target, so it is read before
    // this character decays it, and no candidate made for this character
    // is extended by it again.
    auto extend_cells = [&](auto match_at) {
      for (std::uint64_t k = top + 1; k-- > live;) {
        state.cells[k].decay(decay);
        const CharMatch* m = match_at(k);
        if (!m || m->start < live || state.cells[m->start].empty()) continue;
        if (!bonus) bonus = bonus_here();
        extend(state, *m, p, *bonus);
      }
    };
    if (listed) {
      // The table's matches by ascending end, one per end: a cursor from the
      // last one at or below `top` meets each as the pass comes down to it.
      auto next = std::upper_bound(listed->begin(), listed->end(), top,
                                   [](std::uint64_t k, const CharMatch& m) { return k < m.end; });
      extend_cells([&](std::uint64_t k) -> const CharMatch* {
        if (next == listed->begin() || std::prev(next)->end != k) return nullptr;
        return &*--next;
      });
    } else {
      extend_cells([&](std::uint64_t k) -> const CharMatch* {
        const std::optional<CharMatch>& m = (*list)[k];
        return m ? &*m : nullptr;
      });
    }
    prev_unlisted = false;
    if (list == &scratch) std::fill_n(scratch.begin(), top + 1, std::nullopt);
    previous = ch;
  }
}

// The whole pass of component `name` over `state`, a copy of `parent`: its
// characters, then the merge of the parent's candidates and the penalty.
void finish_component(std::string_view name, const Query& query, const MatchState& parent,
                      const CharMatchTable& table, MatchState& state) {
  consume_name(name, query, table, state, AllCellsLive{});
  // With run factor 0 the merge changes nothing. Each parent candidate
  // would come back with run 0 and its old score, to a cell that started
  // as the parent's copy: characters only decay its runs (never below 0)
  // and offers only put into slot 0 a candidate that scores at least as
  // high, so slot 0 scores at least as high as the candidate, with a run no
  // shorter, and the offer is discarded.
  if (const double run_factor = run_factor_of(name); run_factor != 0.0) {
    state.merge(parent, run_factor);
  }
  for (MatchCell& cell : state.cells) cell.add_to_scores(COMPONENT_PENALTY);
}

}  // namespace

std::optional<MatchState> match_component(std::string_view name, const Query& query,
                                          const MatchState& parent, bool is_file,
                                          const CharMatchTable& table) {
  if (is_file && (name.empty() || quick_reject(name, query, parent))) return std::nullopt;
  MatchState state = parent;
  finish_component(name, query, parent, table, state);
  return state;
}

void match_folder(std::string_view name, const Query& query, const MatchState& parent,
                  const CharMatchTable& table, MatchState& out) {
  out = parent;
  finish_component(name, query, parent, table, out);
}

void match_step(std::string_view step, const Query& query, const CharMatchTable& table,
                MatchState& state) {
  const auto ch = static_cast<unsigned char>(step.empty() ? 0 : step.front());
  if (step.size() != 1 || ch >= 0x80 || table[ch].any) {
    state = *match_component(step, query, state, false, table);
    return;
  }
  // One unlisted character: the cells are decayed once, then each takes back
  // its own candidates as they were, runs scaled, then pays the penalty.
  // Merging offers into a cell only from the same cell of the parent, so
  // cell by cell in place gives the same as on a copy.
  const double decay = is_separator(ch) ? SEPARATOR_RUN_DECAY : 0.0;
  const double run_factor = run_factor_of(step);
  ++state.pos;
  for (MatchCell& cell : state.cells) {
    cell.decay_and_take_back(decay, run_factor);
    cell.add_to_scores(COMPONENT_PENALTY);
  }
}

std::optional<Candidate> match_file(std::string_view name, const Query& query,
                                    const MatchState& parent, const CharMatchTable& table,
                                    MatchState& scratch, double floor,
                                    std::span<const double> bounds) {
  if (name.empty()) return std::nullopt;
  const std::uint64_t n = query.char_count;
  // Every character of an ASCII name has at most one-character matches, so
  // a candidate of cell k can still reach the last cell only if the rest of
  // the name holds the folded query characters k to the end in order.
  // Matching them greedily from the end tells where each suffix of the
  // query is last possible; cells below that are dead from there on.
  std::array<std::uint32_t, MAX_LIVE_NAME> matched;  // positions, descending
  std::uint64_t count = 0;
  const bool ascii = n != 0 && name.size() <= MAX_LIVE_NAME && is_ascii(name);
  // The bound over every cell needs no look at the name's characters.
  if (ascii && !bounds.empty() && bounds.front() <= floor) return std::nullopt;
  if (ascii) {
    const char32_t* const folded = query.folded_chars.data();
    std::size_t t = name.size();
    while (count < n) {
      const AsciiFolds bytes = ascii_bytes_folding_to(folded[n - 1 - count]);
      const std::size_t found = last_of(name, t, bytes);
      if (found == t) break;
      matched[count++] = static_cast<std::uint32_t>(found);
      t = found;
    }
  }
  if (!ascii) {
    if (quick_reject(name, query, parent)) return std::nullopt;
    // Copy assignment reuses the scratch cells, so once they have grown to
    // the query's length a scored file allocates nothing for its state.
    scratch = parent;
    consume_name(name, query, table, scratch, AllCellsLive{});
  } else {
    // The test of quick_reject: the name must hold the query from the
    // furthest parent candidate on.
    if (n - count > std::min(parent.max_reached, n - 1)) return std::nullopt;
    const std::uint64_t first_live = n - count;
    if (floor != -std::numeric_limits<double>::infinity() &&
        (bounds.empty() ? ascii_file_score_bound(parent, first_live) : bounds[first_live]) <=
            floor) {
      return std::nullopt;
    }
    scratch.cells.resize(n + 1);
    const std::uint64_t filled = std::min(parent.max_reached, n);
    for (std::uint64_t k = first_live; k <= n; ++k) {
      if (k <= filled) {
        scratch.cells[k] = parent.cells[k];
      } else {
        scratch.cells[k].clear();
      }
    }
    scratch.query_len = parent.query_len;
    scratch.pos = parent.pos;
    scratch.max_reached = parent.max_reached;
    std::uint64_t still = count;  // matched positions at or after the character
    consume_name(name, query, table, scratch, [&](std::uint64_t index) {
      while (still > 0 && matched[still - 1] < index) --still;
      return n - still;
    });
  }
  // Offers into one cell touch no other, so merging and penalising only the
  // last cell leaves it exactly as match_component's full pass would.
  MatchCell& full = scratch.cells.back();
  const double run_factor = run_factor_of(name);
  for (Candidate c : parent.cells.back().candidates()) {
    c.run *= run_factor;
    full.offer(std::move(c));
  }
  if (full.empty()) return std::nullopt;
  Candidate best = full.candidates().front();
  best.score += COMPONENT_PENALTY;
  return best;
}

bool is_ascii_name(std::string_view name) {
  return is_ascii(name);
}

namespace {

// The highest score that the candidates of cell k of `state` can reach by
// one more component, when `increments(left)` bounds the weights and
// bonuses of `left` extensions; -infinity for an empty cell.
template <typename Increments>
double cell_score_bound(const MatchState& state, std::uint64_t k, Increments increments) {
  double bound = -std::numeric_limits<double>::infinity();
  const auto left = static_cast<double>(state.query_len - k);
  // The runs of the extensions add up to left * run + RUN_GAIN * (0 + 1 +
  // ... + left - 1).
  const double gains = RUN_GAIN * left * (left - 1) / 2 + increments(left);
  for (const Candidate& c : state.cells[k].candidates()) {
    bound = std::max(bound, c.score + left * c.run + gains + COMPONENT_PENALTY);
  }
  return bound;
}

// `bound` rounded up well beyond what the sums' rounding could cost. It
// grows with `bound`, so rounding the greatest of several bounds gives the
// greatest of them rounded.
double rounded_up(double bound) {
  if (bound == -std::numeric_limits<double>::infinity()) return bound;  // no candidate
  return bound + 1e-9 * (1.0 + std::abs(bound));
}

// The greatest cell_score_bound of cells `first_cell` on, rounded up.
template <typename Increments>
double score_bound(const MatchState& state, std::uint64_t first_cell, Increments increments) {
  double bound = -std::numeric_limits<double>::infinity();
  const std::uint64_t top = std::min(state.max_reached, state.query_len);
  for (std::uint64_t k = first_cell; k <= top; ++k) {
    bound = std::max(bound, cell_score_bound(state, k, increments));
  }
  return rounded_up(bound);
}

constexpr double BEST_WEIGHT = std::max(WEIGHT_TABLE[0], WEIGHT_TABLE[1]);
static_assert(PLAIN_MATCH_SCORE <= BEST_WEIGHT + WORD_START_BONUS &&
              WORD_START_BONUS <= FIRST_CHAR_BONUS);

}  // namespace

namespace {

// One extension at most is on the name's first character.
double file_increments(double left) {
  const double later = (BEST_WEIGHT + WORD_START_BONUS) * left;
  return left > 0 ? later + (FIRST_CHAR_BONUS - WORD_START_BONUS) : later;
}

}  // namespace

double ascii_file_score_bound(const MatchState& parent, std::uint64_t first_cell) {
  return score_bound(parent, first_cell, file_increments);
}

void ascii_file_score_bounds(const MatchState& parent, std::vector<double>& out) {
  const std::uint64_t n = parent.query_len;
  const std::uint64_t top = std::min(parent.max_reached, n);
  out.assign(n + 1, -std::numeric_limits<double>::infinity());
  double bound = -std::numeric_limits<double>::infinity();
  for (std::uint64_t k = top + 1; k-- > 0;) {
    bound = std::max(bound, cell_score_bound(parent, k, file_increments));
    out[k] = rounded_up(bound);
  }
}

namespace {

// Only the first extension below the folder may take FIRST_CHAR_BONUS for
// free. A later one in the same component as the one before it is not on
// the component's first character; a later one in another component comes
// after the end of the one before it, which cost the candidate
// COMPONENT_PENALTY on top of the one the entry pays.
constexpr double FIRST_BELOW = BEST_WEIGHT + FIRST_CHAR_BONUS;
constexpr double LATER_BELOW =
    std::max(BEST_WEIGHT + WORD_START_BONUS, BEST_WEIGHT + FIRST_CHAR_BONUS + COMPONENT_PENALTY);
// A whole reading of L letters gains L * run + L * (L + 1) + a bonus (less
// the penalty as above) and its run grows by RUN_GAIN * L; as L
// one-character extensions it would be bounded by L * run + RUN_GAIN * L *
// (L - 1) / 2 + FIRST_BELOW or LATER_BELOW + (L - 1) * LATER_BELOW, which is
// no less for every L >= 1. Prefixes of a reading gain less.
static_assert(FIRST_BELOW == 10.0 && LATER_BELOW == 6.0,
              "the reading argument above holds for these");

double increments_below(double left) {
  return left > 0 ? FIRST_BELOW + LATER_BELOW * (left - 1) : 0.0;
}

}  // namespace

double subtree_score_bound(const MatchState& state) {
  return score_bound(state, 0, increments_below);
}

double subtree_score_bound(const MatchState& state, std::uint64_t cell) {
  return rounded_up(cell_score_bound(state, cell, increments_below));
}

}  // namespace korvane
