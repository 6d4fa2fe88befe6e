/*
 * Builds the script that times the page's search in the real window: a JavaScript text ending in
 * an open call, closed by three JSON arguments. Once loaded, the script wraps the page's
 * postMessage so that the time each search_db is sent is recorded. It waits for the search field
 * and an empty grid, then times a run of get_result_detail calls after some untimed warm-up calls.
 * For each query it asks search_db once for the expected row count, then for each run it empties
 * the field, types the query one character at a time and waits for the answer to be painted. Bench
 * marks surround each timed step, and the runs go out in one final "done" message; any thrown
 * error goes out as "fail" instead.
 */
#include "tools/window_bench_script.hpp"

#include <fmt/format.h>

#include "shell/gtk/bridge_script.hpp"

namespace korvane::bench {
namespace {

// Drives the real page in the real window and times it: loaded into the top
// frame before the bridge script, with CONFIG filled in by the bench.
//
// Every call the page posts passes through a wrapper that notes when each
// search_db leaves the page. Between phases the script posts a mark to the
// bench plug-in, which splits the shell's own record of the calls into
// phases. The page's clock has a resolution of 1 ms, so the script only times
// what lasts tens of milliseconds (query settled to rows painted); the shell
// times each call to the microsecond.
constexpr std::string_view SCRIPT = R"js(
((CONFIG, HANDLER, GLOBAL) => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[HANDLER];
  if (!handler || window.top !== window) return;
  const clock = () => performance.timeOrigin + performance.now();
  const searches = [];
  const post = handler.postMessage;
  Object.defineProperty(handler, "postMessage", {
    value: function (message) {
      const at = clock();
      const text = typeof message === "string" ? message : "";
      if (text.includes('"cmd":"search_db"')) searches.push({ at, text });
      return post.call(handler, message);
    },
  });
  const searchOf = (entry) => {
    const message = JSON.parse(entry.text);
    return { at: entry.at, query: message.args.query, callback: message.callback };
  };

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (what, test, timeout) => {
    const end = clock() + timeout;
    for (;;) {
      const value = test();
      if (value) return value;
      if (clock() > end) throw new Error("timed out waiting for " + what);
      await sleep(20);
    }
  };
  const bridge = () => window[GLOBAL];
  const bench = (command, args) => bridge().invoke("plugin:bench|" + command, args);

  const input = () => document.querySelector("input.search-input");
  // The result list's load mask, its rows and its text for no rows.
  const maskHidden = () => document.querySelector(".result-list .load-mask") === null;
  const rowCount = () => document.querySelectorAll(".result-list .MuiDataGrid-row").length;
  const emptyShown = () =>
    [...document.querySelectorAll(".result-list .MuiDataGrid-overlay")].some((overlay) => overlay.textContent === "No records available");
  // The grid shows the whole answer: its rows (they arrive in one piece) or
  // its empty text, and no load mask over them.
  const ready = (count) => maskHidden() && (count > 0 ? rowCount() > 0 : emptyShown());

  // Runs `act` and resolves once the search_db of `query` has left the page,
  // the new grid has been seen busy, and then a frame showing the answer has
  // been painted: the time is taken in the task after the rendering update
  // that made the grid ready.
  const settle = (query, count, act) =>
    new Promise((resolve, reject) => {
      const from = searches.length;
      let sent = null;
      let busy = false;
      let done = false;
      const check = () => {
        if (done) return;
        if (sent === null) {
          const entry = searches.slice(from).map(searchOf).find((s) => s.query === query);
          if (!entry) return;
          sent = entry;
        }
        if (!ready(count)) {
          busy = true;
          return;
        }
        if (!busy) return;
        done = true;
        observer.disconnect();
        clearTimeout(timer);
        setTimeout(() => resolve({ sent: sent.at, callback: sent.callback, painted: clock() }), 0);
      };
      const observer = new MutationObserver(check);
      observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
      const timer = setTimeout(() => {
        done = true;
        observer.disconnect();
        reject(new Error("the rows of " + JSON.stringify(query) + " never showed"));
      }, CONFIG.timeoutMs);
      act().catch(reject);
    });

  const typeText = async (text) => {
    const field = input();
    field.focus();
    for (const ch of text) {
      document.execCommand("insertText", false, ch);
      await sleep(CONFIG.keyGapMs);
    }
  };
  const clearText = async () => {
    const field = input();
    field.focus();
    field.select();
    document.execCommand("delete");
  };
  const toEmpty = async () => {
    if (input().value !== "") await settle("", 0, clearText);
    await sleep(CONFIG.quietMs);
  };

  const run = async () => {
    await until("the search screen", input, CONFIG.timeoutMs);
    await until("the first empty grid", () => ready(0), CONFIG.timeoutMs);
    await sleep(CONFIG.quietMs);

    for (let i = 0; i < CONFIG.warmRoundTrips; i++) {
      await bridge().invoke("get_result_detail", { index: CONFIG.pastTheEnd });
    }
    await bench("mark", { phase: "round-trip" });
    const start = clock();
    for (let i = 0; i < CONFIG.roundTrips; i++) {
      await bridge().invoke("get_result_detail", { index: CONFIG.pastTheEnd });
    }
    const roundTripTotal = clock() - start;
    await bench("mark", { phase: "idle" });

    const runs = [];
    for (const query of CONFIG.queries) {
      const { count } = await bridge().invoke("search_db", { query });
      for (let i = 0; i < CONFIG.runs; i++) {
        await toEmpty();
        await bench("mark", { phase: "run", query, run: i });
        const times = await settle(query, count, () => typeText(query));
        await bench("mark", { phase: "idle" });
        runs.push({ query, count, ...times });
      }
    }
    await bench("done", { runs, roundTripTotal, roundTrips: CONFIG.roundTrips });
  };
  const start = () => run().catch((error) => bench("fail", { error: String(error && error.stack ? error.stack : error) }));
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})(
)js";

}  // namespace

// The settle step in the script ends a run only after the grid has first been seen not ready and
// then ready again. Without that, a grid still showing an earlier answer with the same shape would
// end the timing before the new answer arrived. An empty field waits on the "No records available"
// text instead of rows.
std::string window_bench_script(const nlohmann::json& config) {
  // SCRIPT ends with "})(", so the three dumps become the arrow function's CONFIG, HANDLER and
  // GLOBAL, in that order, and ");" closes the call. Dumping the two names through nlohmann::json
  // makes them quoted, escaped JavaScript string literals. The dumped config is a JSON object,
  // which JavaScript reads as an object literal.
  return fmt::format("{}{}, {}, {});\n", SCRIPT, config.dump(),
                     nlohmann::json(shell::BRIDGE_HANDLER).dump(),
                     nlohmann::json(shell::BRIDGE_GLOBAL).dump());
}

}  // namespace korvane::bench
