#include "scanner/folder_prefetch.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

// Folders from a table of path to subfolder names. It keeps none open, so
// every folder is listed by its path.
class TableLister final : public DirectoryLister {
 public:
  int list(Kept, std::string_view where, bool, Listing& out, Kept& kept) override {
    out.clear();
    kept = NOT_KEPT;
    listed.emplace_back(where);
    for (const std::string& name : folders.at(std::string(where))) out.add(name, ItemKind::folder);
    return 0;
  }
  void release(Kept) override {}
  std::map<std::string, std::vector<std::string>> folders;
  std::vector<std::string> listed;  // in the order asked for
};

// The folder reached from `folder` through the subfolder indexes `path`.
PrefetchFolder& below(PrefetchFolder& folder, const std::vector<std::size_t>& path) {
  PrefetchFolder* at = &folder;
  for (const std::size_t index : path) at = at->subfolders.at(index).get();
  return *at;
}

// The walk asks for folders in pre-order, so the folder it needs is always
// the earliest waiting one. Asked for a folder while an earlier one waits,
// the prefetcher would leave a folder in its queue for a worker to list
// again; it stops instead, naming both.
TEST(FolderPrefetcherDeathTest, AFolderNeededWhileAnEarlierOneWaitsStopsTheProcess) {
  struct Case {
    std::vector<std::vector<std::size_t>> asked;  // after the root, by index path
    const char* message;                          // empty: each folder is listed once
  };
  const Case cases[] = {
      {{{0}, {0, 0}, {1}}, ""},
      {{{1}}, "internal error: the walk needs folder /r/b while folder /r/a waits before it"},
      {{{0}, {1}},
       "internal error: the walk needs folder /r/b while folder /r/a/c waits before it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TableLister lister;
    lister.folders = {{"/r", {"a", "b"}}, {"/r/a", {"c"}}, {"/r/a/c", {}}, {"/r/b", {}}};
    auto walk = [&] {
      PrefetchFolder root("/r");
      // No workers: the walk lists every folder it asks for itself.
      FolderPrefetcher prefetcher(lister, 0);
      prefetcher.listed(root);
      for (const std::vector<std::size_t>& path : c.asked) prefetcher.listed(below(root, path));
    };
    if (*c.message == '\0') {
      walk();
      EXPECT_EQ(lister.listed, (std::vector<std::string>{"/r", "/r/a", "/r/a/c", "/r/b"}));
    } else {
      EXPECT_DEATH(walk(), c.message);
    }
  }
}

}  // namespace
}  // namespace korvane
