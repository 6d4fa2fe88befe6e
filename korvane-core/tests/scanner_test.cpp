#include "scanner/scanner.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/log_records.hpp"
#include "support/stdout_to_file.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

using test_support::LogRecords;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records every event and also prints it, so that captured standard output
// shows events and progress lines in the order they happened.
class RecordingWindow final : public Window {
 public:
  explicit RecordingWindow(bool accepts = true) : accepts_(accepts) {}
  bool emit(std::string_view event, const nlohmann::json& payload) override {
    events.emplace_back(event, payload.dump());
    fmt::print(stdout, "<{} {}>\n", event, payload.dump());
    return accepts_;
  }
  std::vector<std::pair<std::string, std::string>> events;

 private:
  bool accepts_;
};

// A file system made of tables: a listing per path, or the errno that opening
// that path gives. It keeps every folder it is asked to keep, and counts those
// not yet released.
class FakeLister final : public DirectoryLister {
 public:
  struct Item {
    std::string name;
    ItemKind kind;
  };
  int list(Kept parent, std::string_view where, bool keep, Listing& out, Kept& kept) override {
    out.clear();
    kept = NOT_KEPT;
    if (before_list) before_list(where);
    const std::lock_guard lock(mutex_);
    std::string path(where);
    if (parent != NOT_KEPT) {
      path = kept_paths_.at(static_cast<std::size_t>(parent));
      append_to_path(path, where);
    }
    listed.push_back(path);
    int failure = 0;
    if (const auto error = errors.find(path); error != errors.end()) {
      failure = error->second;
    } else if (descriptors >= 0 && held >= descriptors) {
      // As many open folders as the process may have: the one to open is one more.
      failure = EMFILE;
    }
    const auto folder = folders.find(path);
    if (folder == folders.end() && failure == 0) return ENOENT;
    // The lister's contract leaves what `out` holds on an error open.
    if (folder != folders.end() && (failure == 0 || leaves_items_on_error)) {
      for (const Item& item : folder->second) out.add(item.name, item.kind);
    }
    if (failure != 0) return failure;
    if (keep) {
      kept = static_cast<Kept>(kept_paths_.size());
      kept_paths_.push_back(path);
      ++held;
    }
    return 0;
  }
  void release(Kept) override {
    const std::lock_guard lock(mutex_);
    --held;
  }
  std::map<std::string, std::vector<Item>> folders;
  std::map<std::string, int> errors;
  std::vector<std::string> listed;
  int held = 0;                        // kept and not released
  int descriptors = -1;                // when not negative, folders kept at most before EMFILE
  bool leaves_items_on_error = false;  // a failed listing still holds the folder's items
  std::function<void(std::string_view where)> before_list;  // first, on the listing thread

 private:
  std::mutex mutex_;
  std::vector<std::string> kept_paths_;
};

constexpr ItemKind FILE_ = ItemKind::file;
constexpr ItemKind FOLDER = ItemKind::folder;

// Every entry as "id path" in id order, the root first.
std::vector<std::string> dump(const FileDb& db, FileId last_id) {
  std::vector<std::string> lines;
  for (FileId id = 0; id <= last_id; ++id) {
    if (db.try_get(id) == nullptr) continue;
    lines.push_back(
        fmt::format("{} {}{}", id, db.full_path(id), db.get(id).is_folder() ? "/" : ""));
  }
  return lines;
}

TEST(Scanner, StartsAtIdOneAndCountsUp) {
  FileDb db;
  Scanner scanner(db);
  EXPECT_EQ(scanner.last_id, 1u);
  EXPECT_EQ(scanner.next_id(), 2u);
  EXPECT_EQ(scanner.next_id(), 3u);
  EXPECT_EQ(scanner.last_id, 3u);
  EXPECT_EQ(&scanner.db, &db);
}

