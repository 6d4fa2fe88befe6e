// korvane-window-bench --root DIR [--query Q]... [--runs N]
//
// Runs the desktop program's own shell, page, commands and state in a window
// on $DISPLAY, loads DIR without the folder chooser, types each query into
// the search box N times and times the way from the settled query to its rows
// on screen, hop by hop. Prints the hops, then one JSON line with the figures.
// It sets its own settings folder, so the user's settings file is untouched.

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app_context.hpp"
#include "bench/index_stats.hpp"
#include "desktop_app.hpp"
#include "logging/logging.hpp"
#include "print.hpp"
#include "shell/core/builder.hpp"
#include "shell/core/hooks.hpp"
#include "state.hpp"
#include "tools/window_bench_script.hpp"

namespace {

using korvane::shell::BridgeStage;
using nlohmann::json;
using nlohmann::ordered_json;

// Printed on standard error whenever parse_options refuses the command line.
constexpr std::string_view USAGE =
    "usage: korvane-window-bench --root DIR [--query Q]... [--runs N]";
// One slot per BridgeStage value, received through handed, as indexes of Call::at.
constexpr std::size_t STAGES = 7;
// How many round-trip calls the page script times; the first 50 of them are marked as warm-up in
// its settings below.
constexpr int ROUND_TRIPS = 400;
// The detached thread in main ends the run after this long, whether or not the page has finished.
constexpr auto WATCHDOG = std::chrono::minutes(20);

// runs is how many times each query is typed, 1 to 10000; an empty queries list is replaced by a
// default set.
struct Options {
  std::string root;
  std::vector<std::string> queries;
  unsigned runs = 5;
};

// Arguments are read in flag and value pairs. A flag without its value, an unknown flag, an empty
// --query, or a --runs that is not a whole number in 1..10000 makes the whole line invalid, as
// does a missing --root.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  bool have_root = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A flag in the last position has no value, so the line is refused.
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (arg == "--root") {
      options.root = value;
      have_root = true;
    } else if (arg == "--query" && !value.empty()) {
      options.queries.push_back(value);
    } else if (arg == "--runs") {
      char* end = nullptr;
      const unsigned long runs = std::strtoul(value.c_str(), &end, 10);
      // end must have moved and reached the end of the text: "5x", "" and "0" are all refused.
      if (end == value.c_str() || *end != '\0' || runs == 0 || runs > 10000) return std::nullopt;
      options.runs = static_cast<unsigned>(runs);
    } else {
      return std::nullopt;
    }
  }
  if (!have_root) return std::nullopt;
  if (options.queries.empty()) {
    options.queries = {"abc", "libpy", "readme", "python3/dist-packages/", "zzqqxxjj"};
  }
  return options;
}

// Wall-clock milliseconds, so the stage times can be subtracted from the page's own sent and
// painted times, as finish does.
double epoch_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// One call from the page as the shell saw it: the time of each stage (ms
// since the epoch, 0 where the call did not pass the stage).
struct Call {
  std::uint64_t callback = 0;
  std::string cmd;
  std::array<double, STAGES> at{};

  // A stage the call never passed reads 0, so a span to or from it is not a real duration.
  double stage(BridgeStage s) const { return at[static_cast<std::size_t>(s)]; }
  double span(BridgeStage from, BridgeStage to) const { return stage(to) - stage(from); }
};

// What the shell's hooks and the bench plug-in record, from any thread.
class Trace {
 public:
  // Called from whatever thread the shell is on. The received stage comes before the command's
  // callback is known, so its time is held and then given to the next call that is parsed. A later
  // stage for a callback that was never parsed is dropped.
  void stage(BridgeStage stage, std::uint64_t callback, std::string_view cmd) {
    const double now = epoch_ms();
    std::lock_guard lock(mutex_);
    if (stage == BridgeStage::received) {
      received_ = now;
      return;
    }
    if (stage == BridgeStage::parsed) {
      // The callback maps to its call's position; if a callback is reused, later stages go to the
      // newest call.
      index_[callback] = calls_.size();
      Call& call = calls_.emplace_back();
      call.callback = callback;
      call.cmd = cmd;
      call.at[static_cast<std::size_t>(BridgeStage::received)] = received_;
      call.at[static_cast<std::size_t>(BridgeStage::parsed)] = now;
      return;
    }
    auto found = index_.find(callback);
    if (found != index_.end()) calls_[found->second].at[static_cast<std::size_t>(stage)] = now;
  }

