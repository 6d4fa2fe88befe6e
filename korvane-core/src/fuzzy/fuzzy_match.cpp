#include "fuzzy/fuzzy_match.hpp"

#include <utility>

#include "fatal.hpp"

namespace korvane {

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

}  // namespace korvane