TEST(Scanner, StoresTheRootWithoutOneTrailingSeparator) {
  struct Case {
    std::string picked, stored, listed, child_path;
  };
  const std::vector<Case> cases = {
      {"/data/", "/data", "/data", "/data/a"},
      {"/data", "/data", "/data", "/data/a"},
      {"/data//", "/data/", "/data/", "/data//a"},
      {"/", "", "/", "/a"},
      {"/d\xC3\xA9/", "/d\xC3\xA9", "/d\xC3\xA9", "/d\xC3\xA9/a"},
      {"/data\\", "/data\\", "/data\\", "/data\\/a"},  // a backslash is a name character here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    FakeLister lister;
    lister.folders[c.listed] = {{"a", FILE_}};
    FileDb db;
    Scanner scanner(db, lister);
    RecordingWindow window;
    scanner.scan(c.picked, window);
    EXPECT_THAT(lister.listed, ElementsAre(c.listed));
    EXPECT_EQ(db.file_name(0), c.stored);
    EXPECT_THAT(db.roots, ElementsAre(0u));
    EXPECT_EQ(db.full_path(2), c.child_path);
  }
}

TEST(Scanner, NumbersEntriesInPreOrderAndListsThemBackInListingOrder) {
  FakeLister lister;
  lister.folders["/r"] = {{"zeta", FOLDER}, {"b", FILE_}, {"empty", FOLDER}, {"a", FILE_}};
  lister.folders["/r/zeta"] = {{"y", FOLDER}, {"x", FILE_}};
  lister.folders["/r/zeta/y"] = {{"deep", FILE_}};
  lister.folders["/r/empty"] = {};
  FileDb db;
  Scanner scanner(db, lister);
  RecordingWindow window;
  testing::internal::CaptureStdout();
  scanner.scan("/r", window);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_THAT(dump(db, scanner.last_id),
              ElementsAre("0 /r/", "2 /r/zeta/", "3 /r/zeta/y/", "4 /r/zeta/y/deep", "5 /r/zeta/x",
                          "6 /r/b", "7 /r/empty/", "8 /r/a"));
  EXPECT_EQ(scanner.last_id, 8u);
  EXPECT_THAT(db.root_entry().child_ids(), ElementsAre(2u, 6u, 7u, 8u));
  EXPECT_THAT(db.get(7).child_ids(), IsEmpty());
  EXPECT_THAT(window.events, IsEmpty());
  EXPECT_EQ(lister.held, 0);
  db.check();
}

TEST(Scanner, AnUnlistableFolderStaysEmptyAndTheWalkGoesOn) {
  // The walk used to end at the first folder it could not open, silently
  // dropping every entry after it.
  FakeLister lister;
  lister.folders["/r"] = {{"a", FOLDER}, {"locked", FOLDER}, {"b", FILE_}};
  lister.folders["/r/a"] = {{"gone", FOLDER}, {"kept", FILE_}};
  lister.errors["/r/a/gone"] = ENOENT;
  lister.errors["/r/locked"] = EACCES;
  FileDb db;
  Scanner scanner(db, lister);
  RecordingWindow window;
  LogRecords log;
  scanner.scan("/r", window);
  EXPECT_THAT(dump(db, scanner.last_id), ElementsAre("0 /r/", "2 /r/a/", "3 /r/a/gone/",
                                                     "4 /r/a/kept", "5 /r/locked/", "6 /r/b"));
  EXPECT_EQ(lister.held, 0);
  // Each is named in the log with why, in the walk's order.
  EXPECT_EQ(log.text(),
            "[warning] left out the contents of folder /r/a/gone: No such file or directory\n"
            "[warning] left out the contents of folder /r/locked: Permission denied\n");

  FileDb nothing;
  EXPECT_EQ(Scanner(nothing, lister).scan_dir("/r/locked", 0, window), EACCES);
  EXPECT_EQ(nothing.try_get(0), nullptr);

  FileDb scanned;
  Scanner unlistable(scanned, lister);
  unlistable.scan("/r/locked/", window);
  EXPECT_THAT(dump(scanned, 10), ElementsAre("0 /r/locked/"));
  EXPECT_THAT(log.text(),
              ::testing::EndsWith("[warning] left out the contents of folder /r/locked: Permission "
                                  "denied\n"
                                  "[warning] left out the contents of folder /r/locked: Permission "
                                  "denied\n"));
}