  // Notes a phase mark: the calls after it belong to `mark`.
  void mark(json mark) {
    std::lock_guard lock(mutex_);
    // The mark records how many calls exist now, so it owns every call parsed after it.
    marks_.push_back({calls_.size(), std::move(mark)});
  }

  struct Phase {
    json mark;
    std::vector<Call> calls;
  };

  // The calls between each mark and the next, the marks' own calls left out.
  std::vector<Phase> phases() {
    std::lock_guard lock(mutex_);
    std::vector<Phase> phases;
    for (std::size_t i = 0; i < marks_.size(); ++i) {
      // Each phase runs up to the next mark's position, or to the end of the list. Example: marks
      // at 0 and 5 with 7 calls give calls 0-4 and 5-6.
      const std::size_t end = i + 1 < marks_.size() ? marks_[i + 1].first : calls_.size();
      Phase phase{marks_[i].second, {}};
      for (std::size_t c = marks_[i].first; c < end; ++c) {
        // The page's own mark, done and fail calls would skew the figures, so every bench plug-in
        // call is left out.
        if (!calls_[c].cmd.starts_with("plugin:bench|")) phase.calls.push_back(calls_[c]);
      }
      phases.push_back(std::move(phase));
    }
    return phases;
  }

 private:
  std::mutex mutex_;
  double received_ = 0;
  std::vector<Call> calls_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::vector<std::pair<std::size_t, json>> marks_;
};

// Linear interpolation between the sorted neighbours; an empty list gives 0. Example: {1,2,3,4}
// with q 0.9 gives pos 2.7, so 3 + (4-3)*0.7 = 3.7.
double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double pos = q * static_cast<double>(values.size() - 1);
  const auto low = static_cast<std::size_t>(pos);
  // Clamped so q 1.0, or a single value, does not read past the end.
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (pos - static_cast<double>(low));
}
double median(std::vector<double> values) {
  return quantile(std::move(values), 0.5);
}
// Rounds half away from zero to three decimals: 2.0004 becomes 2000.9 and is cut to 2000, giving
// 2.0; -1.0006 becomes -1001.1 and is cut to -1001, giving -1.001.
double round3(double value) {
  return static_cast<double>(static_cast<std::int64_t>(value * 1000 + (value < 0 ? -0.5 : 0.5))) /
         1000;
}

// The shell's own hops of a call, in stage order.
struct Hops {
  std::vector<double> parse, queue, wake, command, to_main, hand_off;

  // One sample per hop: the six gaps between the seven stages, in order.
  void add(const Call& call) {
    parse.push_back(call.span(BridgeStage::received, BridgeStage::parsed));
    queue.push_back(call.span(BridgeStage::parsed, BridgeStage::queued));
    wake.push_back(call.span(BridgeStage::queued, BridgeStage::started));
    command.push_back(call.span(BridgeStage::started, BridgeStage::replied));
    to_main.push_back(call.span(BridgeStage::replied, BridgeStage::on_main));
    hand_off.push_back(call.span(BridgeStage::on_main, BridgeStage::handed));
  }
  // Each hop is shown as the median of its samples; median gives 0 for a hop with no samples.
  std::string text() const {
    return fmt::format(
        "read {:.3f} | queue {:.3f} | dispatch wake {:.3f} | command {:.3f} | to main {:.3f} | "
        "hand-off {:.3f}",
        median(parse), median(queue), median(wake), median(command), median(to_main),
        median(hand_off));
  }
};

