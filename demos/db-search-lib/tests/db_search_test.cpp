#include "db_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "bench/path_list.hpp"
#include "fuzzy/fold.hpp"
#include "id_order_walk.hpp"
#include "plain_walk.hpp"
#include "scanner/scanner.hpp"
#include "support/stdout_to_file.hpp"
#include "text/utf8.hpp"
#include "window/window.hpp"

namespace korvane {
namespace {

using ::testing::UnorderedElementsAreArray;

// A database built from a path list below the root `root`, with its summaries.
struct TestDb {
  FileDb db;
  SubtreeSummaries summaries;
  TestDb(std::string_view root, std::string_view paths) {
    bench::add_path_list(db, root, paths);
    summaries = SubtreeSummaries(db);
  }
};

struct Hit {
  std::string path;
  std::vector<std::uint64_t> positions;
  friend bool operator==(const Hit&, const Hit&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Hit& hit) {
    out << hit.path << " {";
    for (const std::uint64_t p : hit.positions) out << ' ' << p;
    return out << " }";
  }
};

std::vector<std::uint64_t> positions_of(const PositionBitmap& bitmap) {
  const auto range = bitmap.iter();
  return {range.begin(), range.end()};
}

std::vector<Hit> hits_of(const FileDb& db, const std::vector<FuzzyFileResult>& results) {
  std::vector<Hit> hits;
  for (const FuzzyFileResult& result : results) {
    hits.push_back({db.full_path(result.file_id), positions_of(result.position)});
  }
  return hits;
}

// What one search gives, with the line it printed.
struct SearchRun {
  SearchOutcome outcome;
  std::string printed;
};

SearchRun search(const FileDb& db, const SubtreeSummaries& summaries, std::string_view query,
                 bool parallel) {
  testing::internal::CaptureStdout();
  SearchRun run{search_file_db_counted(db, summaries, query, parallel), {}};
  run.printed = testing::internal::GetCapturedStdout();
  return run;
}

constexpr std::string_view HIT_TREE =
    "abc/\n"
    "abc/xyz\n"
    "abc/c\n"
    "abc/sub/abc.txt\n"
    "qqq/www/abc\n"
    "xa/bcz\n"
    "\xC3\xA9/abc\n";  // é: one character, two bytes

// Files and folders are hits alike; a hit folder's children are still
// visited, but a child needs a character of its own for the last query
// character (abc/xyz is no hit); the query may spread over several names;
// folders that match nothing are entered; positions count the characters of
// the "/"-joined full path, not its bytes.
TEST(SearchFileDb, FindsFilesAndFoldersAlongTheirPaths) {
  const TestDb t("r", HIT_TREE);
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "sequential");
    const SearchRun run = search(t.db, t.summaries, "abc", parallel);
    EXPECT_THAT(hits_of(t.db, run.outcome.results), UnorderedElementsAreArray<Hit>({
                                                        {"r/abc", {2, 3, 4}},
                                                        {"r/abc/c", {2, 3, 6}},
                                                        {"r/abc/sub/abc.txt", {10, 11, 12}},
                                                        {"r/qqq/www/abc", {10, 11, 12}},
                                                        {"r/xa/bcz", {3, 5, 6}},
                                                        {"r/\xC3\xA9/abc", {4, 5, 6}},
                                                    }));
    EXPECT_EQ(run.printed, "Total trying to insert: 6\n");
  }
}

TEST(SearchFileDb, TheRootIsAHitAndTheFirstNameOfEveryPath) {
  const TestDb t("ab", "x/b\n");
  const SearchRun run = search(t.db, t.summaries, "abb", false);
  EXPECT_THAT(hits_of(t.db, run.outcome.results), UnorderedElementsAreArray<Hit>({
                                                      {"ab/x/b", {0, 1, 5}},
                                                  }));
  EXPECT_EQ(run.outcome.results.size(), 1u);
  const SearchRun root = search(t.db, t.summaries, "ab", false);
  ASSERT_FALSE(root.outcome.results.empty());
  EXPECT_EQ(root.outcome.results.front().file_id, 0u);
  EXPECT_EQ(positions_of(root.outcome.results.front().position),
            (std::vector<std::uint64_t>{0, 1}));
}