// A name may hold a line feed, which would end the record early and start
// what reads as another; and it may not be UTF-8.
TEST(Scanner, NamesAnUnlistableFolderOnOneLineWhateverItsName) {
  FakeLister lister;
  lister.folders["/r"] = {{"two\nlines", FOLDER}, {"bad\xFF\x7F", FOLDER}};
  lister.errors["/r/two\nlines"] = EACCES;
  lister.errors["/r/bad\xFF\x7F"] = ENOTDIR;
  FileDb db;
  Scanner scanner(db, lister);
  RecordingWindow window;
  LogRecords log;
  scanner.scan("/r", window);
  EXPECT_EQ(log.text(),
            "[warning] left out the contents of folder /r/two\\x0alines: Permission denied\n"
            "[warning] left out the contents of folder /r/bad\uFFFD\\x7f: Not a directory\n");
}

// A tree of thousands of locked folders must not flood the log: the first
// ones are named, the rest counted in one line at the end of the scan.
TEST(Scanner, NamesTheFirstUnlistableFoldersAndCountsTheRest) {
  struct Case {
    int unlistable;
    std::string last_line;
  };
  const std::string named_last =
      "[warning] left out the contents of folder /r/e/099: Input/output "
      "error\n";
  const std::vector<Case> cases = {
      {100, named_last},
      {101, "[warning] left out the contents of 1 more folder that could not be listed\n"},
      {250, "[warning] left out the contents of 150 more folders that could not be listed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unlistable);
    FakeLister lister;
    // They lie in two folders, the walk ending with readable ones.
    for (int i = 0; i < c.unlistable; ++i) {
      const std::string name = fmt::format("{:03}", i);
      const std::string in = i < 40 ? "/r/d" : "/r/e";
      lister.folders[in].push_back({name, FOLDER});
      lister.errors[in + "/" + name] = i < 40 ? EACCES : EIO;
    }
    lister.folders["/r"] = {{"d", FOLDER}, {"e", FOLDER}, {"z", FOLDER}, {"f", FILE_}};
    lister.folders["/r/z"] = {{"inner", FILE_}};
    FileDb db;
    Scanner scanner(db, lister);
    scanner.workers = 4;
    RecordingWindow window;
    LogRecords log;
    scanner.scan("/r", window);
    EXPECT_EQ(scanner.last_id, static_cast<FileId>(c.unlistable + 6));
    const std::string text = log.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::min(c.unlistable, 101));
    EXPECT_TRUE(text.starts_with(
        "[warning] left out the contents of folder /r/d/000: Permission denied\n"
        "[warning] left out the contents of folder /r/d/001: Permission denied\n"));
    EXPECT_THAT(text, ::testing::EndsWith(c.last_line));
    if (c.unlistable > 100) {
      EXPECT_THAT(text, ::testing::HasSubstr(named_last + c.last_line));
    }
  }
}

TEST(Scanner, SkipsFailedItemsAndStoresInvalidNamesAsUtf8) {
  FakeLister lister;
  lister.folders["/r"] = {
      {"unreadable", ItemKind::failed}, {"bad\xFF\xFEname", FOLDER}, {"ok", FILE_}};
  // The folder is listed under its real bytes, not its stored name.
  lister.folders["/r/bad\xFF\xFEname"] = {{"\xC3(", FILE_}};
  FileDb db;
  Scanner scanner(db, lister);
  RecordingWindow window;
  scanner.scan("/r", window);
  EXPECT_THAT(dump(db, scanner.last_id),
              ElementsAre("0 /r/", "2 /r/bad\uFFFD\uFFFDname/", "3 /r/bad\uFFFD\uFFFDname/\uFFFD(",
                          "4 /r/ok"));
}

