// The page as a person gets it: from disk and from a static server, with no
// request by the page after it has loaded; the picture as exact square blocks
// of device pixels on a high-DPI screen, at the largest whole factor that
// fits; F11 and Alt+Enter for the full screen; the README's picture of it;
// audio refused or failing, which leaves the keys and the beeps' pauses as
// they are.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import {
  HEIGHT, WIDTH, canvasPixels, differences, fileUrl, launch, openPage, pageStatus, readPng,
  serveSite, site, snap, splitKeys, waitForKeyWait,
} from "./support.mjs";

const SOURCE_DIR = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const README_PICTURE = path.join(SOURCE_DIR, "docs", "web.png");

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

// Types a whole run and waits for the results screen.
async function typeToResults(page, keys) {
  for (const key of splitKeys(keys)) {
    await page.keyboard.press(key);
  }
  await waitForKeyWait(page, splitKeys(keys).length + 1);
}

// What the browser itself asks for, besides the page: the icon it shows for
// the page, and, over http, the service worker, which keeps the site's files.
const ICON = "icon-192.png";
const WORKER = "service_worker.js";

for (const where of ["disk (file://)", "a static server on 127.0.0.1"]) {
  test(`from ${where}: the whole run, and no request by the page after it has loaded`, async () => {
    const server = where.startsWith("disk") ? null : await serveSite();
    const url = server ? server.url : fileUrl();
    const requests = [];
    let loaded = false;
    const context = await browser.newContext();
    context.on("request", (request) => requests.push({
      url: request.url(), afterLoad: loaded, byWorker: request.serviceWorker() !== null,
    }));
    await context.addInitScript(() => {
      const fixed = new Date(1998, 5, 15, 12).getTime();
      const Real = Date;
      window.Date = class extends Real {
        constructor(...parts) { if (parts.length === 0) { super(fixed); } else { super(...parts); } }
        static now() { return fixed; }
      };
    });
    const page = await context.newPage();
    await page.goto(url, { waitUntil: "load" });
    loaded = true;
    await waitForKeyWait(page, 1);
    if (server) {
      // The worker has kept the site once it is active.
      await page.evaluate(() => navigator.serviceWorker.ready);
    }
    const beforeRun = requests.length;
    const keys = "y03-20-1991";
    await typeToResults(page, keys);
    const expected = snap("06-15-1998", keys + "q");
    const { count } = differences(await canvasPixels(page), expected.pictures.at(-1), WIDTH);
    assert.equal(count, 0, "the results screen as daywell-snap draws it");
    await page.keyboard.press("q");
    await page.click("#again");
    await waitForKeyWait(page, splitKeys(keys).length + 2);

    const name = (request) => new URL(request.url).pathname.split("/").pop();
    const byPage = requests.filter((r) => !r.byWorker && ![ICON, WORKER].includes(name(r)));
    assert.deepEqual(byPage.filter((r) => r.afterLoad), [], "no request by the page after its load");
    assert.deepEqual(byPage.map(name).sort(), [server ? "" : "index.html", "daywell.js"].sort());
    assert.deepEqual(requests.slice(beforeRun).filter((r) => name(r) !== ICON), [],
                     "no request while the program runs");
    const kept = requests.filter((r) => r.byWorker && name(r) !== WORKER).map(name).sort();
    if (server) {
      assert.deepEqual(kept, fs.readdirSync(site).filter((file) => file !== WORKER).sort(),
                       "the service worker asks for each file of the site once");
      assert.deepEqual(server.requests.sort(), requests.map((r) => new URL(r.url).pathname).sort(),
                       "the server was asked for what the browser asked for");
      await server.close();
    } else {
      assert.deepEqual(kept, [], "no service worker for a page on disk");
      assert.ok(!requests.some((r) => name(r) === WORKER), "no service worker for a page on disk");
    }
    await context.close();
  });
}

// The canvas as the screen shows it, in device pixels.
async function shownCanvas(page) {
  const box = await page.locator("#screen").boundingBox();
  const picture = readPng(await page.screenshot({ clip: box, scale: "device" }));
  return { box, picture };
}