TEST(SearchFileDb, NoMatchGivesNothingAndPrintsZero) {
  const TestDb t("r", HIT_TREE);
  for (const bool parallel : {false, true}) {
    const SearchRun run = search(t.db, t.summaries, "zzqq", parallel);
    EXPECT_TRUE(run.outcome.results.empty());
    EXPECT_EQ(run.outcome.total_trying_to_insert, 0u);
    EXPECT_EQ(run.printed, "Total trying to insert: 0\n");
  }
}

TEST(SearchFileDb, TheCountLineIsOutAtOnceWithStdoutOnAFile) {
  const TestDb t("r", HIT_TREE);
  test_support::StdoutToFile out;
  (void)search_file_db(t.db, t.summaries, "zzqq", true);
  EXPECT_EQ(out.written(), "Total trying to insert: 0\n");
}

// A path's names and separator steps bound the query it can match: each
// character consumes one query character, a Han one at most the letters of
// its longest reading. 壮 reads zhuang, so r/d/壮壮 can take 16 characters and
// a query of exactly that many still matches it; one more matches nowhere,
// however long, and is answered like any query that finds nothing.
TEST(SearchFileDb, AQueryLongerThanEveryPathFindsNothing) {
  const TestDb t("r", "x\nd/\xE5\xA3\xAE\xE5\xA3\xAE\nabc\n");
  EXPECT_TRUE(some_path_can_consume(t.db, 16));
  EXPECT_FALSE(some_path_can_consume(t.db, 17));
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "sequential");
    const SearchRun exact = search(t.db, t.summaries, "r/d/zhuangzhuang", parallel);
    EXPECT_THAT(
        hits_of(t.db, exact.outcome.results),
        UnorderedElementsAreArray<Hit>({{"r/d/\xE5\xA3\xAE\xE5\xA3\xAE", {0, 1, 2, 3, 4, 5}}}));
    for (const std::string& query : {std::string("r/d/zhuangzhuangz"), std::string(100'000, 'a')}) {
      const SearchRun run = search(t.db, t.summaries, query, parallel);
      EXPECT_TRUE(run.outcome.results.empty());
      EXPECT_EQ(run.printed, "Total trying to insert: 0\n");
    }
  }
}

// Offered in pre-order with equal scores, the first 50 hits fill the heap and
// every later one is refused without being counted.
TEST(SearchFileDb, SequentialTiesKeepTheFirstHitsById) {
  std::string paths;
  for (int i = 0; i < 70; ++i) paths += "f" + std::to_string(100 + i) + "\n";
  const TestDb t("r", paths);
  const SearchRun run = search(t.db, t.summaries, "f", false);
  ASSERT_EQ(run.outcome.results.size(), MAX_RESULTS);
  std::vector<std::string> kept, first;
  for (const FuzzyFileResult& result : run.outcome.results) {
    EXPECT_EQ(result.score, run.outcome.results.front().score);
    kept.push_back(t.db.full_path(result.file_id));
  }
  for (std::size_t i = 0; i < MAX_RESULTS; ++i) first.push_back("r/f" + std::to_string(100 + i));
  EXPECT_THAT(kept, UnorderedElementsAreArray(first));
  EXPECT_EQ(run.outcome.total_trying_to_insert, MAX_RESULTS);
  EXPECT_EQ(run.printed, "Total trying to insert: 50\n");
}

// A tree of a few thousand entries with many ties and Han names: enough hits
// to fill the heap, so admission and ties at the boundary matter.
std::string generated_tree() {
  const std::vector<std::string> words = {"lib",
                                          "py",
                                          "abc",
                                          "src",
                                          "test",
                                          "data",
                                          "x",
                                          "Main",
                                          "a_b",
                                          "\xE6\x95\xB0\xE6\x8D\xAE",   // 数据
                                          "\xE5\x8C\x97\xE4\xBA\xAC"};  // 北京
  const std::vector<std::string> extensions = {"", ".py", ".txt", ".c"};
  std::mt19937 random(42);
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::string paths;
  std::vector<std::string> folders = {""};
  for (int i = 0; i < 3000; ++i) {
    const std::string parent = pick(folders);
    std::string name = pick(words) + pick(words) + std::to_string(i % 7);
    if (i % 5 == 0) {
      folders.push_back(parent + name + "/");
      paths += folders.back() + "\n";
    } else {
      paths += parent + name + pick(extensions) + "\n";
    }
  }
  return paths;
}

