/*
 * Checks the settings store on disk. Each test gets its own empty folder, and spdlog's default
 * logger is swapped for one that writes "[level] message" lines into a string, so the exact
 * warnings can be compared. loaded() builds a plug-in with a single store, the settings file with
 * one default hotkey, and loads it from that folder. The tests cover: a missing file; good, broken
 * and odd contents; paths that are not regular files; compact saving that keeps unknown members; a
 * save that fails part way; refused store names; page requests; the exit save; and how the
 * settings folder is chosen.
 */
#include "store.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* FILE_NAME = "korvane-demo-settings.json";

// Reads the whole file as raw bytes; a path that cannot be opened gives an empty string.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates any missing parent folders first, so a test can write the settings file before the store
// has ever saved.
void write_text(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Stands in for the page's window: events emitted by the store are kept as {"event", "payload"}
// objects for comparison, and replies are dropped.
class FakeWindow : public shell::ShellWindow {
 public:
  std::string label() const override { return "main"; }
  bool emit(std::string_view event, const nlohmann::json& payload) override {
    events.push_back({{"event", event}, {"payload", payload}});
    return true;
  }
  void reply(std::uint64_t, std::uint64_t, bool, const nlohmann::json&) override {}
  std::vector<nlohmann::json> events;
};

// A fresh folder per test and the log lines the store writes.
class StoreTest : public testing::Test {
 protected:
  // The folder is named after the running test and cleared first, so a previous run's files cannot
  // change the outcome.
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) /
            ("store_test_" +
             std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    folder_ = root_ / "com.korvane.desktop.demo";
    // The sink writes into log_, so log_.str() holds exactly the lines the store logged since
    // SetUp or since the last log_.str("").
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
    sink->set_pattern("[%l] %v");
    previous_ = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("store_test", sink));
  }
  // Puts the previous default logger back before the folder goes, so later tests do not write into
  // this fixture's stream.
  void TearDown() override {
    spdlog::set_default_logger(previous_);
    fs::remove_all(root_);
  }

  // A fresh plug-in each call, reading the file as it is on disk at that moment; the only default
  // is mainHotkey.
  std::unique_ptr<StorePlugin> loaded() {
    StoreBuilder builder = store_builder_new(FILE_NAME);
    store_builder_default(builder, "mainHotkey", "CmdOrCtrl+Shift+Space");
    std::vector<Store> stores;
    stores.push_back(store_builder_build(std::move(builder)));
    auto plugin = store_plugin_build(std::move(stores));
    plugin->load(folder_);
    return plugin;
  }

  fs::path file() const { return folder_ / FILE_NAME; }

  fs::path root_, folder_;
  std::ostringstream log_;
  std::shared_ptr<spdlog::logger> previous_;
};

// Fails the test, without stopping it, when the store refuses the get, and returns the reply's
// value either way.
nlohmann::json hotkey(StorePlugin& store) {
  shell::PluginReply reply = store.get(FILE_NAME, "mainHotkey");
  EXPECT_TRUE(reply.ok);
  return reply.value;
}

// load must only read: the warning comes from the missing file, and not even root_ is created.
TEST_F(StoreTest, FirstStartWarnsKeepsTheDefaultAndCreatesNothing) {
  auto store = loaded();
  EXPECT_EQ(log_.str(),
            "[warning] Failed to load store \"korvane-demo-settings.json\" from disk: No such file "
            "or directory. Falling back to default values.\n");
  EXPECT_EQ(hotkey(*store), "CmdOrCtrl+Shift+Space");
  EXPECT_FALSE(fs::exists(root_));
}

