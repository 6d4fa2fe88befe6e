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

// The admission rules on a sorted multiset: what the heap must hold and count.
struct Model {
  std::multiset<double> held;
  std::uint64_t count = 0;
  void offer(double score) {
    if (held.size() == MAX_RESULTS) {
      if (!(score > *held.begin())) return;
      held.erase(held.begin());
    }
    ++count;
    held.insert(score);
  }
  std::vector<double> best_first() const { return {held.rbegin(), held.rend()}; }
};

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

// A full heap whose lowest score is 3.5 refuses another 3.5 without counting
// it, and lets 3.6 in in place of one 3.5.
TEST(ResultHeap, FullHeapAdmitsOnlyStrictlyHigherScores) {
  SharedVisitDbResult accumulator;
  for (FileId id = 0; id < MAX_RESULTS; ++id) offer(accumulator, id, id < 3 ? 3.5 : 10.0 + id);
  offer(accumulator, 100, 3.5);
  EXPECT_EQ(read_total_trying_to_insert(accumulator), 50u);
  offer(accumulator, 101, 3.6);
  EXPECT_EQ(read_total_trying_to_insert(accumulator), 51u);
  const std::vector<FuzzyFileResult> results = into_sorted_results(take_results(accumulator));
  ASSERT_EQ(results.size(), MAX_RESULTS);
  const std::vector<double> scores = scores_of(results);
  const std::vector<double> tail(scores.end() - 4, scores.end());
  EXPECT_EQ(tail, (std::vector<double>{13.0, 3.6, 3.5, 3.5}));
  EXPECT_EQ(results[47].file_id, 101u);
  EXPECT_TRUE(std::none_of(results.begin(), results.end(),
                           [](const FuzzyFileResult& r) { return r.file_id == 100; }));
}

// Offers from one thread: the held scores are the 50 highest offered, with
// their repeats, and the count is the number of insertions, whatever the order.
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
    for (const double score : c.scores) model.offer(score);
    const Outcome outcome = offer_all(c.scores);
    EXPECT_EQ(scores_of(outcome.results), model.best_first());
    EXPECT_EQ(outcome.count, model.count);
    if (c.expected_count != 0) {
      EXPECT_EQ(outcome.count, c.expected_count);
    }
  }
}

// The same hits offered in any order come out in one order: best score first,
// equal scores by ascending id. With more than 50 hits the tied results kept
// at the lower boundary may differ, but they still come out by id.
TEST(ResultHeap, EqualScoresComeOutByIdWhateverTheOfferOrder) {
  auto score_of = [](FileId id) { return static_cast<double>(id % 4); };
  for (const std::size_t hits : {std::size_t{30}, std::size_t{90}}) {
    std::vector<FileId> ids(hits);
    for (FileId id = 0; id < hits; ++id) ids[id] = id;
    std::mt19937 random(11);
    for (int order = 0; order < 6; ++order) {
      if (order == 1) std::reverse(ids.begin(), ids.end());
      if (order > 1) std::shuffle(ids.begin(), ids.end(), random);
      SharedVisitDbResult accumulator;
      for (const FileId id : ids) offer(accumulator, id, score_of(id));
      const std::vector<FuzzyFileResult> results = into_sorted_results(take_results(accumulator));
      SCOPED_TRACE(testing::Message() << hits << " hits, order " << order);
      ASSERT_FALSE(results.empty());
      for (std::size_t i = 1; i < results.size(); ++i) {
        const FuzzyFileResult& a = results[i - 1];
        const FuzzyFileResult& b = results[i];
        EXPECT_TRUE(a.score > b.score || (a.score == b.score && a.file_id < b.file_id))
            << "at " << i << ": " << a.score << "/" << a.file_id << " then " << b.score << "/"
            << b.file_id;
      }
      if (hits < MAX_RESULTS) {
        std::vector<FileId> got;
        for (const FuzzyFileResult& result : results) got.push_back(result.file_id);
        std::vector<FileId> expected;
        for (int score = 3; score >= 0; --score) {
          for (FileId id = 0; id < hits; ++id) {
            if (score_of(id) == score) expected.push_back(id);
          }
        }
        EXPECT_EQ(got, expected);
      }
    }
  }
}

// Many threads offering at once, with ties: the heap still ends with the 50
// highest scores, every result is intact (its id, score and bitmap belong
// together), and the count lies between the heap's size and the number of
// offers. Under the sanitizers this also catches a thread reading the heap
// while another reshapes it.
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
    for (FileId id = 0; id < THREADS * PER_THREAD; ++id) model.offer(score_of(id));
    const std::uint64_t count = read_total_trying_to_insert(accumulator);
    const std::vector<FuzzyFileResult> results = into_sorted_results(take_results(accumulator));
    EXPECT_EQ(scores_of(results), model.best_first());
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
