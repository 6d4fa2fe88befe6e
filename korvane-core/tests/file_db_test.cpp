/*
 * Tests FileDb through its public fields and lookups. The cases cover the empty state, how
 * full_path joins names from a root down, and what each entry keeps: name, parent, flags and
 * folder kind. They also cover the order of roots and the ascending-id order of a folder's
 * children, however those children were added. A death test runs each case against a fresh small
 * database and checks which broken inputs stop the process and with what message.
 */
#include "db/file_db.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace korvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Collects the ids by iterating the range, so a test can compare iteration order with child_ids().
std::vector<FileId> ids_of(const ChildRange& range) {
  std::vector<FileId> ids;
  for (const EntryRef child : range) ids.push_back(child.id);
  return ids;
}

TEST(FileDb, StartsEmpty) {
  const FileDb db;
  EXPECT_THAT(db.roots, IsEmpty());
  ASSERT_NE(db.files.node(), nullptr);
  EXPECT_THAT(db.files.node()->data, IsEmpty());
  ASSERT_NE(db.children.node(), nullptr);
  EXPECT_THAT(db.children.node()->data, IsEmpty());
  EXPECT_FALSE(db.file_id_exists(0));
  EXPECT_EQ(db.try_get(0), nullptr);
}

TEST(FileDb, FullPathsJoinNamesFromTheRootDown) {
  struct Case {
    std::string root;
    std::string child_path;  // of root/a/b.txt
  };
  // full_path puts "/" after every name, the root's included, and never strips one. So the empty
  // root gives "/a/b.txt" and "/data/" gives "/data//a/b.txt".
  const std::vector<Case> cases = {
      {"/data", "/data/a/b.txt"},
      {"", "/a/b.txt"},              // the root "/" is stored as the empty name
      {"/data/", "/data//a/b.txt"},  // a root picked with two trailing separators
      {"data", "data/a/b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    FileDb db;
    db.add_root(0, c.root);
    db.add_file(2, 0, "a", true);
    db.add_file(3, 2, "b.txt", false);
    EXPECT_EQ(db.full_path(0), c.root);
    EXPECT_EQ(db.file_name(0), c.root);
    EXPECT_EQ(db.full_path(3), c.child_path);
    EXPECT_EQ(db.file_name(3), "b.txt");
  }
}

TEST(FileDb, EntriesKeepNamesParentsAndKinds) {
  // The names sit just under and over 24 bytes, and the first includes a three-byte character, so
  // the byte length and character count differ.
  const std::string name24 = "\xE4\xB8\xAD" + std::string(21, 'n');  // 24 bytes, 22 characters
  const std::string name25 = name24 + "x";
  FileDb db;
  EXPECT_EQ(db.add_root(0, "/r"), 0u);
  EXPECT_EQ(db.add_file(2, 0, name24, false), 2u);
  EXPECT_EQ(db.add_file(3, 0, name25, true), 3u);
  // An empty name is accepted; its full path is its parent's path plus "/", as checked below.
  EXPECT_EQ(db.add_file(4, 3, "", false), 4u);
  EXPECT_THAT(db.roots, ElementsAre(0u));

  const EntryRef root = db.root_entry();
  EXPECT_EQ(root.id, 0u);
  // A root has parent -1. It reports flags 2 and counts as a folder, while a plain file has flags
  // 0.
  EXPECT_EQ(root.entry.parent, -1);
  EXPECT_EQ(root.entry.flags, 2);
  EXPECT_TRUE(root.is_folder());

  EXPECT_EQ(db.get(2).name(), name24);
  EXPECT_EQ(db.get(2).entry.flags, 0);
  EXPECT_FALSE(db.get(2).is_folder());
  EXPECT_EQ(db.file_name(3), name25);
  EXPECT_EQ(db.full_path(4), "/r/" + name25 + "/");
  ASSERT_NE(db.try_get(3), nullptr);
  EXPECT_EQ(db.try_get(3)->parent, 0);
  EXPECT_TRUE(db.try_get(3)->is_folder());
  // Runs the database's own invariant check over everything added above.
  db.check();
}

TEST(FileDb, RootsAreListedInTheOrderAdded) {
  FileDb db;
  db.add_root(7, "/b");
  db.add_root(0, "/a");
  EXPECT_THAT(db.roots, ElementsAre(7u, 0u));
  // root_entry follows insertion order, not the lowest id: root 7 was added first.
  EXPECT_EQ(db.root_entry().id, 7u);
}

TEST(FileDb, ListsChildrenInAscendingIdWhateverTheOrderAdded) {
  // Enough links, mixed with another folder's, to spread over several tree nodes.
  FileDb db;
  db.add_root(0, "/r");
  db.add_file(1, 0, "other", true);
  std::vector<FileId> ids;
  for (FileId id = 2; id < 2500; ++id) ids.push_back(id);
  // A fixed seed keeps the shuffled insertion order the same on every run.
  std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
  std::vector<FileId> expected;
  for (const FileId id : ids) {
    // Multiples of 3 go under folder 1 and the rest under the root. For example, 2 goes to the
    // root and 3 goes to folder 1.
    const bool under_root = id % 3 != 0;
    db.add_file(id, under_root ? 0 : 1, std::to_string(id), false);
    if (under_root) expected.push_back(id);
  }
  // Folder 1 is itself a child of the root, so it leads the expected list once sorted.
  expected.insert(expected.begin(), 1);
  std::sort(expected.begin(), expected.end());

  EXPECT_EQ(db.root_entry().child_ids(), expected);
  EXPECT_EQ(ids_of(db.root_entry().children()), expected);
  for (const EntryRef child : db.get(1).children()) {
    EXPECT_EQ(child.id % 3, 0u);
    EXPECT_EQ(child.name(), std::to_string(child.id));
  }
  // A file, and a folder without contents, list nothing.
  db.add_file(2500, 0, "empty", true);
  EXPECT_THAT(db.get(2).child_ids(), IsEmpty());
  EXPECT_THAT(ids_of(db.get(2500).children()), IsEmpty());
  db.check();
}

TEST(FileDbDeathTest, BrokenInvariantsStopTheProcess) {
  const auto small_db = [] {
    auto db = std::make_unique<FileDb>();
    db->add_root(0, "/r");
    db->add_file(2, 0, "a", true);
    // add_file accepts a missing parent; only a later lookup through it (full_path(3)) fails.
    db->add_file(3, 9, "orphan", false);  // its parent 9 was never added
    return db;
  };
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"duplicate id", [&] { small_db()->add_file(2, 0, "b", false); }, "id already exists"},
      {"duplicate root", [&] { small_db()->add_root(0, "/s"); }, "id already exists"},
      {"get", [&] { small_db()->get(5); }, "no entry found for key"},
      {"file_name", [&] { small_db()->file_name(5); }, "no entry found for key"},
      {"full_path", [&] { small_db()->full_path(5); }, "no entry found for key"},
      {"full_path parent", [&] { small_db()->full_path(3); }, "no entry found for key"},
      {"children of a dangling link",
       [&] {
         auto db = small_db();
         // Inserts a link straight into the children index to an id that has no entry, so only
         // iterating the children can detect it.
         db->children.insert(ChildLink{2, 42}, false);
         for (const EntryRef child : db->get(2).children()) (void)child;
       },
       "no entry found for key"},
      {"root_entry without root", [] { FileDb().root_entry(); },
       "index out of bounds: the len is 0 but the index is 0"},
      {"check without entries", [] { FileDb().check(); },
       "assertion failed: !n\\.data\\.is_empty\\(\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected message is a regular expression, which is why the check message escapes its
    // dots and parentheses.
    EXPECT_DEATH(c.run(), c.message);
  }
}

}  // namespace
}  // namespace korvane