TEST_F(StoreTest, AGoodFileReplacesTheValuesABadOneKeepsTheDefault) {
  // 100000 nested arrays, far past the reader's depth limit of 128.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    std::string content;
    nlohmann::json hotkey;
    const char* warning;  // the part after "from disk: ", or "" for none
  } cases[] = {
      {R"({"mainHotkey":"Alt+K"})", "Alt+K", ""},
      {"{}", nullptr, ""},
      {R"({"other":1})", nullptr, ""},
      // The hotkey must be a text, like its default: anything else is broken.
      {R"({"mainHotkey":5})", "CmdOrCtrl+Shift+Space",
       "Failed to deserialize store. the value of \"mainHotkey\" must be string, but is number"},
      {R"({"other":1,"mainHotkey":{"key":"A"}})", "CmdOrCtrl+Shift+Space",
       "Failed to deserialize store. the value of \"mainHotkey\" must be string, but is object"},
      {R"({"mainHotkey":[]})", "CmdOrCtrl+Shift+Space",
       "Failed to deserialize store. the value of \"mainHotkey\" must be string, but is array"},
      {R"({"mainHotkey":null})", nullptr, ""},  // as if absent
      {R"({"mainHotkey":"","other":[5]})", "", ""},
      {"{broken", "CmdOrCtrl+Shift+Space",
       "Failed to deserialize store. [json.exception.parse_error.101] parse error at line 1, "
       "column 2: syntax error while parsing object key - invalid literal; last read: '{b'; "
       "expected string literal"},
      {"[1,2]", "CmdOrCtrl+Shift+Space",
       "Failed to deserialize store. [json.exception.type_error.302] type must be object, but is "
       "array"},
      {"", "CmdOrCtrl+Shift+Space",
       "Failed to deserialize store. [json.exception.parse_error.101] parse error at line 1, "
       "column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', "
       "or a literal"},
      // Too deep to copy or save: a broken file, not one that ends every start.
      {R"({"mainHotkey":)" + deep + "}", "CmdOrCtrl+Shift+Space",
       "Failed to deserialize store. JSON nested deeper than 128 levels at byte 142"},
      {R"({"mainHotkey":"Alt+K","n":1e400})", "CmdOrCtrl+Shift+Space",
       "Failed to deserialize store. [json.exception.out_of_range.406] number overflow parsing "
       "'1e400'"},
  };
  // Each case rewrites the same file and loads a new plug-in, so no case sees another's values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 40));
    log_.str("");
    write_text(file(), c.content);
    auto store = loaded();
    EXPECT_EQ(hotkey(*store), c.hotkey);
    // An empty warning text means the load must log nothing at all.
    const std::string warning =
        *c.warning == '\0'
            ? ""
            : "[warning] Failed to load store \"korvane-demo-settings.json\" from disk: " +
                  std::string(c.warning) + ". Falling back to default values.\n";
    EXPECT_EQ(log_.str(), warning);
    // Even a broken file is left exactly as it was found after loading.
    EXPECT_EQ(read_text(file()), c.content);  // reading never writes
  }
}

// Only a regular file of sane size is read; anything else at the path is a
// file that cannot be read. A FIFO would block start-up for good.
TEST_F(StoreTest, OnlyARegularFileOfSaneSizeIsRead) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& path);
    const char* warning;
  } cases[] = {
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "not a regular file"},
      {"a folder", [](const fs::path& path) { fs::create_directories(path); },
       "not a regular file"},
      {"a file of good JSON over 1 MiB",
       [](const fs::path& path) {
         // 1048576 spaces plus the JSON: valid JSON, but one byte past the limit makes the whole
         // file refused.
         write_text(path, std::string(1 << 20, ' ') + R"({"mainHotkey":"Alt+K"})");
       },
       "larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.str("");
    // The path may have been turned into a FIFO or a folder by the previous case, so the whole
    // tree is rebuilt.
    fs::remove_all(root_);
    fs::create_directories(folder_);
    c.make(file());
    auto store = loaded();
    EXPECT_EQ(hotkey(*store), "CmdOrCtrl+Shift+Space");
    EXPECT_EQ(log_.str(),
              "[warning] Failed to load store \"korvane-demo-settings.json\" from disk: " +
                  std::string(c.warning) + ". Falling back to default values.\n");
  }
}

TEST_F(StoreTest, SaveWritesCompactJsonKeepsOtherMembersAndCreatesTheFolders) {
  auto fresh = loaded();
  ASSERT_TRUE(fresh->save(FILE_NAME).ok);
  // A save with nothing set still writes the defaults, creating the folders on the way.
  EXPECT_EQ(read_text(file()), R"({"mainHotkey":"CmdOrCtrl+Shift+Space"})");

  write_text(file(), R"({ "zeta": [1, {"a": null}], "mainHotkey": "Alt+K" })");
  auto store = loaded();
  ASSERT_TRUE(store->set(FILE_NAME, "mainHotkey", "Ctrl+Shift+F").ok);
  // set changes only memory; the file stays as it was until save.
  EXPECT_EQ(read_text(file()), R"({ "zeta": [1, {"a": null}], "mainHotkey": "Alt+K" })");
  ASSERT_TRUE(store->save(FILE_NAME).ok);
  // The members unknown to the store are kept, the whitespace is gone, and the keys come out in
  // sorted order, so mainHotkey precedes zeta.
  EXPECT_EQ(read_text(file()), R"({"mainHotkey":"Ctrl+Shift+F","zeta":[1,{"a":null}]})");
  // Only the settings file is in the folder, so any file the save wrote along the way has been
  // removed or renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 1);  // no temporary file left
}