// The run's own settings folder, removed when the run ends.
std::filesystem::path config_dir;

// Removes the run's own settings folder, ignoring errors, then leaves through
// korvane::process_exit; this is the only way the run ends once the folder exists.
[[noreturn]] void end_run(int code) {
  std::error_code ignored;
  std::filesystem::remove_all(config_dir, ignored);
  korvane::process_exit(code);
}

class BenchPlugin : public korvane::shell::Plugin {
 public:
  BenchPlugin(Trace& trace, korvane::DbStateContainer& state) : trace_(trace), state_(state) {}

  std::string_view name() const override { return "bench"; }
  void setup(const korvane::AppContext&) override {}
  void on_exit() override {}

  korvane::shell::PluginReply handle(std::string_view command, const json& args,
                                     korvane::shell::ShellWindow&) override {
    // Only mark, done and fail do anything; any other command is answered with null.
    if (command == "mark") {
      trace_.mark(args);
    } else if (command == "done") {
      finish(args);
    } else if (command == "fail") {
      std::fprintf(stderr, "korvane-window-bench: the page failed: %s\n",
                   args.value("error", std::string("?")).c_str());
      // A page failure ends the whole run with status 1 before any reply is sent.
      end_run(1);
    }
    return korvane::shell::PluginReply::success(nullptr);
  }

 private:
  void finish(const json& page) {
    std::size_t entries = 0;
    {
      // The index is measured under the state's lock; with no database loaded, entries stays 0.
      auto guard = state_.state.lock();
      if (guard->has_value()) {
        entries = korvane::bench::measure_index((*guard)->db, (*guard)->summaries).entries;
      }
    }
    std::vector<Trace::Phase> phases = trace_.phases();

    // Round trips: the page awaits each call before it posts the next, so the
    // time between two arrivals at the shell is one whole round trip.
    std::vector<double> round_trips, page_side;
    Hops round_trip_hops;
    for (const Trace::Phase& phase : phases) {
      // Only phases marked as round-trip count; the page's other phases are handled by the query
      // loop below.
      if (phase.mark.value("phase", "") != "round-trip") continue;
      for (std::size_t i = 0; i < phase.calls.size(); ++i) {
        round_trip_hops.add(phase.calls[i]);
        // The last call has no next arrival, so it adds its hops but no round trip.
        if (i + 1 == phase.calls.size()) break;
        const Call& next = phase.calls[i + 1];
        round_trips.push_back(next.stage(BridgeStage::received) -
                              phase.calls[i].stage(BridgeStage::received));
        // From the shell handing a reply over to the next call arriving: the time the page spends
        // between calls.
        page_side.push_back(next.stage(BridgeStage::received) -
                            phase.calls[i].stage(BridgeStage::handed));
      }
    }
    print_line(
        fmt::format("round trip: median {:.3f} ms, p90 {:.3f} ms over {} calls (page: {:.3f} "
                    "ms per call)",
                    median(round_trips), quantile(round_trips, 0.9), round_trips.size(),
                    page.value("roundTripTotal", 0.0) / page.value("roundTrips", 1)));
    print_line("  shell hops (median ms): " + round_trip_hops.text() +
               fmt::format(" | reply to next call (page) {:.3f}", median(page_side)));

    // The query runs, matched with the phases by their marks, in order.
    struct QueryFigures {
      std::size_t count = 0;
      std::vector<double> settled, search, rows, send, reply_to_rows, row_page, render;
      std::vector<double> slowest_gap, slowest_gap_row;  // per run: the longest page gap, where
      Hops search_hops, row_hops;
    };
    std::vector<std::string> order;
    std::map<std::string, QueryFigures> figures;
    std::size_t next_run = 0;
    const json& runs = page.at("runs");
    for (const Trace::Phase& phase : phases) {
      // The n-th run phase is paired with the n-th entry of the page's runs, and run phases beyond
      // that list are skipped.
      if (phase.mark.value("phase", "") != "run" || next_run >= runs.size()) continue;
      const json& run = runs[next_run++];
      const std::string query = run.at("query");
      if (!figures.contains(query)) order.push_back(query);
      QueryFigures& f = figures[query];
      // Both times come from the page, so settled is the whole time from the query being sent to
      // its rows being painted.
      f.count = run.at("count");
      const double sent = run.at("sent"), painted = run.at("painted");
      f.settled.push_back(painted - sent);

      const Call* search = nullptr;
      std::vector<const Call*> rows;
      for (const Call& call : phase.calls) {
        // The search is identified by the callback the page reported for this run; row calls only
        // count once it is found, so earlier ones are dropped.
        if (call.cmd == "search_db" && call.callback == run.at("callback")) search = &call;
        if (call.cmd == "get_result_detail" && search != nullptr) rows.push_back(&call);
      }
      // Without the matching search call, only the settled time is kept for this run.
      if (search == nullptr) continue;
      f.search.push_back(search->span(BridgeStage::received, BridgeStage::handed));
      f.search_hops.add(*search);
      f.send.push_back(search->stage(BridgeStage::received) - sent);
      double last = search->stage(BridgeStage::handed);
      if (!rows.empty()) {
        f.rows.push_back(rows.back()->stage(BridgeStage::handed) -
                         rows.front()->stage(BridgeStage::received));
        // From the search reply being handed to the page until the first row call arrives.
        f.reply_to_rows.push_back(rows.front()->stage(BridgeStage::received) - last);
        double slowest = 0, slowest_row = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
          f.row_hops.add(*rows[i]);
          if (i + 1 < rows.size()) {
            const double gap =
                rows[i + 1]->stage(BridgeStage::received) - rows[i]->stage(BridgeStage::handed);
            f.row_page.push_back(gap);
            // slowest_row is the index of the row that came after the longest gap. Example: gaps
            // {1, 4, 2} give 4 and 2.
            if (gap > slowest) slowest = gap, slowest_row = static_cast<double>(i + 1);
          }
        }
        f.slowest_gap.push_back(slowest);
        f.slowest_gap_row.push_back(slowest_row);
        last = rows.back()->stage(BridgeStage::handed);
      } else {
        // No rows means a rows time of 0, and the render time is measured from the search reply
        // instead.
        f.rows.push_back(0);
      }
      f.render.push_back(painted - last);
    }