// generated_tree() sorted by path, so numbered in pre-order.
std::string generated_tree_sorted() {
  std::vector<std::string> lines;
  std::istringstream generated(generated_tree());
  for (std::string line; std::getline(generated, line);) lines.push_back(line + "\n");
  std::ranges::sort(lines);
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  return sorted;
}

const std::vector<std::string_view> QUERIES = {"abc",     "lbpy",         "a",      "test.py", "sj",
                                               "beijing", "\xE6\x95\xB0", "src/lib"};

// Sequential visiting gives the same list, order and count on every run.
TEST(SearchFileDb, SequentialSearchIsDeterministic) {
  const TestDb t("root", generated_tree());
  for (const std::string_view query : QUERIES) {
    SCOPED_TRACE(query);
    const SearchRun first = search(t.db, t.summaries, query, false);
    for (int i = 0; i < 2; ++i) {
      const SearchRun again = search(t.db, t.summaries, query, false);
      ASSERT_EQ(again.outcome.results.size(), first.outcome.results.size());
      for (std::size_t k = 0; k < first.outcome.results.size(); ++k) {
        EXPECT_EQ(again.outcome.results[k].file_id, first.outcome.results[k].file_id);
        EXPECT_EQ(again.outcome.results[k].score, first.outcome.results[k].score);
        EXPECT_EQ(again.outcome.results[k].position, first.outcome.results[k].position);
      }
      EXPECT_EQ(again.printed, first.printed);
    }
  }
}

// Exactly the same hits in the same order, scores and positions; the count
// left aside.
void expect_same_results(const std::vector<FuzzyFileResult>& got,
                         const std::vector<FuzzyFileResult>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].file_id, want[k].file_id) << "at " << k;
    EXPECT_EQ(got[k].score, want[k].score) << "at " << k;
    EXPECT_EQ(got[k].position, want[k].position) << "at " << k;
  }
}

// Parallel visiting keeps exactly the hits of sequential visiting, in the
// same order, on every run, also where more than 50 hits tie at the lowest
// score kept: the lowest ids of the tie, which the walk in id order meets
// first. Repeated on the pool, this is also the test that runs the search's
// threads under the sanitizers.
TEST(SearchFileDb, ParallelSearchKeepsTheSequentialHitsEveryRun) {
  // 3,000 files of one score, one in each of 3,000 folders among 99 other
  // files, so that every stretch of nodes the pool walks holds a few; listed
  // in pre-order, and folder by folder in turn.
  auto tied_entry = [](int folder, int file) {
    return "p" + std::to_string(10000 + folder) + (file == 37 ? "/tie" : "/x") +
           std::to_string(1000 + file) + "\n";
  };
  std::string tied, tied_in_turn;
  for (int f = 0; f < 3000; ++f) {
    for (int i = 0; i < 100; ++i) tied += tied_entry(f, i);
  }
  for (int i = 0; i < 100; ++i) {
    for (int f = 0; f < 3000; ++f) tied_in_turn += tied_entry(f, i);
  }
  // Like a source tree: a README in every project and in many folders below,
  // among ordinary files, ties at several scores.
  std::string projects;
  for (int p = 0; p < 400; ++p) {
    const std::string project = "src/proj" + std::to_string(p) + "/";
    projects += project + "README.md\n" + project + "docs/README\n" + project + "docs/guide.md\n";
    for (int m = 0; m < 8; ++m) {
      const std::string module = project + "mod" + std::to_string(m) + "/";
      projects += module + "README.rst\n" + module + "main.c\n" + module + "util.h\n";
      projects += module + "test/data" + std::to_string(m) + ".bin\n";
    }
  }
  struct Case {
    std::string_view what;
    std::string paths;
    std::vector<std::string_view> queries;
    bool tied_through = false;  // every hit kept has one score
  };
  // The generated tree is numbered out of pre-order and walked the plain
  // way; sorted by path, it is walked in id order.
  const Case cases[] = {
      {"generated, out of pre-order", generated_tree(), QUERIES},
      {"generated, in pre-order", generated_tree_sorted(), QUERIES},
      {"3,000 tied hits in pre-order", tied, {"tie"}, true},
      {"3,000 tied hits out of pre-order", tied_in_turn, {"tie"}, true},
      {"readme in a source tree", projects, {"readme", "rdm", "main"}},
  };
  for (const Case& c : cases) {
    const TestDb t("root", c.paths);
    for (const std::string_view query : c.queries) {
      SCOPED_TRACE(testing::Message() << c.what << ": " << query);
      const std::vector<FuzzyFileResult> sequential =
          search(t.db, t.summaries, query, false).outcome.results;
      ASSERT_FALSE(sequential.empty());
      if (c.tied_through) {
        ASSERT_EQ(sequential.size(), MAX_RESULTS);
        ASSERT_EQ(sequential.front().score, sequential.back().score);
      }
      for (int run = 0; run < 30; ++run) {
        expect_same_results(search(t.db, t.summaries, query, true).outcome.results, sequential);
        if (HasFailure()) return;
      }
    }
  }
}

