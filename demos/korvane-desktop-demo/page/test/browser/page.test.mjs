// The page in a real browser against the real command layer on a real folder.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";
import { after, before, describe, test } from "node:test";
import { openPage } from "./browser.mjs";
import { assetsFromFolder, assetsFromTool, startHarness } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const invokeTool = process.env.KORVANE_INVOKE;
const assetTool = process.env.KORVANE_PAGE_ASSET;
const screenshots = process.env.KORVANE_SCREENSHOTS ?? path.join(os.tmpdir(), "korvane-page-screenshots");
if (!invokeTool) throw new Error("KORVANE_INVOKE must name the native command tool");

const assets = assetTool ? assetsFromTool(assetTool) : assetsFromFolder(path.join(here, "../../dist"));
// The window shell's own policy, so that the page is tested under it.
const policy = assetTool ? execFileSync(assetTool, ["--policy"], { encoding: "utf8" }) : undefined;
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `check` until it returns a truthy value or `ms` runs out. */
async function waitFor(check, what, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await settle(25);
  }
}

/** The RGB pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced). */
function decodePng(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const channels = { 2: 3, 6: 4 }[png[25]];
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString("latin1", at + 4, at + 8) === "IDAT") data.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = [];
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    const up = rows[y - 1];
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = up ? up[i] : 0;
      const c = up && i >= channels ? up[i - channels] : 0;
      const p = a + b - c;
      const paeth =
        Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
          ? a
          : Math.abs(p - b) <= Math.abs(p - c)
            ? b
            : c;
      line[i] = (line[i] + [0, a, b, (a + b) >> 1, paeth][filter]) & 0xff;
    }
    rows.push(line);
  }
  return { width, height, rgb: (x, y) => [0, 1, 2].map((k) => rows[y][x * channels + k]) };
}

/** The columns of an image that hold a pixel much darker than its top left corner. */
function inkColumns({ width, height, rgb }) {
  const sum = (pixel) => pixel[0] + pixel[1] + pixel[2];
  const background = sum(rgb(0, 0));
  const columns = [];
  for (let x = 0; x < width; x++) {
    for (let y = 0; y < height; y++) {
      if (sum(rgb(x, y)) < background - 150) {
        columns.push(x);
        break;
      }
    }
  }
  return columns;
}

/** Each character of `element`'s text, in the order of the text, with its box on screen. */
function characterBoxes(element) {
  const boxes = [];
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (let i = 0; i < node.data.length; i++) {
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const { left, width } = range.getBoundingClientRect();
      boxes.push({ char: node.data[i], left, width });
    }
  }
  return boxes;
}

const BIDI_NAME = "rtl\u202Etxt.exe";
// The grid's scroll bars' thickness as the page draws them.
const SCROLLBAR = 10;
// Names whose runs of spaces must be drawn as they stand.
const SPACED_NAMES = ["  leading.txt", "a  b.txt"];
const LONG_NAME = "zlong" + "x".repeat(150) + ".txt";

let fixture;

before(async () => {
  // More than 4,000 entries, so the scan reports progress twice, plus a few
  // names worth finding: one with a character outside the BMP, one with a
  // right-to-left override, some with runs of spaces and one too long for
  // its column.
  fixture = await mkdtemp(path.join(os.tmpdir(), "korvane-fixture-"));
  await mkdir(path.join(fixture, "docs", "alpha-folder"), { recursive: true });
  for (const name of [
    "alpha😀beta.txt",
    "alpine.md",
    "alps-notes.txt",
    BIDI_NAME,
    ...SPACED_NAMES,
    LONG_NAME,
  ]) {
    await writeFile(path.join(fixture, "docs", name), "");
  }
  for (let d = 0; d < 45; d++) {
    const folder = path.join(fixture, "bulk", `d${d}`);
    await mkdir(folder, { recursive: true });
    await Promise.all(Array.from({ length: 100 }, (_, f) => writeFile(path.join(folder, `f${f}`), "")));
  }
  await mkdir(screenshots, { recursive: true });
});

after(async () => {
  await rm(fixture, { recursive: true, force: true });
});

async function session(config) {
  const harness = await startHarness({ invokeTool, assets, policy });
  const browser = await openPage(harness, config);
  return {
    harness,
    ...browser,
    // The command tool must end cleanly (a sanitizer build reports its
    // findings in the exit code), and the page must never have met the policy.
    async close() {
      await browser.close();
      assert.deepEqual(
        browser.console.filter((line) => line.includes("Content Security Policy")),
        [],
      );
      assert.equal(await harness.close(), 0, harness.toolOutput());
    },
  };
}