// Fills `lister` with `count` folders, "/r" and below it 1, 2, 3, ..., each
// holding a file and the folders 3i+1 to 3i+3, so that many wait to be
// listed at once.
void make_tree(FakeLister& lister, int count) {
  std::function<void(int, const std::string&)> add = [&](int i, const std::string& path) {
    std::vector<FakeLister::Item>& items = lister.folders[path];
    items.push_back({"f", FILE_});
    for (int child = 3 * i + 1; child <= 3 * i + 3 && child < count; ++child) {
      items.push_back({std::to_string(child), FOLDER});
      add(child, path + "/" + std::to_string(child));
    }
  };
  add(0, "/r");
}

// The database a scan of "/r" builds, as text.
std::string scanned(FakeLister& lister, unsigned workers) {
  FileDb db;
  Scanner scanner(db, lister);
  scanner.workers = workers;
  RecordingWindow window;
  scanner.scan("/r", window);
  db.check();
  std::string text;
  for (const std::string& line : dump(db, scanner.last_id)) text += line + "\n";
  return text;
}

TEST(Scanner, WhatAWorkerThrowsReachesTheScanAndTheWorkersStop) {
  for (const unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    FakeLister lister;
    make_tree(lister, 200);
    const std::thread::id walk = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable thrown;
    bool worker_threw = false;
    // Every worker runs out of memory. The walk lists the folders it reaches
    // first itself only once a worker has failed, so that it meets the
    // worker's failure, not one of its own.
    lister.before_list = [&](std::string_view where) {
      std::unique_lock lock(mutex);
      if (std::this_thread::get_id() != walk) {
        worker_threw = true;
        thrown.notify_all();
        throw std::bad_alloc();
      }
      if (where != "/r")
        thrown.wait_for(lock, std::chrono::seconds(10), [&] { return worker_threw; });
    };
    FileDb db;
    Scanner scanner(db, lister);
    scanner.workers = workers;
    RecordingWindow window;
    EXPECT_THROW(scanner.scan("/r", window), std::bad_alloc);
    EXPECT_TRUE(worker_threw);
    // Every folder held open for its subfolders is closed again.
    EXPECT_EQ(lister.held, 0);
  }
}

TEST(Scanner, DescriptorsRunningShortLoseNoFolder) {
  FakeLister unlimited;
  make_tree(unlimited, 300);
  const std::string whole = scanned(unlimited, 0);
  // One folder held open leaves no descriptor to open the next with. A
  // listing tried again used to add its subfolders to those of the failed
  // attempt, when that left items behind, and the walk went astray.
  for (const bool leaves_items : {false, true}) {
    for (const unsigned workers : {0u, 1u, 8u}) {
      SCOPED_TRACE(::testing::Message() << workers << " workers, items left: " << leaves_items);
      for (int run = 0; run < 5; ++run) {
        FakeLister lister;
        make_tree(lister, 300);
        lister.descriptors = 1;
        lister.leaves_items_on_error = leaves_items;
        ASSERT_EQ(scanned(lister, workers), whole);
        EXPECT_EQ(lister.held, 0);
      }
    }
  }
}

TEST(Scanner, AFolderThatCannotBeOpenedAloneIsLeftOutWithAWarning) {
  FakeLister lister;
  make_tree(lister, 40);
  lister.errors["/r/1/4"] = EMFILE;
  lister.errors["/r/3"] = ENFILE;
  std::string text, log;
  {
    LogRecords records;
    text = scanned(lister, 4);
    log = records.text();
  }

  // The two folders stay, without their contents; nothing else is missing.
  FakeLister expected;
  make_tree(expected, 40);
  expected.folders["/r/1/4"].clear();
  expected.folders["/r/3"].clear();
  EXPECT_EQ(text, scanned(expected, 0));
  EXPECT_EQ(log,
            "[warning] left out the contents of folder /r/1/4: Too many open files, with no "
            "other folder open\n"
            "[warning] left out the contents of folder /r/3: Too many open files in system, "
            "with no other folder open\n");
  EXPECT_EQ(lister.held, 0);
}