// Writing the file in place would leave it empty or cut short when the write
// fails; the save must leave the old file whole instead.
TEST_F(StoreTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string old_content = R"({"mainHotkey":"Alt+K"})";
  write_text(file(), old_content);
  auto store = loaded();
  // 200 characters make the new file larger than the 64-byte limit set below, while the old file
  // is smaller.
  ASSERT_TRUE(store->set(FILE_NAME, "mainHotkey", std::string(200, 'x')).ok);

  // A file size limit makes the write fail even for root.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = 64;
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of the signal ending the
  // test process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  shell::PluginReply reply = store->save(FILE_NAME);
  // The limit and the signal handler are restored before any assertion, since a failed ASSERT
  // would return with them still in place.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(reply.ok);
  // The reply carries the system's error text, which for EFBIG contains "File too large".
  EXPECT_NE(reply.value.get<std::string>().find("File too large"), std::string::npos)
      << reply.value;
  EXPECT_EQ(read_text(file()), old_content);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 1);
  EXPECT_EQ(hotkey(*store), std::string(200, 'x'));  // the current values stay
}

// Any name other than the one store built in is refused by get, set and save alike, with the same
// message and nothing written.
TEST_F(StoreTest, OtherFilesAreRefusedAndNothingIsCreated) {
  auto store = loaded();
  for (const shell::PluginReply& reply :
       {store->get("other.json", "mainHotkey"), store->set("other.json", "k", 1),
        store->save("other.json")}) {
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, "Store \"other.json\" not found");
  }
  EXPECT_FALSE(fs::exists(root_));
}

TEST_F(StoreTest, PageRequestsReachGetSetAndSave) {
  auto store = loaded();
  FakeWindow window;
  const nlohmann::json set_args = {{"path", FILE_NAME}, {"key", "mainHotkey"}, {"value", "Alt+M"}};
  EXPECT_TRUE(store->handle("set", set_args, window).ok);
  const nlohmann::json change = {{"event", "store://change"}, {"payload", set_args}};
  ASSERT_EQ(window.events.size(), 1u);
  EXPECT_EQ(window.events[0], change);
  shell::PluginReply got =
      store->handle("get", {{"path", FILE_NAME}, {"key", "mainHotkey"}}, window);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.value, "Alt+M");
  // A key that is missing from the store reads as null, not as an error.
  EXPECT_EQ(store->handle("get", {{"path", FILE_NAME}, {"key", "absent"}}, window).value, nullptr);
  EXPECT_TRUE(store->handle("save", {{"path", FILE_NAME}}, window).ok);
  EXPECT_EQ(read_text(file()), R"({"mainHotkey":"Alt+M"})");
  // A get without a key is refused, as is a command the plug-in does not know.
  EXPECT_FALSE(store->handle("get", {{"path", FILE_NAME}}, window).ok);
  EXPECT_FALSE(store->handle("clear", {{"path", FILE_NAME}, {"key", "k"}}, window).ok);
}

TEST_F(StoreTest, TheExitSaveReportsAFailureOnStandardError) {
  auto saved = loaded();
  // on_exit saves each store, so the defaults reach the disk with no explicit save.
  saved->on_exit();
  EXPECT_EQ(read_text(file()), R"({"mainHotkey":"CmdOrCtrl+Shift+Space"})");

  StoreBuilder builder = store_builder_new(FILE_NAME);
  std::vector<Store> stores;
  stores.push_back(store_builder_build(std::move(builder)));
  auto nowhere = store_plugin_build(std::move(stores));
  // Loaded with no folder at all, the store has nowhere to save, and on_exit reports this on
  // standard error rather than throwing.
  nowhere->load(std::nullopt);
  testing::internal::CaptureStderr();
  nowhere->on_exit();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "failed to save store \"korvane-demo-settings.json\" with error the application data "
            "folder is unknown\n");
}

// An XDG_CONFIG_HOME that is not absolute is ignored just like an unset one, and the folder falls
// back to HOME/.config.
TEST(RoamingDataDir, PrefersAnAbsoluteXdgConfigHome) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copies are taken because the pointers getenv returned may not survive the setenv calls below.
  const std::string config = saved_config ? saved_config : "", home = saved_home ? saved_home : "";
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(roaming_data_dir(), fs::path("/cfg"));
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(roaming_data_dir(), fs::path("/home/someone/.config"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(roaming_data_dir(), fs::path("/home/someone/.config"));
  // HOME and XDG_CONFIG_HOME are put back as they were, so later tests see the real environment.
  saved_home ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
  if (saved_config) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

}  // namespace
}  // namespace korvane
