// The browser's timings, for bench/web.py, all in the same headless chromium,
// each page from disk and in a fresh browser context:
//  - page load to the first complete frame: Daywell's page, the bare page
//    (bench/bare_canvas.html) and the floor page (a minimal WebAssembly module
//    putting one ImageData on the canvas), opened in turn; a frame counts from
//    the navigation's start to the animation frame after the picture was put
//    on the canvas;
//  - key to frame: Daywell's page (at its date field) and the floor page open
//    side by side, a key pressed in each in turn ("1", then Backspace to take
//    it away); a key counts from its keydown event's time to the animation
//    frame after the canvas was next given a picture (putImageData).
// Prints one JSON object: the times in milliseconds.
//
//   node bench/web_load.mjs SITE_DIR NODE_MODULES_DIR ROUNDS FLOOR_PAGE KEYS
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const [site, modules, rounds, floorPage, keys] = process.argv.slice(2);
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
  floor: {
    url: pathToFileURL(path.resolve(floorPage)).href,
    ready: () => window.firstFrame !== undefined,
    time: () => window.firstFrame,
  },
};

// Watches, inside a page, for a keydown and the first frame after the canvas
// is next given a picture.
function watchKeys() {
  const watch = { keydown: null, painted: null, waiting: false };
  window.benchKeys = watch;
  window.addEventListener("keydown", (event) => {
    watch.keydown = event.timeStamp;
    watch.painted = null;
    watch.waiting = true;
  }, true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (watch.waiting) {
      watch.waiting = false;
      requestAnimationFrame(() => { watch.painted = performance.now(); });
    }
  };
}

const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const browser = await chromium.launch({ executablePath: process.env.DAYWELL_CHROMIUM || "/usr/bin/chromium", args });
const times = { daywell: [], bare: [], floor: [] };
// One unmeasured round first: the browser's own start-up is in none.
for (let round = -1; round < Number(rounds); round++) {
  // Which page opens first turns round by round.
  const names = Object.keys(pages);
  const order = names.slice(((round % names.length) + names.length) % names.length)
    .concat(names.slice(0, ((round % names.length) + names.length) % names.length));
  for (const name of order) {
    const page = pages[name];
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

const tabs = {};
for (const name of ["daywell", "floor"]) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const tab = await context.newPage();
  await tab.addInitScript(watchKeys);
  await tab.goto(pages[name].url);
  await tab.waitForFunction(pages[name].ready);
  tabs[name] = tab;
}
// Daywell to its date field, where "1" and Backspace change the picture.
await tabs.daywell.keyboard.press("y");
await tabs.daywell.waitForFunction(() => window.benchKeys.painted !== null);
const key = { daywell: [], floor: [] };
const cycle = ["1", "Backspace"];
for (let sample = 0; sample < Number(keys); sample++) {
  for (const name of sample % 2 === 0 ? ["daywell", "floor"] : ["floor", "daywell"]) {
    const tab = tabs[name];
    await tab.keyboard.press(cycle[sample % cycle.length]);
    await tab.waitForFunction(() => window.benchKeys.painted !== null);
    key[name].push(await tab.evaluate(() => window.benchKeys.painted - window.benchKeys.keydown));
  }
}
times.key = key;
await browser.close();
console.log(JSON.stringify(times));