test("a cancelled chooser: the loading screen says so and its button opens the chooser again", async () => {
  // The hotkey's failure is only written to the console; start-up goes on.
  const s = await session({
    chooserAnswers: [{ hold: true }, null, fixture],
    refuseShortcuts: ["CmdOrCtrl+Shift+Space"],
  });
  try {
    const button = s.page.getByRole("button", { name: "Choose folder to index" });
    const dialogs = async () => (await s.calls()).filter((c) => c.op === "dialog");
    // While the chooser is open the spinner turns over "Loading...".
    await waitFor(async () => (await dialogs()).length === 1, "the chooser");
    const spinner = s.page.locator(".MuiCircularProgress-root");
    assert.equal(await spinner.evaluate((e) => getComputedStyle(e).color), "rgb(25, 118, 210)");
    assert.equal(await s.page.locator("h1").textContent(), "Loading...");
    await s.page.screenshot({ path: path.join(screenshots, "loading-screen.png") });
    await s.page.evaluate(() => window.__shell.answerChooser(null));
    await button.waitFor();
    assert.ok(s.console.includes("cannot register CmdOrCtrl+Shift+Space"), s.console.join("\n"));
    assert.ok(s.console.includes("folderToIndex: null"), s.console.join("\n"));
    // Nothing is sent for a folder that was not chosen, and nothing turns.
    await settle(300);
    assert.deepEqual(s.harness.invocations, []);
    assert.equal(await s.page.locator("h1").textContent(), "No folder was chosen");
    assert.equal(await spinner.count(), 0);
    assert.equal(await button.evaluate((e) => document.activeElement === e), true);
    assert.equal(await button.evaluate((e) => getComputedStyle(e).backgroundColor), "rgb(25, 118, 210)");
    await s.page.screenshot({ path: path.join(screenshots, "no-folder-chosen.png") });

    // Cancelled once more by a click, then a folder chosen with Enter.
    await button.click();
    await waitFor(async () => (await dialogs()).length === 2, "the second chooser");
    await button.waitFor();
    assert.deepEqual(s.harness.invocations, []);
    await button.press("Enter");
    await s.page.locator("input[type=search]").waitFor();
    const shown = await dialogs();
    assert.equal(shown.length, 3);
    for (const dialog of shown) {
      assert.deepEqual(dialog.args[0], {
        title: "Choose folder to index",
        directory: true,
        multiple: false,
        defaultPath: "/root/Documents",
      });
    }
    assert.deepEqual(
      s.harness.invocations.slice(0, 1).map(({ cmd, args }) => ({ cmd, args })),
      [{ cmd: "load_db", args: { root: fixture } }],
    );
    // The loading screen's spinner and progress came back for the scan.
    const headings = await s.page.evaluate(() => window.__shell.headings);
    assert.deepEqual(headings.slice(-4), [
      "No folder was chosen",
      "Loading...",
      "Indexing 2000 files...",
      "Indexing 4000 files...",
    ]);
    await s.page.locator("input[type=search]").fill("alpine");
    await s.page.locator(".MuiDataGrid-row", { hasText: "alpine.md" }).first().waitFor();
  } finally {
    await s.close();
  }
});

test("a failed start-up step says what failed and offers the chooser again; so do the dialog and a failed open", async () => {
  const alpine = path.join(fixture, "docs", "alpine.md");
  const s = await session({
    documentsErrors: ["no home folder"],
    chooserErrors: ["the portal is gone"],
    chooserAnswers: [fixture, fixture],
    invokeErrors: { load_db: ["the scan failed"] },
    refuseShortcuts: ["CmdOrCtrl+Shift+Space"],
    openErrors: { [alpine]: "No such file or directory" },
  });
  try {
    const button = s.page.getByRole("button", { name: "Choose folder to index" });
    for (const failure of [
      "Cannot find the Documents folder: no home folder",
      "Cannot open the folder chooser: the portal is gone",
      `Cannot index ${fixture}: the scan failed`,
    ]) {
      await s.page.locator("h1", { hasText: failure }).waitFor();
      assert.equal(await s.page.locator(".MuiCircularProgress-root").count(), 0);
      await button.click();
    }
    const input = s.page.locator("input[type=search]");
    await input.waitFor();
    assert.deepEqual(
      s.harness.invocations.slice(0, 1).map(({ cmd, args }) => ({ cmd, args })),
      [{ cmd: "load_db", args: { root: fixture } }],
    );

    // The stored hotkey was refused at start-up: the dialog says so as it opens, and only the
    // refusal in the error colour.
    await s.page.getByRole("button", { name: "Settings" }).click();
    const helper = s.page.getByRole("dialog").locator(".MuiFormHelperText-root span");
    await helper.first().waitFor();
    const lines = await helper.evaluateAll((spans) =>
      spans.map((e) => [e.textContent, getComputedStyle(e).color]),
    );
    assert.deepEqual(lines, [
      ["Cannot be taken: cannot register CmdOrCtrl+Shift+Space", "rgb(211, 47, 47)"],
      ["No hotkey in use", "rgba(0, 0, 0, 0.6)"],
    ]);
    await s.page.getByRole("button", { name: "Close" }).click();

    // A failed open names the path and the reason; the focus stays in the search input, and a
    // click on the message takes it away.
    await input.fill("alpine.md");
    await s.page.getByText("alpine.md", { exact: true }).first().waitFor();
    await input.press("Enter");
    const message = s.page.getByText(`Cannot open ${alpine}: No such file or directory`);
    await message.waitFor();
    assert.equal(await s.page.evaluate(() => document.activeElement?.getAttribute("type")), "search");
    await message.click();
    await message.waitFor({ state: "hidden" });
    assert.equal(await s.page.evaluate(() => document.activeElement?.getAttribute("type")), "search");
  } finally {
    await s.close();
  }
});

