#include "entry_finder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace korvane {
namespace {

// Enough entries for many T-tree nodes, so that lookups move between nodes.
constexpr FileId LAST_ID = 5000;

void fill(FileDb& db) {
  db.add_root(0, "root");
  for (FileId id = 2; id <= LAST_ID; ++id) {
    db.add_file(id, static_cast<std::int32_t>(id / 3 < 2 ? 0 : id / 3), std::to_string(id),
                id % 3 == 0);
  }
}

TEST(EntryFinder, FindsWhatFileDbGetFindsInAnyOrder) {
  FileDb db;
  fill(db);
  std::vector<FileId> ascending = {0};
  for (FileId id = 2; id <= LAST_ID; ++id) ascending.push_back(id);
  std::vector<FileId> descending(ascending.rbegin(), ascending.rend());
  std::vector<FileId> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  for (const std::vector<FileId>* order : {&ascending, &descending, &shuffled}) {
    EntryFinder finder(db);
    for (const FileId id : *order) {
      const EntryRef found = finder.get(id);
      EXPECT_EQ(found.id, id);
      EXPECT_EQ(&found.entry, &db.get(id).entry);
    }
  }
}

// Id 1 is never given and lies inside the first node's range; the others lie
// beyond the last node or far from the previous lookup.
TEST(EntryFinderDeathTest, StopsLikeFileDbGetForAMissingId) {
  FileDb db;
  fill(db);
  for (const FileId missing : {FileId{1}, LAST_ID + 1, FileId{0xFFFFFFFF}}) {
    EXPECT_DEATH(
        {
          EntryFinder finder(db);
          finder.get(0);
          finder.get(missing);
        },
        "no entry found for key");
  }
}

}  // namespace
}  // namespace korvane