// Every hit's positions pick, from its full path, characters that fold to the
// query's characters in order. (Paths with Han characters are left out: one
// of those can stand for several query letters through its pinyin.)
TEST(SearchFileDb, PositionsPointAtTheMatchedCharactersOfTheFullPath) {
  const TestDb t("root", generated_tree());
  for (const std::string_view query : {"abc", "lbpy", "test.py", "src/lib"}) {
    SCOPED_TRACE(query);
    std::size_t checked = 0;
    for (const FuzzyFileResult& result : search(t.db, t.summaries, query, true).outcome.results) {
      const std::string path = t.db.full_path(result.file_id);
      if (std::any_of(path.begin(), path.end(), [](char c) { return c & 0x80; })) continue;
      std::string picked;
      for (const std::uint64_t p : positions_of(result.position)) picked += path.at(p);
      ASSERT_EQ(picked.size(), query.size()) << path;
      for (std::size_t i = 0; i < picked.size(); ++i) {
        EXPECT_EQ(fold_char(static_cast<unsigned char>(picked[i])),
                  fold_char(static_cast<unsigned char>(query[i])))
            << path;
      }
      ++checked;
    }
    EXPECT_GT(checked, 0u);
  }
}

// A chain of folders thousands of levels deep, each with an empty sibling
// folder so that every level of the parallel walk has work to share, is
// searched to the bottom in both modes without running out of stack.
TEST(SearchFileDb, SearchesTreesThousandsOfLevelsDeep) {
  constexpr FileId DEPTH = 10000;
  FileDb db;
  db.add_root(0, "top");
  FileId parent = 0;
  FileId id = 2;
  for (FileId level = 0; level < DEPTH; ++level) {
    db.add_file(id, static_cast<std::int32_t>(parent), "d", true);
    db.add_file(id + 1, static_cast<std::int32_t>(parent), "e", true);
    parent = id;
    id += 2;
  }
  db.add_file(id, static_cast<std::int32_t>(parent), "needle", false);
  const SubtreeSummaries summaries(db);
  const SearchRun sequential = search(db, summaries, "needle", false);
  const SearchRun parallel = search(db, summaries, "needle", true);
  ASSERT_EQ(sequential.outcome.results.size(), 1u);
  EXPECT_EQ(sequential.outcome.results[0].file_id, id);
  ASSERT_EQ(parallel.outcome.results.size(), 1u);
  EXPECT_EQ(parallel.outcome.results[0].file_id, id);
  EXPECT_EQ(parallel.outcome.results[0].score, sequential.outcome.results[0].score);
}

// One search by `walk` (visit_db or visit_db_in_id_order), with its count.
template <typename Walk>
SearchOutcome walk_with(std::string_view text, Walk walk) {
  const Query query(text);
  const MatchState initial(query.char_count, std::numeric_limits<std::uint64_t>::max());
  const CharMatchTable table = build_char_table(query);
  SharedVisitDbResult accumulator;
  walk(query, initial, table, accumulator);
  SearchOutcome outcome;
  outcome.total_trying_to_insert = read_total_trying_to_insert(accumulator);
  outcome.results = into_sorted_results(take_results(accumulator));
  return outcome;
}

class NoWindow : public Window {
 public:
  bool emit(std::string_view, const nlohmann::json&) override { return true; }
};