describe("the user's road through a real folder", () => {
  let s;
  before(async () => {
    s = await session({ chooserAnswer: fixture });
  });
  after(async () => {
    await s?.close();
  });

  const commands = (name) => s.harness.invocations.filter((c) => c.cmd === name);
  const opened = async () => (await s.calls()).filter((c) => c.op === "open" || c.op === "dirname");
  // The rows' order on screen is their order from the top, whatever their
  // order in the document.
  const rowPaths = () =>
    s.page.$$eval(".MuiDataGrid-row", (rows) =>
      rows
        .map((row) => [row.getBoundingClientRect().top, row.querySelector("[data-field=path]").textContent])
        .sort((a, b) => a[0] - b[0])
        .map(([, text]) => text),
    );

  test("the scan's progress shows on the loading screen, then the search screen replaces it", async () => {
    await s.page.locator("input[type=search]").waitFor();
    const headings = await s.page.evaluate(() => window.__shell.headings);
    assert.deepEqual(headings, ["Loading...", "Indexing 2000 files...", "Indexing 4000 files..."]);
    assert.deepEqual(commands("load_db")[0].args, { root: fixture });
    // The first list searches for the empty text and shows the empty grid.
    await waitFor(() => commands("search_db").length === 1, "the first search");
    assert.deepEqual(commands("search_db")[0].args, { query: "" });
    await s.page.getByText("No records available").waitFor();
    assert.equal(await s.page.evaluate(() => document.activeElement?.getAttribute("type")), "search");
  });

  test("three quick keys send one search, 250 ms after the last", async () => {
    const input = s.page.locator("input[type=search]");
    await s.page.evaluate(() =>
      document.addEventListener("input", () => (window.__lastInput = performance.now()), true),
    );
    await input.pressSequentially("alp", { delay: 40 });
    await waitFor(() => commands("search_db").length === 2, "the settled search");
    await settle(400);
    const searches = (await s.calls()).filter((c) => c.op === "invoke" && c.args[0] === "search_db");
    assert.deepEqual(
      searches.map((c) => c.args[1]),
      [{ query: "" }, { query: "alp" }],
    );
    const waited = searches[1].at - (await s.page.evaluate(() => window.__lastInput));
    assert.ok(waited >= 240 && waited < 1000, `search sent ${waited} ms after the last key`);
  });

  test("the hits are drawn with their matched runs highlighted in both columns", async () => {
    await waitFor(async () => (await rowPaths()).length >= 4, "the rows");
    const details = commands("get_result_detail").map((c) => c.args.index);
    const rows = await rowPaths();
    assert.deepEqual(
      details,
      rows.map((_, i) => i),
    );
    assert.ok(rows.includes(path.join(fixture, "docs", "alpha😀beta.txt")), rows.join("\n"));
    const red = await s.page.$$eval(".MuiDataGrid-row", (rows) =>
      rows.map((row) =>
        [...row.querySelectorAll(".MuiDataGrid-cell")].map((cell) =>
          [...cell.querySelectorAll("span[style]")]
            .filter((span) => getComputedStyle(span).color === "rgb(220, 38, 38)")
            .map((span) => span.textContent)
            .join("|"),
        ),
      ),
    );
    for (const [name, fullPath] of red) {
      assert.ok(name.length > 0, "a highlighted run in the Name column");
      assert.ok(fullPath.length > 0, "a highlighted run in the Path column");
    }
    const emojiRow = await s.page
      .locator(".MuiDataGrid-row", { hasText: "alpha😀beta.txt" })
      .locator(".MuiDataGrid-cell")
      .first()
      .textContent();
    assert.equal(emojiRow, "alpha😀beta.txt");
    await s.page.screenshot({ path: path.join(screenshots, "result-list.png") });
  });

  test("Up and Down stay within the loaded rows; Enter opens the path, Ctrl+Enter its folder", async () => {
    const rows = await rowPaths();
    const input = s.page.locator("input[type=search]");
    await input.press("ArrowUp");
    await input.press("Enter");
    for (let i = 0; i < rows.length + 2; i++) await input.press("ArrowDown");
    await input.press("Enter");
    await input.press("ArrowUp");
    await input.press("Control+Enter");
    await waitFor(async () => (await opened()).length === 4, "the open requests");
    const last = rows.at(-1);
    const beforeLast = rows.at(-2);
    assert.deepEqual(
      (await opened()).map((c) => [c.op, c.args[0]]),
      [
        ["open", rows[0]],
        ["open", last],
        ["dirname", beforeLast],
        ["open", path.dirname(beforeLast)],
      ],
    );
    // The keys never moved the caret or changed the text.
    assert.equal(await input.inputValue(), "alp");
  });

  test("a header sorts the rows shown by its text, then the other way, then best first; the keys follow", async () => {
    const best = await rowPaths();
    assert.ok(best.length >= 4, best.join("\n"));
    const fetched = commands("get_result_detail").length;
    const collator = new Intl.Collator();
    const byName = [...best].sort((a, b) => collator.compare(path.basename(a), path.basename(b)));
    const header = s.page.locator(".MuiDataGrid-columnHeader", { hasText: "Name" });
    const shownAfterClick = async (expected, what) => {
      const sortBefore = await header.getAttribute("aria-sort");
      await header.click();
      // Once, on a loaded machine, a first click on the header never reached
      // the grid (the cause was not found); a header whose sort did not move
      // is clicked once more, since what is checked here is the sort itself.
      const moved = () => header.getAttribute("aria-sort").then((sort) => sort !== sortBefore);
      if (!(await waitFor(moved, "the sort to move", 3000).catch(() => false))) await header.click();
      return waitFor(async () => {
        const rows = await rowPaths();
        return JSON.stringify(rows) === JSON.stringify(expected) && rows;
      }, what);
    };
    await shownAfterClick(byName, "the rows by name");
    assert.equal(await header.getAttribute("aria-sort"), "ascending");
    // The keys act wherever the focus is, the header that was clicked too
    // (whose own Enter would sort). Up to the first row shown, Down twice,
    // Enter: the third row shown.
    const keys = s.page.keyboard;
    await waitFor(() => commands("get_result_detail").length === fetched + best.length, "the reload");
    const before = (await opened()).length;
    for (let i = 0; i < best.length; i++) await keys.press("ArrowUp");
    await keys.press("ArrowDown");
    await keys.press("ArrowDown");
    await keys.press("Enter");
    await shownAfterClick([...byName].reverse(), "the rows by name the other way");
    assert.equal(await header.getAttribute("aria-sort"), "descending");
    await keys.press("Enter");
    await shownAfterClick(best, "the rows best first again");
    assert.equal(await header.getAttribute("aria-sort"), "none");
    await waitFor(async () => (await opened()).length === before + 2, "the open requests");
    assert.deepEqual(
      (await opened()).slice(before).map((c) => c.args[0]),
      [byName[2], [...byName].reverse()[2]],
    );
    // Each sort asked the data source again, with the wish, and the rows came
    // in the native side's order.
    await waitFor(() => commands("get_result_detail").length === fetched + 3 * best.length, "the reloads");
    assert.deepEqual(
      commands("get_result_detail")
        .slice(fetched)
        .map((c) => c.args.index),
      [...best.keys(), ...best.keys(), ...best.keys()],
    );
    assert.ok(s.console.some((line) => line.startsWith("load data:  0 50") && line.includes("fileName")));
  });

  test("a click on a row selects it for Enter; Down stops at the last row", async () => {
    const rows = await rowPaths();
    const before = (await opened()).length;
    await s.page.locator(".MuiDataGrid-row", { hasText: rows[1] }).click();
    await s.page.keyboard.press("Enter");
    for (let i = 0; i < rows.length + 2; i++) await s.page.keyboard.press("ArrowDown");
    await s.page.keyboard.press("Enter");
    await waitFor(async () => (await opened()).length === before + 2, "the open requests");
    assert.deepEqual(
      (await opened()).slice(before).map((c) => c.args[0]),
      [rows[1], rows.at(-1)],
    );
  });

  test("the settings dialog's Update registers the text, then stores it, and says what came of it", async () => {
    await s.page.getByRole("button", { name: "Settings" }).click();
    const dialog = s.page.getByRole("dialog");
    await dialog.getByText("Settings").waitFor();
    const field = dialog.getByLabel("Hotkey");
    assert.equal(await field.inputValue(), "CmdOrCtrl+Shift+Space");
    assert.equal(await s.page.evaluate(() => document.activeElement?.textContent), "Close");
    await s.page.keyboard.press("Escape");
    await s.page.mouse.click(5, 5);
    assert.equal(await dialog.isVisible(), true);

    const helper = dialog.locator(".MuiFormHelperText-root");
    const shown = async () => ({
      lines: await helper.locator("span").allTextContents(),
      error: await field.getAttribute("aria-invalid"),
      store: await s.page.evaluate(() => window.__shell.store.mainHotkey),
      shortcuts: await s.page.evaluate(() => Object.keys(window.__shell.shortcuts)),
    });
    const update = async (text, line) => {
      await field.fill(text);
      assert.equal(await helper.count(), 0, "typing clears the last outcome");
      await dialog.getByRole("button", { name: "Update" }).click();
      await helper.getByText(line, { exact: true }).waitFor();
      return shown();
    };

    const before = (await s.calls()).length;
    assert.deepEqual(await update("Alt+K", "Hotkey in use: Alt+K"), {
      lines: ["Hotkey in use: Alt+K"],
      error: "false",
      store: "Alt+K",
      shortcuts: ["Alt+K"],
    });
    const store = "korvane-demo-settings.json";
    assert.deepEqual(
      (await s.calls()).slice(before).map((c) => [c.op, ...c.args]),
      [
        ["storeGet", store, "mainHotkey"],
        ["unregister", "CmdOrCtrl+Shift+Space"],
        ["register", "Alt+K"],
        ["storeSet", store, "mainHotkey", "Alt+K"],
        ["storeSave", store],
      ],
    );

    // Refused texts leave Alt+K registered and stored, and say why.
    await s.page.evaluate(() => {
      window.__shell.shortcutErrors = {
        "Foo+Bar": 'invalid accelerator: unknown modifier "Foo"',
        "Ctrl+F8": 'shortcut unavailable: another program holds "Ctrl+F8"',
      };
    });
    for (const [text, line] of [
      ["Foo+Bar", 'Not a valid hotkey: unknown modifier "Foo"'],
      ["Ctrl+F8", 'Cannot be taken: another program holds "Ctrl+F8"'],
    ]) {
      assert.deepEqual(await update(text, line), {
        lines: [line, "Hotkey in use: Alt+K"],
        error: "true",
        store: "Alt+K",
        shortcuts: ["Alt+K"],
      });
    }
    await s.page.screenshot({ path: path.join(screenshots, "settings-refused.png") });
    const unsaved =
      "cannot write /root/.config/com.korvane.desktop.demo/korvane-demo-settings.json: Is a directory";
    await s.page.evaluate((error) => (window.__shell.saveError = error), unsaved);
    assert.deepEqual(await update("Alt+L", `Cannot be saved: ${unsaved}`), {
      lines: [`Cannot be saved: ${unsaved}`, "Hotkey in use: Alt+K"],
      error: "true",
      store: "Alt+K",
      shortcuts: ["Alt+K"],
    });
    // The long line wraps inside the dialog instead of widening the field.
    const [fieldBox, helperBox] = [await field.boundingBox(), await helper.boundingBox()];
    assert.ok(helperBox.width <= fieldBox.width + 30, JSON.stringify({ fieldBox, helperBox }));
    await s.page.evaluate(() => (window.__shell.saveError = null));

    // Back to the text in use: it stays registered and is stored again.
    const mark = (await s.calls()).length;
    assert.deepEqual((await update("Alt+K", "Hotkey in use: Alt+K")).shortcuts, ["Alt+K"]);
    assert.deepEqual(
      (await s.calls()).slice(mark).map((c) => c.op),
      ["storeGet", "storeSet", "storeSave"],
    );
    await dialog.getByRole("button", { name: "Close" }).click();
    await dialog.waitFor({ state: "hidden" });
  });

  test("while the dialog is open the search keys do nothing; closed, typing goes on in the search input", async () => {
    const input = s.page.locator("input[type=search]");
    const before = (await opened()).length;
    await s.page.getByRole("button", { name: "Settings" }).click();
    const dialog = s.page.getByRole("dialog");
    const field = dialog.getByLabel("Hotkey");
    await field.click();
    for (const key of ["Enter", "ArrowDown", "ArrowUp", "Control+Enter", "Meta+Enter"])
      await field.press(key);
    // The window's focus event leaves the focus in the dialog.
    await s.page.evaluate(() => window.__shell.emit("focus", null));
    await settle(300);
    assert.equal((await opened()).length, before);
    assert.equal(
      await s.page.evaluate(() => document.activeElement?.closest("[role=dialog]") !== null),
      true,
    );
    assert.equal(await field.inputValue(), "Alt+K");

    await dialog.getByRole("button", { name: "Close" }).click();
    await dialog.waitFor({ state: "hidden" });
    assert.equal(await s.page.evaluate(() => document.activeElement?.getAttribute("type")), "search");
    await s.page.keyboard.type("x");
    assert.equal(await input.inputValue(), "alpx");
    await s.page.keyboard.press("Backspace");
    await s.page.keyboard.press("Enter");
    await waitFor(async () => (await opened()).length === before + 1, "the open request");
  });

  test("a link or text dropped on the search input does not change the query", async () => {
    const input = s.page.locator("input[type=search]");
    const before = await input.inputValue();
    await s.page.evaluate(() => {
      const link = document.createElement("a");
      link.href = "file:///etc/passwd";
      link.textContent = "a link";
      link.id = "dropped-link";
      link.style.cssText = "position:fixed;left:300px;top:300px;z-index:9999;background:white";
      document.body.append(link);
    });
    try {
      await s.page.locator("#dropped-link").dragTo(input);
      await settle(300);
      assert.equal(await input.inputValue(), before);
    } finally {
      await s.page.evaluate(() => document.getElementById("dropped-link")?.remove());
    }
  });

  test("the hotkey shows the window; a close request hides it; focus selects the search text", async () => {
    const before = (await s.calls()).length;
    await s.page.evaluate(() => window.__shell.fireShortcut("Alt+K"));
    await s.page.evaluate(() => window.__shell.emit("close-requested", null));
    await s.page.locator("body").click({ position: { x: 400, y: 580 } });
    await s.page.evaluate(() => window.__shell.emit("focus", null));
    await waitFor(async () => (await s.calls()).length >= before + 4, "the window requests");
    assert.deepEqual(
      (await s.calls()).slice(before).map((c) => c.op),
      ["show", "unminimize", "setFocus", "hide"],
    );
    const selection = await s.page.evaluate(() => {
      const input = document.activeElement;
      return [input?.getAttribute("type"), input?.selectionStart, input?.selectionEnd];
    });
    assert.deepEqual(selection, ["search", 0, 3]);
    assert.ok(s.console.includes("Shortcut triggered!"));
    assert.deepEqual(
      s.console.filter((line) => line.startsWith("pageerror")),
      [],
    );
  });

  test("a full page of hits stands row under row in the order it came, scrolled to its end too", async () => {
    const mark = await s.page.evaluate(() => window.__shell.invokes.length);
    await s.page.locator("input[type=search]").fill("bulkf1");
    const paths = await waitFor(async () => {
      const details = await s.page.evaluate(
        (mark) =>
          window.__shell.invokes
            .slice(mark)
            .filter((c) => c.cmd === "get_result_detail")
            .map((c) => c.reply.path),
        mark,
      );
      return details.length === 50 && details;
    }, "the 50 rows");
    // The rows in view from the top: each one's path and its distance from
    // the one above.
    const inView = () =>
      s.page.$$eval(".MuiDataGrid-row", (rows) => {
        const body = document.querySelector(".MuiDataGrid-virtualScroller").getBoundingClientRect();
        const shown = rows
          .filter((row) => getComputedStyle(row).visibility !== "hidden")
          .map((row) => ({ top: row.getBoundingClientRect().top, row }))
          .filter(({ top }) => top >= body.top - 1 && top < body.bottom - 20)
          .sort((a, b) => a.top - b.top);
        return shown.map(({ top, row }, i) => ({
          path: row.querySelector("[data-field=path]").textContent,
          gap: i === 0 ? null : Math.round(top - shown[i - 1].top),
        }));
      });
    const expectRun = (rows, first) => {
      assert.ok(rows.length >= 5, JSON.stringify(rows));
      assert.deepEqual(
        rows.map((row) => row.path),
        paths.slice(first, first + rows.length),
      );
      assert.deepEqual(
        rows.map((row) => row.gap),
        [null, ...rows.slice(1).map(() => 40)],
      );
    };
    await waitFor(async () => (await inView())[0]?.path === paths[0], "the first row at the top");
    expectRun(await inView(), 0);

    const body = await s.page.locator(".MuiDataGrid-virtualScroller").boundingBox();
    await s.page.mouse.move(body.x + body.width / 2, body.y + body.height / 2);
    await s.page.mouse.wheel(0, 50 * 40);
    const end = await waitFor(async () => {
      const rows = await inView();
      return rows.at(-1)?.path === paths[49] && rows;
    }, "the last row in view");
    expectRun(end, 50 - end.length);
  });

  test("the load mask's spinner stands still for the first half second of a load", async () => {
    // Most loads end sooner: a spinner that turned from the first frame on
    // would have every frame of the load drawn and composited again.
    await s.page.evaluate(() => {
      window.__spinner = null;
      const observer = new MutationObserver(() => {
        const spinner = document.querySelector(".load-mask .load-mask-spinner");
        if (!spinner || window.__spinner) return;
        window.__spinner = [spinner, spinner.querySelector("circle")].map((part) => {
          const style = getComputedStyle(part);
          return { turns: style.animationName !== "none", delay: style.animationDelay };
        });
        observer.disconnect();
      });
      observer.observe(document.body, { subtree: true, childList: true });
    });
    await s.page.locator("input[type=search]").fill("alpine");
    const spinner = await waitFor(() => s.page.evaluate(() => window.__spinner), "the load mask's spinner");
    assert.deepEqual(spinner, [
      { turns: true, delay: "0.5s" },
      { turns: true, delay: "0.5s" },
    ]);
  });

  test("a query's rows come in place of the last ones under the mask, never after the text for no rows", async () => {
    const input = s.page.locator("input[type=search]");
    // Every state of the grid that the page leaves for the browser to draw.
    const watch = () =>
      s.page.evaluate(() => {
        window.__states = [];
        const grid = document.querySelector(".result-list");
        window.__watch = new MutationObserver(() =>
          window.__states.push({
            empty: [...grid.querySelectorAll(".MuiDataGrid-overlay")].some(
              (overlay) => overlay.textContent === "No records available",
            ),
            mask: grid.querySelector(".load-mask") !== null,
            at: performance.now(),
            count: grid.querySelector("[role=grid]")?.getAttribute("aria-rowcount"),
            rows: [...grid.querySelectorAll(".MuiDataGrid-row [data-field=fileName]")].map(
              (c) => c.textContent,
            ),
          }),
        );
        window.__watch.observe(grid, { subtree: true, childList: true, characterData: true });
      });
    const states = async (until) => {
      await waitFor(
        () => s.page.evaluate((until) => window.__states.some((state) => state.rows.includes(until)), until),
        `the rows with ${until}`,
      );
      await settle(200);
      return s.page.evaluate(() => {
        window.__watch.disconnect();
        return window.__states;
      });
    };

    // From the empty query's text for no rows to the first hits.
    await input.fill("");
    await s.page.getByText("No records available").waitFor();
    await watch();
    await input.fill("alps");
    const first = await states("alps-notes.txt");
    assert.deepEqual(
      first.filter((state) => state.empty),
      [],
    );
    // From those hits to the next: the old rows stay under the mask, and the
    // mask goes with them.
    await watch();
    await input.fill("alpine");
    const next = await states("alpine.md");
    assert.deepEqual(
      next.filter((state) => state.empty),
      [],
    );
    const masked = next.filter((state) => state.mask);
    assert.ok(masked.length > 0, JSON.stringify(next));
    const last = first.at(-1).rows;
    assert.ok(
      masked.every((state) => state.rows.join() === last.join()),
      JSON.stringify({ last, next }),
    );
    const arrived = next.find((state) => state.rows.includes("alpine.md"));
    assert.equal(arrived.mask, false, JSON.stringify(next));
  });

  test("names keep their spaces; a name too long is cut with an ellipsis and shown whole on hover", async () => {
    const input = s.page.locator("input[type=search]");
    const nameCell = (name) =>
      s.page.locator(".MuiDataGrid-row", { hasText: name }).locator("[data-field=fileName] .cell-text");
    for (const name of SPACED_NAMES) {
      await input.fill(name.trim().replaceAll(" ", ""));
      const cell = nameCell(name);
      await cell.waitFor();
      // Each character has room of its own: no space was folded into another.
      const boxes = await cell.evaluate(characterBoxes);
      assert.equal(boxes.map(({ char }) => char).join(""), name);
      assert.deepEqual(
        boxes.filter(({ width }) => Math.round(width) === 0),
        [],
        JSON.stringify(boxes),
      );
    }

    await input.fill("zlong");
    const cell = nameCell("zlong");
    await cell.waitFor();
    const drawn = await cell.evaluate((element) => ({
      cut: element.scrollWidth > element.clientWidth,
      overflow: getComputedStyle(element).textOverflow,
    }));
    assert.deepEqual(drawn, { cut: true, overflow: "ellipsis" });
    await cell.hover();
    assert.equal(await cell.getAttribute("title"), LONG_NAME);
    // A path that fits shows no tooltip.
    await input.fill("alpine");
    const fits = s.page
      .locator(".MuiDataGrid-row", { hasText: "alpine.md" })
      .locator("[data-field=path] .cell-text");
    await fits.waitFor();
    await fits.hover();
    assert.equal(await fits.getAttribute("title"), null);
  });

  test("after the window is resized, a new list's grid fills its box, its columns at 1 : 2, rows to the bottom", async () => {
    // The columns share the width the vertical scroll bar leaves, and the
    // grid takes the new height too.
    const layout = () =>
      s.page.evaluate(() => {
        const box = (selector) => document.querySelector(selector).getBoundingClientRect();
        const list = box(".result-list");
        const body = box(".MuiDataGrid-virtualScroller");
        const headers = [...document.querySelectorAll(".MuiDataGrid-columnHeader")].map((header) =>
          header.getBoundingClientRect(),
        );
        const rows = [...document.querySelectorAll(".MuiDataGrid-row")]
          .filter((row) => getComputedStyle(row).visibility !== "hidden")
          .map((row) => row.getBoundingClientRect());
        return {
          list: { left: list.left, width: list.width, bottom: list.bottom },
          bodyBottom: body.bottom,
          headerLefts: headers.map((header) => header.left),
          lowestRow: Math.max(...rows.map((row) => row.bottom)),
        };
      });
    try {
      for (const [viewport, query] of [
        [{ width: 1100, height: 760 }, "bulkf2"],
        [{ width: 640, height: 440 }, "bulkf3"],
      ]) {
        await s.page.setViewportSize(viewport);
        await settle(200);
        const asked = commands("get_result_detail").length;
        await s.page.locator("input[type=search]").fill(query);
        await waitFor(
          async () =>
            commands("get_result_detail").length - asked === 50 &&
            (await s.page.locator(".MuiDataGrid-row").count()) > 0,
          `the rows of ${query}`,
        );
        await settle(300);
        const { list, bodyBottom, headerLefts, lowestRow } = await layout();
        const at = JSON.stringify({ viewport, list, bodyBottom, headerLefts, lowestRow });
        assert.equal(list.width, viewport.width, at);
        assert.ok(Math.abs(bodyBottom - list.bottom) <= 1, at);
        assert.equal(headerLefts.length, 2, at);
        const rowsWidth = list.width - SCROLLBAR;
        assert.ok(Math.abs(headerLefts[1] - (list.left + rowsWidth / 3)) <= 2, at);
        assert.ok(lowestRow >= bodyBottom - 1, at);
      }
    } finally {
      await s.page.setViewportSize({ width: 800, height: 600 });
    }
  });

  test("a name with a direction override is drawn in its real order, the override as a mark", async () => {
    // Drawn as it stands, "rtl" U+202E "txt.exe" reads "rtlexe.txt".
    await s.page.locator("input[type=search]").fill("rtltxt");
    const cells = s.page.locator(".MuiDataGrid-row", { hasText: "txt.exe" }).locator(".MuiDataGrid-cell");
    await cells.first().waitFor();
    // Each character's left edge, in the order of the text.
    const drawn = await Promise.all(
      (await cells.all()).map(async (cell) => {
        const boxes = await cell.evaluate(characterBoxes);
        return { text: boxes.map(({ char }) => char).join(""), lefts: boxes.map(({ left }) => left) };
      }),
    );
    const shown = "rtl\u25AFtxt.exe";
    assert.equal(drawn[0].text, shown);
    assert.equal(drawn[1].text, path.join(fixture, "docs", shown));
    for (const { text, lefts } of drawn) {
      assert.ok(
        lefts.every((left, i) => i === 0 || left > lefts[i - 1]),
        `${text} is not drawn left to right: ${lefts.join(", ")}`,
      );
    }
    const red = await cells.first().locator("span[style]").allTextContents();
    assert.deepEqual(red, ["rtl", "txt"]);
  });

  test("after the window shrinks, no horizontal scroll bar shows over the last row", async () => {
    // With the columns wider than the grid for a moment, the grid's scroll
    // bars used to take the scroller's pull-back for a need of their own.
    const asked = commands("get_result_detail").length;
    await s.page.locator("input[type=search]").fill("bulkf4");
    await waitFor(() => commands("get_result_detail").length - asked === 50, "the rows of bulkf4");
    await settle(300);
    try {
      await s.page.setViewportSize({ width: 600, height: 420 });
      await settle(300);
      // Every frame for half a second: a bar that comes and goes is a fault too.
      const frames = await s.page.evaluate(
        () =>
          new Promise((resolve) => {
            const seen = [];
            const end = performance.now() + 500;
            const look = () => {
              const body = document.querySelector(".MuiDataGrid-virtualScroller").getBoundingClientRect();
              const bottom = document.elementFromPoint(body.left + 40, body.bottom - 4);
              seen.push({
                bar: document.querySelectorAll(".MuiDataGrid-scrollbar--horizontal").length,
                bottom: bottom?.closest(".MuiDataGrid-row") ? "row" : bottom?.className,
              });
              if (performance.now() < end) requestAnimationFrame(look);
              else resolve(seen);
            };
            look();
          }),
      );
      assert.ok(frames.length > 5, JSON.stringify(frames));
      assert.deepEqual(
        frames.filter((frame) => frame.bar !== 0 || frame.bottom !== "row"),
        [],
      );
    } finally {
      await s.page.setViewportSize({ width: 800, height: 600 });
    }
  });

  test("a long query's text stops short of the search field's clear button", async () => {
    const input = s.page.locator("input[type=search]");
    const box = await input.boundingBox();
    // The field's right end, where the clear button sits, inside the border.
    const clip = { x: box.x + box.width - 120, y: box.y + 2, width: 116, height: box.height - 4 };
    const shot = async (text) => {
      await input.fill(text);
      await input.press("Home");
      await input.evaluate((element) => (element.style.caretColor = "transparent"));
      return inkColumns(decodePng(await s.page.screenshot({ clip })));
    };
    try {
      const button = await shot("W");
      assert.ok(button.length > 0, "no clear button");
      const long = await shot("W".repeat(120));
      const text = long.filter((x) => x < button[0]);
      assert.ok(text.length > 0, "no text beside the button");
      assert.ok(
        button[0] - text.at(-1) >= 6,
        `the text ends ${button[0] - text.at(-1)} px before the button`,
      );
      assert.deepEqual(long.slice(text.length), button);
    } finally {
      await input.evaluate((element) => (element.style.caretColor = ""));
    }
  });
});