// --- Real folders -----------------------------------------------------------

// A fresh folder under the temporary directory, removed with everything in it
// at the end, however deep.
class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "korvane-scan-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~TempDir() {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) remove_contents(fd);
    ::rmdir(path.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  void make_file(const std::string& relative) const {
    const int fd = ::open((path + "/" + relative).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << relative;
    ::close(fd);
  }
  void make_folder(const std::string& relative) const {
    ASSERT_EQ(::mkdir((path + "/" + relative).c_str(), 0755), 0) << relative;
  }
  void make_link(const std::string& target, const std::string& relative) const {
    ASSERT_EQ(::symlink(target.c_str(), (path + "/" + relative).c_str()), 0) << relative;
  }

  std::string path;

 private:
  // Closes `fd` after removing everything in it; one descriptor per level.
  static void remove_contents(int fd) {
    DIR* dir = ::fdopendir(fd);
    std::vector<std::pair<std::string, bool>> items;
    while (const dirent* item = ::readdir(dir)) {
      const std::string name = item->d_name;
      if (name != "." && name != "..") items.emplace_back(name, item->d_type == DT_DIR);
    }
    for (const auto& [name, is_folder] : items) {
      if (is_folder) {
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        if (child >= 0) remove_contents(child);
      }
      ::unlinkat(fd, name.c_str(), is_folder ? AT_REMOVEDIR : 0);
    }
    ::closedir(dir);
  }
};

std::vector<std::string> listing_names(const std::string& path) {
  Listing listing;
  DirectoryLister::Kept kept = DirectoryLister::NOT_KEPT;
  EXPECT_EQ(PosixLister().list(DirectoryLister::NOT_KEPT, path, false, listing, kept), 0);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < listing.size(); ++i) names.emplace_back(listing.name(i));
  return names;
}

TEST(ScannerOnDisk, IndexesEverythingAndEntersOnlyRealFolders) {
  TempDir dir;
  dir.make_folder("sub");
  dir.make_file("sub/inner.txt");
  dir.make_folder("empty");
  dir.make_file(".hidden");
  dir.make_link("sub", "link-to-sub");
  dir.make_link("loop", "loop");  // points at itself
  dir.make_link("..", "up");
  dir.make_folder("bad\xFF");
  dir.make_file("bad\xFF/x");
  ASSERT_EQ(::mkfifo((dir.path + "/fifo").c_str(), 0644), 0);

  FileDb db;
  Scanner scanner(db);
  RecordingWindow window;
  scanner.scan(dir.path + "/", window);

  EXPECT_EQ(db.file_name(0), dir.path);
  std::map<std::string, bool> found;  // path below the root -> is a folder
  for (FileId id = 2; id <= scanner.last_id; ++id) {
    found[db.full_path(id).substr(dir.path.size() + 1)] = db.get(id).is_folder();
  }
  const std::map<std::string, bool> expected = {
      {"sub", true},          {"sub/inner.txt", false}, {"empty", true}, {".hidden", false},
      {"link-to-sub", false}, {"loop", false},          {"up", false},   {"bad\uFFFD", true},
      {"bad\uFFFD/x", false}, {"fifo", false},
  };
  EXPECT_EQ(found, expected);
  EXPECT_EQ(scanner.last_id, 11u);  // no gaps

  // The children come back in the file system's own order, unsorted.
  std::vector<std::string> names;
  for (const EntryRef child : db.root_entry().children()) names.emplace_back(child.name());
  std::vector<std::string> listed = listing_names(dir.path);
  for (std::string& name : listed) name = sanitize_utf8(name);
  EXPECT_EQ(names, listed);
  db.check();
}

