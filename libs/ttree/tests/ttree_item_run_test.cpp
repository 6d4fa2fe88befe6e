#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "item_run.hpp"

namespace korvane {
namespace {

// Runs the edits a node's items see (single and range inserts anywhere, erases
// at either end and inside) on an ItemRun and on a std::vector side by side.
// Strings long enough to live on the heap make a lost, doubled or unmoved item
// show up as a wrong value or, under the sanitizer, a leak or a bad access.
template <std::size_t Max>
void compare_with_vector(unsigned seed) {
  ItemRun<std::string, Max> run;
  std::vector<std::string> model;
  std::mt19937 rng(seed);
  int next = 0;
  auto fresh = [&] { return "item number " + std::to_string(next++) + " kept on the heap"; };
  for (int step = 0; step < 4000; ++step) {
    const std::size_t size = model.size();
    const auto at = static_cast<std::ptrdiff_t>(rng() % (size + 1));
    switch (rng() % 6) {
      case 0:  // append, then drop the front: what an overflowing node does
        run.push_back(fresh());
        model.push_back(run.back());
        if (model.size() > Max) {
          run.erase(run.begin());
          model.erase(model.begin());
        }
        break;
      case 1:
      case 2: {
        std::string item = fresh();
        model.insert(model.begin() + at, item);
        run.insert(run.begin() + at, std::move(item));
        break;
      }
      case 3: {
        std::vector<std::string> items(rng() % 5);
        for (auto& item : items) item = fresh();
        model.insert(model.begin() + at, items.begin(), items.end());
        run.insert(run.begin() + at, std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
        break;
      }
      default: {
        if (size == 0) break;
        const std::size_t from = rng() % size;
        const std::size_t count = 1 + rng() % std::min<std::size_t>(size - from, 8);
        const auto first = static_cast<std::ptrdiff_t>(from);
        const auto last = static_cast<std::ptrdiff_t>(from + count);
        model.erase(model.begin() + first, model.begin() + last);
        run.erase(run.begin() + first, run.begin() + last);
        break;
      }
    }
    if (model.size() > 2 * Max) {  // keep the run near node sizes
      model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(Max));
      run.erase(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(Max));
    }
    ASSERT_EQ(std::vector<std::string>(run.begin(), run.end()), model) << "step " << step;
    ASSERT_LE(run.size(), run.capacity());
  }
}

TEST(ItemRun, MatchesAVectorUnderMixedEdits) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    compare_with_vector<7>(seed);
    compare_with_vector<511>(seed);
  }
}

// Ascending appends with the front item dropped once the run overflows, as in
// the node that takes every new id: the array stops growing at one overflowing
// run plus a little room.
TEST(ItemRun, OverflowingRunStopsGrowing) {
  ItemRun<int, 511> run;
  for (int i = 0; i < 100000; ++i) {
    run.push_back(int{i});
    if (run.size() > 511) run.erase(run.begin());
  }
  ASSERT_EQ(run.size(), 511u);
  EXPECT_EQ(run.front(), 100000 - 511);
  EXPECT_EQ(run.back(), 99999);
  EXPECT_LE(run.capacity(), 512u + 512u / 8);
}

}  // namespace
}  // namespace korvane