test("a high-DPI screen shows every pixel as an exact block of device pixels", async () => {
  const keys = "y03-20-1991";
  const expected = snap("06-15-1998", keys + "q").pictures.at(-1);
  // The factor is the largest whole one for which 640 x 480 fits the device pixels.
  const screens = [
    { viewport: { width: 800, height: 600 }, deviceScaleFactor: 2, factor: 2 },
    { viewport: { width: 1919, height: 1100 }, deviceScaleFactor: 1, factor: 2 },
    { viewport: { width: 700, height: 500 }, deviceScaleFactor: 3, factor: 3 },
    { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1.5, factor: 2 },
  ];
  for (const screen of screens) {
    const { context, page } = await openPage(browser, { today: "06-15-1998", ...screen });
    await typeToResults(page, keys);
    const { box, picture } = await shownCanvas(page);
    const factor = screen.factor;
    const name = `${screen.viewport.width} x ${screen.viewport.height} at ${screen.deviceScaleFactor}`;
    assert.equal(picture.width, WIDTH * factor, `${name}: the canvas's width in device pixels`);
    assert.equal(picture.height, HEIGHT * factor, `${name}: the canvas's height in device pixels`);
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= screen.viewport.width &&
              box.y + box.height <= screen.viewport.height, `${name}: the canvas fits`);
    assert.ok(WIDTH * (factor + 1) > screen.viewport.width * screen.deviceScaleFactor ||
              HEIGHT * (factor + 1) > screen.viewport.height * screen.deviceScaleFactor,
              `${name}: no larger factor fits`);
    // Every device pixel is the colour of the picture pixel it belongs to.
    const scaled = Buffer.alloc(picture.rgba.length);
    for (let y = 0; y < picture.height; y++) {
      for (let x = 0; x < picture.width; x++) {
        const from = (Math.floor(y / factor) * WIDTH + Math.floor(x / factor)) * 4;
        expected.copy(scaled, (y * picture.width + x) * 4, from, from + 4);
      }
    }
    const { count, first } = differences(picture.rgba, scaled, picture.width);
    assert.equal(count, 0, `${name}: ${count} device pixels off, the first at ${JSON.stringify(first)}`);
    await context.close();
  }
});

test("a phone's screen holds the whole picture, upright and turned", async () => {
  for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    const { context, page } = await openPage(browser, {
      today: "06-15-1998", viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    const box = await page.locator("#screen").boundingBox();
    const name = JSON.stringify(viewport);
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.01 &&
              box.y + box.height <= viewport.height + 0.01, `${name}: the canvas fits`);
    // A whole number of device pixels for every picture pixel, as large as fits.
    const factor = Math.floor(Math.min(viewport.width * 3 / WIDTH, viewport.height * 3 / HEIGHT));
    assert.ok(Math.abs(box.width * 3 - WIDTH * factor) < 0.5, `${name}: ${box.width * 3} device pixels wide`);
    await context.close();
  }
});

test("F11 and Alt+Enter switch the full screen on and off; neither is a keystroke", async () => {
  const { context, page } = await openPage(browser, { today: "06-15-1998" });
  const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await fullScreen(), false);
  assert.deepEqual(await page.evaluate(() => window.daywellPage.keysGiven), []);
  await context.close();
});

// The README's picture of the page: the results screen in an 800 x 600 window.
// DAYWELL_UPDATE_DOCS=1 writes it afresh after a change to the screens.
test("the README's picture of the page is the page", async () => {
  const { context, page } = await openPage(browser, { today: "06-15-1998" });
  await typeToResults(page, "y03-20-1991");
  const shot = await page.screenshot();
  if (process.env.DAYWELL_UPDATE_DOCS === "1") {
    fs.writeFileSync(README_PICTURE, shot);
  }
  const now = readPng(shot);
  const recorded = readPng(fs.readFileSync(README_PICTURE));
  assert.equal(differences(now.rgba, recorded.rgba, now.width).count, 0,
               "docs/web.png differs from the page (DAYWELL_UPDATE_DOCS=1 writes it anew)");
  assert.ok(fs.readFileSync(path.join(SOURCE_DIR, "README.md"), "utf8").includes("](docs/web.png)"),
            "README.md shows docs/web.png");
  await context.close();
});

// Audio faults, each made by a script run before the page's own: the run goes
// on as without a sound device, every key taken, every beep a pause, no error.
const AUDIO_FAULTS = {
  "audio refused": () => {
    window.AudioContext = class {
      constructor() { throw new DOMException("refused", "NotAllowedError"); }
    };
  },
  "the oscillator failing": () => {
    AudioContext.prototype.createOscillator = function () { throw new Error("no oscillator"); };
  },
};
for (const [fault, before] of Object.entries(AUDIO_FAULTS)) {
  test(`with ${fault}, the keys reach the program and each beep is its pause`, async () => {
    const { context, page, problems } = await openPage(browser, { today: "06-15-1998", before });
    const keys = "y01-45-1990";
    const expected = snap("06-15-1998", keys + "q");
    const beeps = Number(/^beeps (\d+)$/m.exec(expected.ending)[1]);
    assert.ok(beeps > 0, "the keys make a beep");
    await typeToResults(page, keys);
    const status = await pageStatus(page);
    assert.equal(status.beeps, beeps, "every beep, as daywell-snap counts them");
    const { count } = differences(await canvasPixels(page), expected.pictures.at(-1), WIDTH);
    assert.equal(count, 0, "the screen after the keys as daywell-snap draws it");
    assert.deepEqual(problems, [], "no page error");
    await context.close();
  });
}