// Queries drawn from the tree's own paths, so that most of them find
// something: characters picked in order from a path, some in capitals, and
// a few fixed ones, pinyin among them.
std::vector<std::string> queries_from(const FileDb& db, std::size_t count) {
  std::vector<std::string> queries = {"abc",      "readme",  "lbpy",      "usrlibpy",
                                      "zzqqxxjj", "test.py", "beijing",   "bj",
                                      "/",        "a/b",     "CHANGELOG", "e"};
  std::vector<FileId> ids{db.roots.front()};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    db.for_each_child(ids[i], [&](FileId child) { ids.push_back(child); });
  }
  std::mt19937 random(11);
  while (queries.size() < count) {
    const std::vector<char32_t> path = decode_utf8(db.full_path(ids[random() % ids.size()]));
    std::string query;
    const std::size_t want = 1 + random() % 10;
    for (std::size_t i = random() % path.size(); i < path.size() && query.size() < want;
         i += 1 + random() % 4) {
      append_utf8(query, random() % 5 == 0 ? U'A' + (path[i] & 0x1F) % 26 : path[i]);
    }
    if (!query.empty()) queries.push_back(query);
  }
  return queries;
}

// Exactly the same hits in the same order, scores, positions and count.
void expect_same_outcome(const SearchOutcome& got, const SearchOutcome& want) {
  expect_same_results(got.results, want.results);
  EXPECT_EQ(got.total_trying_to_insert, want.total_trying_to_insert);
}

SearchOutcome plain_walk(const FileDb& db, std::string_view query) {
  return walk_with(query, [&](const Query& q, const MatchState& initial,
                              const CharMatchTable& table, SharedVisitDbResult& accumulator) {
    visit_db(q, db.root_entry(), initial, table, accumulator, false);
  });
}

// The walk that leaves nothing out: every entry matched by match_component
// against its folder's state, in pre-order with children in ascending id,
// every full match offered.
SearchOutcome unpruned_walk(const FileDb& db, std::string_view query) {
  return walk_with(query, [&](const Query& q, const MatchState& initial,
                              const CharMatchTable& table, SharedVisitDbResult& accumulator) {
    std::vector<std::pair<FileId, MatchState>> pending{{db.roots.front(), initial}};
    while (!pending.empty()) {
      const auto [id, parent] = std::move(pending.back());
      pending.pop_back();
      const EntryRef entry = db.get(id);
      std::optional<MatchState> state =
          match_component(entry.name(), q, parent, !entry.is_folder(), table);
      if (!state) continue;
      if (const MatchCell& full = state->cells.back(); !full.empty()) {
        const Candidate& best = full.candidates().front();
        offer_result(accumulator, id, best.score, best.positions);
      }
      if (!entry.is_folder()) continue;
      match_step("/", q, table, *state);
      state->cells.back().clear();
      const std::vector<FileId> children = entry.child_ids();
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        pending.emplace_back(*child, *state);
      }
    }
  });
}

// The generated tree sorted by path is numbered in pre-order, so the search
// walks it in id order and leaves out what cannot count, here among Han
// names matched through their readings too.
TEST(SearchFileDb, LeavingOutWhatCannotCountChangesNothing) {
  const TestDb t("root", generated_tree_sorted());
  ASSERT_FALSE(t.summaries.empty());
  std::vector<std::string_view> queries = QUERIES;
  queries.insert(queries.end(), {"bj", "shuju", "beijingshuju", "bjsj", "datapy"});
  for (const std::string_view query : queries) {
    SCOPED_TRACE(query);
    expect_same_outcome(search(t.db, t.summaries, query, false).outcome,
                        unpruned_walk(t.db, query));
  }
}