    // The report keeps its members in the order written here.
    ordered_json queries = ordered_json::array();
    for (const std::string& query : order) {
      // Each query in order has at least one settled time, so the max_element below is never taken
      // over an empty list.
      const QueryFigures& f = figures[query];
      print_line(fmt::format(
          "query {}: {} hits; settled to rows median {:.1f} ms (max {:.1f}) = search_db sent to "
          "shell ~{:.1f} + search_db in the shell {:.3f} + its reply to the first row call {:.3f} "
          "+ rows {:.3f} + last reply to painted ~{:.1f}",
          json(query).dump(), f.count, median(f.settled),
          *std::max_element(f.settled.begin(), f.settled.end()), median(f.send), median(f.search),
          median(f.reply_to_rows), median(f.rows), median(f.render)));
      print_line("  search_db shell hops (median ms): " + f.search_hops.text());
      if (!f.row_page.empty()) {
        print_line("  each row: shell hops (median ms): " + f.row_hops.text() +
                   fmt::format(" | reply to next row call (page) {:.3f}", median(f.row_page)));
        print_line(
            fmt::format("  page gaps between rows: p90 {:.3f} ms, sum {:.1f} ms a run; the "
                        "longest a run {} ms, before rows {}",
                        quantile(f.row_page, 0.9),
                        std::accumulate(f.row_page.begin(), f.row_page.end(), 0.0) /
                            static_cast<double>(f.slowest_gap.size()),
                        json(f.slowest_gap).dump(), json(f.slowest_gap_row).dump()));
      }
      queries.push_back({
          {"query", query},
          {"count", f.count},
          {"settled_to_rows_ms",
           {{"median", round3(median(f.settled))},
            {"max", round3(*std::max_element(f.settled.begin(), f.settled.end()))}}},
          {"search_ms", {{"median", round3(median(f.search))}}},
          {"rows_ms", {{"median", round3(median(f.rows))}}},
      });
    }
    const ordered_json report = {
        {"entries", entries},
        {"round_trip_ms",
         {{"median", round3(median(round_trips))}, {"p90", round3(quantile(round_trips, 0.9))}}},
        {"queries", std::move(queries)},
    };
    // The JSON report is the last line printed, and end_run(0) follows it, so the window never
    // closes on its own.
    print_line(report.dump());
    end_run(0);
  }

  static void print_line(const std::string& line) { korvane::print_stdout(line); }

  Trace& trace_;
  korvane::DbStateContainer& state_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane;
  std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", std::string(USAGE).c_str());
    return 2;
  }

  // A settings folder of its own: the run neither reads nor writes the user's.
  std::string config_template =
      (std::filesystem::temp_directory_path() / "korvane-window-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the template string becomes the created folder's
  // path.
  if (mkdtemp(config_template.data()) == nullptr) {
    std::perror("korvane-window-bench: mkdtemp");
    return 1;
  }
  config_dir = config_template;
  // The settings folder follows XDG_CONFIG_HOME when it is absolute, so the run's settings land in
  // the temporary folder.
  setenv("XDG_CONFIG_HOME", config_dir.c_str(), 1);

  if (std::optional<LoggerError> error = setup_logger(std::nullopt)) {
    std::fprintf(stderr, "korvane-window-bench: %s\n", error->message.c_str());
    return 1;
  }

  // Static so the capture-less stage hook can reach it and it lasts until the process exits.
  static Trace trace;
  shell::Builder builder = desktop_builder();
  // The reference is taken before the builder is moved into shell_run, and the plug-in keeps it.
  DbStateContainer& state = builder.state.get<DbStateContainer>();
  shell::shell_add_plugin(builder, std::make_unique<BenchPlugin>(trace, state));

  auto hooks = std::make_shared<shell::ShellHooks>();
  // The folder chooser is replaced by a hook that returns --root at once, so no dialog opens.
  hooks->choose_folder = [root = options->root] { return std::optional<std::string>(root); };
  hooks->page_script = bench::window_bench_script({
      {"queries", options->queries},
      {"runs", options->runs},
      {"roundTrips", ROUND_TRIPS},
      {"warmRoundTrips", 50},
      {"pastTheEnd", 1000000000},
      {"keyGapMs", 30},
      {"quietMs", 150},
      {"timeoutMs", 600000},
  });
  // Every bridge stage of every call is stamped into the trace, including the bench plug-in's own
  // calls.
  hooks->stage = [](BridgeStage stage, std::uint64_t callback, std::string_view cmd) {
    trace.stage(stage, callback, cmd);
  };
  builder.hooks = hooks;

  // Detached, so it never blocks exit; if it fires it ends the process itself through end_run.
  std::thread([] {
    std::this_thread::sleep_for(WATCHDOG);
    std::fprintf(stderr, "korvane-window-bench: gave up after %d minutes\n",
                 static_cast<int>(WATCHDOG.count()));
    end_run(1);
  }).detach();

  AppContext context = app_context();
  // A non-empty result means the shell could not start.
  if (std::optional<std::string> error = shell::shell_run(std::move(builder), context)) {
    std::fprintf(stderr, "korvane-window-bench: %s\n", error->c_str());
    end_run(1);
  }
  // Reaching this line means shell_run returned without the page calling done, since done exits
  // the process.
  std::fprintf(stderr, "korvane-window-bench: the window closed before the end\n");
  end_run(1);
}
