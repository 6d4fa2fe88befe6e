// Starts Debian's Chromium through playwright-core, headless and with a
// fresh profile; never downloads a browser.
import { mkdtemp, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

/**
 * A browser page served by `harness` whose window shell is the fake bridge,
 * configured by `config`.
 */
export async function openPage(harness, config, { colorScheme = "light" } = {}) {
  const profile = await mkdtemp(path.join(os.tmpdir(), "korvane-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 800, height: 600 },
    colorScheme,
  });
  const bridge = await readFile(path.join(here, "fake-bridge.js"), "utf8");
  await context.addInitScript(`window.__SHELL_CONFIG__ = ${JSON.stringify(config)};\n${bridge}`);
  const page = context.pages()[0] ?? (await context.newPage());
  const console = [];
  page.on("console", (message) => console.push(message.text()));
  page.on("pageerror", (error) => console.push(`pageerror: ${error.message}`));
  await page.goto(harness.url);
  return {
    page,
    console,
    calls: () => page.evaluate(() => window.__shell.calls),
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