// The search walks a scanner-built database in id order, skipping subtrees
// and files that cannot matter; that must give exactly what the plain walk
// over the children lists gives, and what the walk that scores every entry
// gives, sequentially. On the pool only the kept scores are certain to agree.
TEST(SearchFileDb, WalkInIdOrderAgreesWithThePlainWalkOnARealTree) {
  const std::string real_tree = "/usr/share/doc";
  if (!std::filesystem::is_directory(real_tree)) GTEST_SKIP() << real_tree << " is missing";
  FileDb db;
  NoWindow window;
  testing::internal::CaptureStdout();  // the scanner's progress lines
  Scanner(db).scan(real_tree, window);
  testing::internal::GetCapturedStdout();
  const SubtreeSummaries summaries(db);
  ASSERT_FALSE(summaries.empty());
  for (const std::string& query : queries_from(db, 200)) {
    SCOPED_TRACE(query);
    const SearchOutcome plain = plain_walk(db, query);
    for (const bool parallel : {false, true}) {
      const SearchOutcome in_id_order =
          walk_with(query, [&](const Query& q, const MatchState& initial,
                               const CharMatchTable& table, SharedVisitDbResult& accumulator) {
            ASSERT_TRUE(
                visit_db_in_id_order(q, db, summaries, initial, table, accumulator, parallel));
          });
      if (!parallel) {
        expect_same_outcome(in_id_order, plain);
        expect_same_outcome(search(db, summaries, query, false).outcome, plain);
        expect_same_outcome(plain, unpruned_walk(db, query));
        continue;
      }
      ASSERT_EQ(in_id_order.results.size(), plain.results.size());
      for (std::size_t k = 0; k < plain.results.size(); ++k) {
        EXPECT_EQ(in_id_order.results[k].score, plain.results[k].score);
      }
    }
  }
}

// A folder's subtree is passed over only when its names lack a character
// that every candidate of the folder's state still needs. Each case hides the
// one character a hit needs where a careless summary would not see it; the
// folder "top" holds enough entries to be summarised (digits only, which the
// queries never need), and the hit must come out as the plain walk finds it.
TEST(SearchFileDb, SkippedSubtreesLoseNoHit) {
  struct Case {
    std::string_view what;
    std::string_view paths;  // below "top/", after the filler
    std::string_view query;
    std::string_view hit;
  };
  const Case cases[] = {
      {"letters only through a Han reading", "\xE5\x8C\x97\xE4\xBA\xAC\n", "bj",
       "r/top/\xE5\x8C\x97\xE4\xBA\xAC"},  // 北京
      {"a letter only through an accent fold", "caf\xC3\xA9\n", "cafe", "r/top/caf\xC3\xA9"},
      {"letters only in capitals", "README\n", "readme", "r/top/README"},
      {"the letter only in the subtree's last entry", "d/e/zed\n", "zed", "r/top/d/e/zed"},
      {"letters consumed by the folder itself", "c\n", "topc", "r/top/c"},
      {"a separator step inside the subtree", "x/b\n", "x/b", "r/top/x/b"},
      {"the entry right after a skipped subtree", "d/1/2\n", "qz", "r/qz"},
  };
  std::string filler;
  for (int i = 0; i < 8; ++i) filler += "top/" + std::to_string(i) + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TestDb t("r", filler + "top/" + std::string(c.paths) + "qz\n");
    ASSERT_EQ(t.db.file_name(2), "top");
    ASSERT_THAT(t.summaries.all(),
                testing::Contains(testing::Field(&SubtreeSummary::folder, FileId{2})));
    const SearchOutcome plain = plain_walk(t.db, c.query);
    const SearchOutcome skipping = search(t.db, t.summaries, c.query, false).outcome;
    expect_same_outcome(skipping, plain);
    std::vector<std::string> paths;
    for (const Hit& hit : hits_of(t.db, skipping.results)) paths.push_back(hit.path);
    EXPECT_THAT(paths, testing::Contains(std::string(c.hit)));
  }
}

// A path list that adds entries to folders listed earlier is numbered out of
// pre-order: the walk in id order notices, and the search walks it the plain
// way, giving the same outcome.
TEST(SearchFileDb, ADatabaseOutOfPreOrderIsWalkedThePlainWay) {
  const TestDb t("root", "a/x\nb/y\na/abc\n");
  const TestDb generated("root", generated_tree());
  for (const TestDb* db : {&t, &generated}) {
    for (const std::string_view query : {"abc", "ay", "lbpy"}) {
      SCOPED_TRACE(query);
      const SearchOutcome plain = plain_walk(db->db, query);
      walk_with(query, [&](const Query& q, const MatchState& initial, const CharMatchTable& table,
                           SharedVisitDbResult& accumulator) {
        EXPECT_FALSE(
            visit_db_in_id_order(q, db->db, db->summaries, initial, table, accumulator, false));
      });
      expect_same_outcome(search(db->db, db->summaries, query, false).outcome, plain);
    }
  }
}

}  // namespace
}  // namespace korvane
