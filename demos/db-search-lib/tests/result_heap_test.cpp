#include "result_heap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>

namespace korvane {
namespace {

PositionBitmap bitmap_of(std::uint64_t p) {
  PositionBitmap bitmap;
  bitmap.add(p);
  return bitmap;
}

void offer(SharedVisitDbResult& accumulator, FileId id, double score) {
  offer_result(accumulator, id, score, bitmap_of(id % 256));
}

std::vector<double> scores_of(const std::vector<FuzzyFileResult>& results) {
  std::vector<double> scores;
  for (const FuzzyFileResult& result : results) scores.push_back(result.score);
  return scores;
}

// The admission rules on a sorted set of (score, id), lowest rank first:
// what the heap must hold and count.
struct Model {
  struct LowerRankFirst {
    bool operator()(const FuzzyFileResult& a, const FuzzyFileResult& b) const {
      if (a.score != b.score) return a.score < b.score;
      return a.file_id > b.file_id;
    }
  };
  std::set<FuzzyFileResult, LowerRankFirst> held;
  std::uint64_t count = 0;
  void offer(FileId id, double score) {
    const FuzzyFileResult hit{id, score, {}};
    if (held.size() == MAX_RESULTS) {
      if (!LowerRankFirst{}(*held.begin(), hit)) return;
      held.erase(held.begin());
    }
    ++count;
    held.insert(hit);
  }
  std::vector<std::pair<double, FileId>> best_first() const {
    std::vector<std::pair<double, FileId>> kept;
    for (auto it = held.rbegin(); it != held.rend(); ++it)
      kept.emplace_back(it->score, it->file_id);
    return kept;
  }
};

std::vector<std::pair<double, FileId>> ranks_of(const std::vector<FuzzyFileResult>& results) {
  std::vector<std::pair<double, FileId>> ranks;
  for (const FuzzyFileResult& result : results) ranks.emplace_back(result.score, result.file_id);
  return ranks;
}

struct Outcome {
  std::vector<FuzzyFileResult> results;
  std::uint64_t count;
};

Outcome offer_all(const std::vector<double>& scores) {
  SharedVisitDbResult accumulator;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    offer(accumulator, static_cast<FileId>(i), scores[i]);
  }
  const std::uint64_t count = read_total_trying_to_insert(accumulator);
  return {into_sorted_results(take_results(accumulator)), count};
}

TEST(ResultHeap, NoOfferGivesNothing) {
  const Outcome outcome = offer_all({});
  EXPECT_TRUE(outcome.results.empty());
  EXPECT_EQ(outcome.count, 0u);
}

TEST(ResultHeap, KeepsEveryHitBelowTheLimitBestFirst) {
  const Outcome outcome = offer_all({2.5, -1.0, 7.0, 2.5, 0.1});
  EXPECT_EQ(scores_of(outcome.results), (std::vector<double>{7.0, 2.5, 2.5, 0.1, -1.0}));
  EXPECT_EQ(outcome.count, 5u);
  // Each result keeps the id and bitmap it was offered with.
  EXPECT_EQ(outcome.results[0].file_id, 2u);
  EXPECT_EQ(outcome.results[0].position, bitmap_of(2));
}

// A full heap whose lowest score is 3.5, held by ids 10 to 12, refuses
// another 3.5 with a higher id without counting it; it lets in a 3.5 with a
// lower id and a 3.6, each in place of the 3.5 with the highest id.
TEST(ResultHeap, FullHeapAdmitsOnlyWhatRanksAboveItsLowest) {
  SharedVisitDbResult accumulator;
  for (FileId id = 10; id < 10 + MAX_RESULTS; ++id) offer(accumulator, id, id < 13 ? 3.5 : id);
  // What a search may leave unoffered: a 3.5 after id 12, and before it only
  // what scores below 3.5.
  EXPECT_EQ(admission_floor(accumulator, 13), 3.5);
  EXPECT_LT(admission_floor(accumulator, 12), 3.5);
  EXPECT_GT(admission_floor(accumulator, 0), 3.4999999);
  offer(accumulator, 100, 3.5);
  offer(accumulator, 13, 3.5);
  EXPECT_EQ(read_total_trying_to_insert(accumulator), 50u);
  offer(accumulator, 5, 3.5);
  EXPECT_EQ(read_total_trying_to_insert(accumulator), 51u);
  offer(accumulator, 101, 3.6);
  EXPECT_EQ(read_total_trying_to_insert(accumulator), 52u);
  const std::vector<FuzzyFileResult> results = into_sorted_results(take_results(accumulator));
  ASSERT_EQ(results.size(), MAX_RESULTS);
  const std::vector<std::pair<double, FileId>> ranks = ranks_of(results);
  const std::vector<std::pair<double, FileId>> tail(ranks.end() - 4, ranks.end());
  EXPECT_EQ(tail,
            (std::vector<std::pair<double, FileId>>{{13.0, 13}, {3.6, 101}, {3.5, 5}, {3.5, 10}}));
}

// Offers from one thread: the held results are the 50 ranked highest, the
// lowest ids of a tie among them, and the count is the number of insertions,
// whatever the order.
TEST(ResultHeap, OneThreadMatchesTheModelInAnyOrder) {
  std::vector<double> ascending, descending, shuffled;
  for (int i = 0; i < 120; ++i) ascending.push_back(i * 0.25);
  descending.assign(ascending.rbegin(), ascending.rend());
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) shuffled.push_back(std::uniform_int_distribution(0, 60)(random));
  struct Case {
    const char* name;
    const std::vector<double>& scores;
    std::uint64_t expected_count;  // 0: whatever the model says
  };
  for (const Case& c : {Case{"ascending", ascending, 120}, Case{"descending", descending, 50},
                        Case{"shuffled with ties", shuffled, 0}}) {
    SCOPED_TRACE(c.name);
    Model model;
    for (std::size_t i = 0; i < c.scores.size(); ++i) {
      model.offer(static_cast<FileId>(i), c.scores[i]);
    }
    const Outcome outcome = offer_all(c.scores);
    EXPECT_EQ(ranks_of(outcome.results), model.best_first());
    EXPECT_EQ(outcome.count, model.count);
    if (c.expected_count != 0) {
      EXPECT_EQ(outcome.count, c.expected_count);
    }
  }
}

