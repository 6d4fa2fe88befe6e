#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzzy/position_bitmap.hpp"

namespace korvane {

// The matcher scores a query against a full path by dynamic programming over
// the path's characters, one path component at a time. Its state after a
// prefix of the path keeps, for every number k of query characters matched so
// far, the best one or two partial matches that matched exactly the first k.

// A partial match. `run` is the adjacency streak: it grows with every
// extension, is halved or reset by characters between matches and scaled when
// a parent state is merged; it is never negative.
struct Candidate {
  double score = 0.0;
  double run = 0.0;
  PositionBitmap positions;

  friend bool operator==(const Candidate&, const Candidate&) = default;
};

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

}  // namespace korvane