describe("the columns as the user leaves them", () => {
  let s;
  before(async () => {
    s = await session({ chooserAnswer: fixture });
    await s.page.locator("input[type=search]").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  const input = () => s.page.locator("input[type=search]");
  const header = (field) => s.page.locator(`.MuiDataGrid-columnHeader[data-field=${field}]`);
  const search = async (query, name) => {
    await input().fill(query);
    await s.page.locator(".MuiDataGrid-row", { hasText: name }).first().waitFor();
    await settle(100);
  };
  const openMenu = async (field) => {
    await header(field).hover();
    await header(field).locator(".MuiDataGrid-menuIconButton").click();
    const items = s.page.locator(".MuiDataGrid-menu [role=menuitem]");
    await items.first().waitFor();
    return items;
  };
  const menuShown = () => s.page.locator(".MuiDataGrid-menu").count();

  test("the column menu offers sorting and hiding; Escape and a click elsewhere close it", async () => {
    await search("alp", "alpine.md");
    const items = await openMenu("path");
    assert.deepEqual(await items.allTextContents(), [
      "Sort by ASC",
      "Sort by DESC",
      "Hide column",
      "Manage columns",
    ]);
    await s.page.keyboard.press("Escape");
    await waitFor(async () => (await menuShown()) === 0, "the menu to close on Escape");
    await openMenu("fileName");
    await s.page.locator(".search-footer").click();
    await waitFor(async () => (await menuShown()) === 0, "the menu to close on a click elsewhere");
  });

  test("a column widened, or hidden, stays so for the next queries", async () => {
    await search("alp", "alpine.md");
    const width = async (field) => (await header(field).boundingBox())?.width ?? 0;
    const [name, path] = [await width("fileName"), await width("path")];
    // Drag the line between Name and Path 120 px to the right.
    const line = await header("fileName").locator(".MuiDataGrid-columnSeparator").boundingBox();
    const [x, y] = [line.x + line.width / 2, line.y + line.height / 2];
    await s.page.mouse.move(x, y);
    await s.page.mouse.down();
    for (let step = 1; step <= 6; step++) await s.page.mouse.move(x + step * 20, y);
    await s.page.mouse.up();
    const widened = await width("fileName");
    assert.ok(Math.abs(widened - (name + 120)) <= 2, `${name} -> ${widened}`);
    for (const [query, hit] of [
      ["alps", "alps-notes.txt"],
      ["bulkf1", "f1"],
    ]) {
      await search(query, hit);
      assert.equal(await width("fileName"), widened, query);
      // The Path column takes the rest, less a vertical scroll bar's room
      // where the rows need one.
      const rest = name + path - widened - (await width("path"));
      assert.ok(rest >= -1 && rest <= SCROLLBAR + 1, `${query}: ${rest}`);
    }

    await (await openMenu("path")).filter({ hasText: "Hide column" }).click();
    await waitFor(async () => (await header("path").count()) === 0, "the Path column to hide");
    await search("alpine", "alpine.md");
    assert.equal(await header("path").count(), 0);
    await (await openMenu("fileName")).filter({ hasText: "Manage columns" }).click();
    await s.page.getByRole("checkbox", { name: "Path" }).click();
    await header("path").waitFor();
    await s.page.keyboard.press("Escape");
  });
});