// A folder the user may not read is named in the log with the system's
// reason. Root reads every folder, so as root the scan runs in a child
// process that first becomes the unprivileged user "nobody".
TEST(ScannerOnDisk, AFolderThatMayNotBeReadIsNamedInTheLog) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  dir.make_folder("open");
  dir.make_file("open/a.txt");
  dir.make_folder("locked");
  dir.make_file("locked/secret.txt");
  ASSERT_EQ(::chmod((dir.path + "/locked").c_str(), 0), 0);

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    constexpr uid_t NOBODY = 65534;
    if (::getuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) ::_exit(2);
    std::string report;
    {
      LogRecords log;
      FileDb db;
      Scanner scanner(db);
      RecordingWindow window;
      scanner.scan(dir.path, window);
      report = log.text();
      for (FileId id = 2; id <= scanner.last_id; ++id) {
        report += db.full_path(id).substr(dir.path.size()) + "\n";
      }
    }
    const bool written =
        ::write(pipe_fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod((dir.path + "/locked").c_str(), 0755);  // so that it can be removed
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const std::string warning =
      "[warning] left out the contents of folder " + dir.path + "/locked: Permission denied\n";
  EXPECT_TRUE(report.starts_with(warning)) << report;
  // The locked folder stays, without its contents; the rest is indexed.
  std::vector<std::string> paths;
  std::istringstream lines(report.substr(warning.size()));
  for (std::string line; std::getline(lines, line);) paths.push_back(line);
  std::sort(paths.begin(), paths.end());
  EXPECT_THAT(paths, ElementsAre("/locked", "/open", "/open/a.txt"));
}

TEST(ScannerOnDisk, ARootHoldingNulNamesNoFolder) {
  // Cut at the NUL, the path would name a real folder, and every child's
  // path would open that folder again: the walk would never end.
  TempDir dir;
  dir.make_folder("sub");
  dir.make_file("sub/x");
  for (const std::string& root :
       {dir.path + std::string("\0x", 2), dir.path + std::string("/\0", 2),
        dir.path + std::string("/sub\0/", 6)}) {
    SCOPED_TRACE(root.size());
    FileDb db;
    Scanner scanner(db);
    RecordingWindow window;
    scanner.scan(root, window);
    EXPECT_EQ(scanner.last_id, 1u);
    EXPECT_THAT(db.root_entry().child_ids(), IsEmpty());
    EXPECT_TRUE(db.get(0).is_folder());
  }
  Listing listing;
  DirectoryLister::Kept kept = DirectoryLister::NOT_KEPT;
  EXPECT_NE(PosixLister().list(DirectoryLister::NOT_KEPT, dir.path + std::string("\0", 1), true,
                               listing, kept),
            0);
  EXPECT_EQ(listing.size(), 0u);
}

TEST(ScannerOnDisk, ReportsProgressEvery2000Entries) {
  struct Case {
    int entries;
    std::string output;
  };
  const std::string report2000 =
      "<loading-message {\"message\":\"Indexing 2000 files...\"}>\nAdding files: 2000\n";
  const std::string report4000 =
      "<loading-message {\"message\":\"Indexing 4000 files...\"}>\nAdding files: 4000\n";
  const std::vector<Case> cases = {
      {1998, ""},
      {1999, report2000},
      {4000, report2000 + report4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    // Files spread over a few folders, so reports come from inside the walk.
    TempDir dir;
    for (int i = 0; i < c.entries;) {
      const std::string folder = fmt::format("f{}", i);
      dir.make_folder(folder);
      ++i;
      for (int j = 0; j < 499 && i < c.entries; ++j, ++i)
        dir.make_file(fmt::format("{}/{}", folder, j));
    }
    FileDb db;
    Scanner scanner(db);
    RecordingWindow window;
    testing::internal::CaptureStdout();
    scanner.scan(dir.path, window);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    EXPECT_EQ(scanner.last_id, static_cast<FileId>(c.entries + 1));
  }
}

TEST(ScannerOnDisk, AFailedEventStillPrintsTheLineAndTheWalkGoesOn) {
  TempDir dir;
  for (int i = 0; i < 2500; ++i) dir.make_file(std::to_string(i));
  FileDb db;
  Scanner scanner(db);
  RecordingWindow refusing(false);
  testing::internal::CaptureStdout();
  scanner.scan(dir.path, refusing);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "<loading-message {\"message\":\"Indexing 2000 files...\"}>\nAdding files: 2000\n");
  EXPECT_EQ(scanner.last_id, 2501u);
}

