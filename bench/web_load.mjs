// Page load to the first complete frame, for bench/web.py: Daywell's page and
// the bare page (bench/bare_canvas.html), both from disk, opened in turn in
// the same headless chromium, each in a fresh browser context. A frame counts
// from the navigation's start to the animation frame after the picture was
// put on the canvas. Prints one JSON object: the times in milliseconds.
//
//   node bench/web_load.mjs SITE_DIR NODE_MODULES_DIR ROUNDS
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const [site, modules, rounds] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), "node_modules", "_"));
const { chromium } = require("playwright-core");

const pages = {
  daywell: {
    url: pathToFileURL(path.resolve(site, "index.html")).href,
    ready: () => window.daywellPage && window.daywellPage.firstFrame !== null,
    time: () => window.daywellPage.firstFrame,
  },
  bare: {
    url: pathToFileURL(path.join(path.dirname(fileURLToPath(import.meta.url)), "bare_canvas.html")).href,
    ready: () => window.firstFrame !== undefined,
    time: () => window.firstFrame,
  },
};

const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const browser = await chromium.launch({ executablePath: process.env.DAYWELL_CHROMIUM || "/usr/bin/chromium", args });
const times = { daywell: [], bare: [] };
// One unmeasured round first: the browser's own start-up is in neither.
for (let round = -1; round < Number(rounds); round++) {
  for (const [name, page] of Object.entries(pages)) {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const tab = await context.newPage();
    await tab.goto(page.url);
    await tab.waitForFunction(page.ready);
    const time = await tab.evaluate(page.time);
    if (round >= 0) {
      times[name].push(time);
    }
    await context.close();
  }
}
await browser.close();
console.log(JSON.stringify(times));