// The same hits offered in any order are kept and come out alike: best score
// first, equal scores by ascending id; with more than 50, the tied results
// kept at the lower boundary are those of the lowest ids.
TEST(ResultHeap, EqualScoresKeepAndOrderTheLowestIdsWhateverTheOfferOrder) {
  auto score_of = [](FileId id) { return static_cast<double>(id % 4); };
  for (const std::size_t hits : {std::size_t{30}, std::size_t{90}, std::size_t{3000}}) {
    std::vector<FileId> ids(hits);
    for (FileId id = 0; id < hits; ++id) ids[id] = id;
    std::vector<FileId> expected;
    for (int score = 3; score >= 0; --score) {
      for (FileId id = 0; id < hits && expected.size() < MAX_RESULTS; ++id) {
        if (score_of(id) == score) expected.push_back(id);
      }
    }
    std::mt19937 random(11);
    for (int order = 0; order < 6; ++order) {
      if (order == 1) std::reverse(ids.begin(), ids.end());
      if (order > 1) std::shuffle(ids.begin(), ids.end(), random);
      SharedVisitDbResult accumulator;
      for (const FileId id : ids) offer(accumulator, id, score_of(id));
      std::vector<FileId> got;
      for (const FuzzyFileResult& result : into_sorted_results(take_results(accumulator))) {
        got.push_back(result.file_id);
      }
      EXPECT_EQ(got, expected) << hits << " hits, order " << order;
    }
  }
}

// Many threads offering at once, with ties: the heap still ends with the 50
// ranked highest, the same as from one thread, every result is intact (its
// id, score and bitmap belong together), and the count lies between the
// heap's size and the number of offers. Under the sanitizers this also
// catches a thread reading the heap while another reshapes it.
TEST(ResultHeap, ConcurrentOffersKeepTheBestIntact) {
  constexpr int THREADS = 8;
  constexpr int PER_THREAD = 20000;
  auto score_of = [](FileId id) { return static_cast<double>((id * 7919u) % 5003u) / 8.0; };
  for (int round = 0; round < 5; ++round) {
    SharedVisitDbResult accumulator;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < PER_THREAD; ++i)
          offer(accumulator, i * THREADS + t, score_of(i * THREADS + t));
      });
    }
    for (std::thread& thread : threads) thread.join();

    Model model;
    for (FileId id = 0; id < THREADS * PER_THREAD; ++id) model.offer(id, score_of(id));
    const std::uint64_t count = read_total_trying_to_insert(accumulator);
    const std::vector<FuzzyFileResult> results = into_sorted_results(take_results(accumulator));
    EXPECT_EQ(ranks_of(results), model.best_first());
    for (const FuzzyFileResult& result : results) {
      EXPECT_EQ(result.score, score_of(result.file_id));
      EXPECT_EQ(result.position, bitmap_of(result.file_id % 256));
    }
    EXPECT_GE(count, MAX_RESULTS);
    EXPECT_LE(count, static_cast<std::uint64_t>(THREADS * PER_THREAD));
  }
}

}  // namespace
}  // namespace korvane