TEST(ScannerOnDisk, TheProgressLineIsOutAtOnceWithStdoutOnAFile) {
  TempDir dir;
  for (int i = 0; i < 1999; ++i) dir.make_file(std::to_string(i));
  FileDb db;
  Scanner scanner(db);
  RecordingWindow window;
  test_support::StdoutToFile out;
  scanner.scan(dir.path, window);
  EXPECT_EQ(out.written(),
            "<loading-message {\"message\":\"Indexing 2000 files...\"}>\nAdding files: 2000\n");
}

TEST(ScannerOnDisk, WalksATreeDeeperThanTheDescriptorLimitAndPathMax) {
  // 1,500 levels: more than the default limit of 1,024 open descriptors, and
  // a full path of about 13,500 bytes, over three times PATH_MAX.
  constexpr int DEPTH = 1500;
  const std::string level = "level-ab";
  TempDir dir;
  int fd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < DEPTH; ++i) {
    ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
    const int file = ::openat(fd, "f", O_CREAT | O_WRONLY, 0644);
    ::close(file);
    const int child = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = child;
    ASSERT_GE(fd, 0);
  }
  ::close(fd);

  // Whatever limit the machine sets, allow far fewer descriptors than levels.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit few = saved;
  few.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  FileDb db;
  Scanner scanner(db);
  RecordingWindow window;
  testing::internal::CaptureStdout();
  scanner.scan(dir.path, window);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(out,
            "<loading-message {\"message\":\"Indexing 2000 files...\"}>\nAdding files: 2000\n");
  EXPECT_EQ(scanner.last_id, static_cast<FileId>(2 * DEPTH + 1));

  // Follow the folder chain down and check the deepest full path.
  FileId folder = 0;
  std::string expected = dir.path;
  for (int i = 0; i < DEPTH; ++i) {
    FileId next = 0;
    for (const EntryRef child : db.get(folder).children()) {
      if (child.is_folder()) next = child.id;
    }
    ASSERT_NE(next, 0u) << "level " << i;
    EXPECT_EQ(db.get(folder).child_ids().size(), 2u);
    folder = next;
    expected += "/" + level;
  }
  EXPECT_EQ(db.full_path(folder), expected);
  EXPECT_THAT(db.get(folder).child_ids(), IsEmpty());
}

// The whole database as text: every entry with its parent, flags and name,
// then every folder's children in order.
std::string whole(const FileDb& db, FileId last_id) {
  std::string text;
  for (FileId id = 0; id <= last_id; ++id) {
    const FileEntry* entry = db.try_get(id);
    if (entry == nullptr) continue;
    text += fmt::format("{} {} {} {}\n", id, entry->parent, entry->flags, entry->name.view());
    if (!entry->is_folder()) continue;
    text += " >";
    for (const FileId child : db.get(id).child_ids()) text += fmt::format(" {}", child);
    text += "\n";
  }
  return text;
}

// The entries that whole() lists.
std::size_t scanner_entries(const std::string& whole_text) {
  std::size_t entries = 0;
  for (std::size_t at = 0; at < whole_text.size(); at = whole_text.find('\n', at) + 1) {
    entries += whole_text[at] != ' ' ? 1 : 0;
  }
  return entries;
}

TEST(ScannerOnDisk, ManyWorkersBuildTheDatabaseOfOne) {
  // Wide folders, a spine 60 levels deep with a folder beside it at every
  // level (so more folders wait to be entered than may be held open, and
  // some are opened by their paths), links and a name that is not UTF-8.
  TempDir dir;
  for (int i = 0; i < 40; ++i) {
    const std::string wide = fmt::format("w{}", i);
    dir.make_folder(wide);
    for (int j = 0; j < 100; ++j) dir.make_file(fmt::format("{}/{}", wide, j));
    if (i % 3 == 0) {
      dir.make_folder(wide + "/sub");
      dir.make_file(wide + "/sub/x");
    }
  }
  std::string spine = "spine";
  dir.make_folder(spine);
  for (int level = 0; level < 60; ++level) {
    dir.make_folder(spine + "/side");
    dir.make_file(spine + "/side/f");
    dir.make_file(spine + "/f");
    spine += "/s";
    dir.make_folder(spine);
  }
  dir.make_link("w1", "link");
  dir.make_folder("bad\xFF");
  dir.make_file("bad\xFF/x");

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit few = saved;
  few.rlim_cur = 64;  // 16 held folders at most
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  auto scan = [&](unsigned workers) {
    FileDb db;
    Scanner scanner(db);
    scanner.workers = workers;
    RecordingWindow window;
    testing::internal::CaptureStdout();
    scanner.scan(dir.path, window);
    const std::string printed = testing::internal::GetCapturedStdout();
    db.check();
    EXPECT_EQ(scanner.last_id, 4313u);  // 4,312 entries below the root
    return printed + whole(db, scanner.last_id);
  };
  const std::string alone = scan(0);
  std::vector<std::string> parallel;
  for (int run = 0; run < 20; ++run) parallel.push_back(scan(run % 2 == 0 ? 8 : 3));
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

  EXPECT_NE(alone.find("Adding files: 4000\n"), std::string::npos);
  for (const std::string& text : parallel) ASSERT_EQ(text, alone);
}

// The lowest descriptor not open: a limit of it lets the process open none.
rlim_t first_free_descriptor() {
  const int fd = ::dup(0);
  ::close(fd);
  return static_cast<rlim_t>(fd);
}

TEST(ScannerOnDisk, UnderADescriptorLimitEveryFolderIsIndexed) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour checker opens a pipe to test an object's memory
  // before it reads its vtable; with the descriptors used up it cannot, and
  // reports a bad vptr that is not there (in std::thread, in fmt's buffer).
  // The plain build runs this test.
  GTEST_SKIP() << "needs descriptors to run out, which the sanitizers cannot take";
#endif
  TempDir dir;
  for (int i = 0; i < 30; ++i) {
    const std::string wide = fmt::format("w{}", i);
    dir.make_folder(wide);
    for (int j = 0; j < 5; ++j) {
      dir.make_folder(fmt::format("{}/{}", wide, j));
      dir.make_file(fmt::format("{}/{}/f", wide, j));
    }
  }
  auto scan = [&](unsigned workers) {
    FileDb db;
    Scanner scanner(db);
    scanner.workers = workers;
    RecordingWindow window;
    scanner.scan(dir.path, window);
    db.check();
    return whole(db, scanner.last_id);
  };
  const std::string alone = scan(0);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Three descriptors to spare for eight workers and the folders they hold.
  rlimit few = saved;
  few.rlim_cur = first_free_descriptor() + 3;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  std::vector<std::string> limited;
  for (int run = 0; run < 10; ++run) limited.push_back(scan(8));
  // None to spare: the root cannot be opened even alone.
  std::string root_alone, log;
  {
    LogRecords records;
    few.rlim_cur = first_free_descriptor();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    root_alone = scan(8);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    log = records.text();
  }

  EXPECT_EQ(scanner_entries(alone), 1u + 30 * 11);
  for (const std::string& text : limited) ASSERT_EQ(text, alone);
  EXPECT_EQ(scanner_entries(root_alone), 1u);
  EXPECT_EQ(log, "[warning] left out the contents of folder " + dir.path +
                     ": Too many open files, with no other folder open\n");
}

TEST(MessagePayload, IsAnObjectWithOneMessage) {
  EXPECT_EQ(nlohmann::json(MessagePayload{"Indexing 2000 files..."}).dump(),
            R"({"message":"Indexing 2000 files..."})");
}

}  // namespace
}  // namespace korvane
