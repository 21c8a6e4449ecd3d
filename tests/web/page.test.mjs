// The page as a person gets it: from disk and from a static server, with no
// request by the page after it has loaded; the picture at the largest scale that fits, a
// whole one where that fills at least 90 % of the screen, drawn
// nearest-neighbour, on desktops and phones, sized before it is first drawn;
// pinch-zoom, and an on-screen keyboard that covers part of the page; F11 and
// Alt+Enter for the full screen; the README's picture of it; audio refused or
// failing, which leaves the keys and the beeps' pauses as they are.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  HEIGHT, WIDTH, canvasPixels, differences, fileUrl, launch, openPage, pageStatus, pinDate, readPng,
  serveSite, site, snap, sourceDir, splitKeys, typeToResults, waitForKeyWait,
} from "./support.mjs";

const README_PICTURE = path.join(sourceDir, "docs", "web.png");

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

// What the browser itself asks for, besides the page: the icon it shows for
// the page, and, over http, the service worker, which keeps the site's files.
const ICON = "icon-192.png";
const WORKER = "service_worker.js";

for (const where of ["disk (file://)", "a static server on 127.0.0.1"]) {
  test(`from ${where}: the whole run, and no request by the page after it has loaded`, async (t) => {
    const server = where.startsWith("disk") ? null : await serveSite();
    t.after(() => server?.close());
    const url = server ? server.url : fileUrl();
    const requests = [];
    let loaded = false;
    const context = await browser.newContext();
    t.after(() => context.close());
    context.on("request", (request) => requests.push({
      url: request.url(), afterLoad: loaded, byWorker: request.serviceWorker() !== null,
    }));
    await context.addInitScript(pinDate("06-15-1998"));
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
    assert.deepEqual(byPage.map(name), [server ? "" : "index.html"], "the page alone, its script inside it");
    assert.deepEqual(requests.slice(beforeRun).filter((r) => name(r) !== ICON), [],
                     "no request while the program runs");
    const kept = requests.filter((r) => r.byWorker && name(r) !== WORKER).map(name).sort();
    if (server) {
      assert.deepEqual(kept, fs.readdirSync(site).filter((file) => file !== WORKER).sort(),
                       "the service worker asks for each file of the site once");
      assert.deepEqual(server.requests.sort(), requests.map((r) => new URL(r.url).pathname).sort(),
                       "the server was asked for what the browser asked for");
    } else {
      assert.deepEqual(kept, [], "no service worker for a page on disk");
      assert.ok(!requests.some((r) => name(r) === WORKER), "no service worker for a page on disk");
    }
  });
}

// Every layout shift the page makes, as the browser measures them for its
// cumulative layout shift.
const recordShifts = () => {
  window.testShifts = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.testShifts.push(entry.value);
    }
  }).observe({ type: "layout-shift", buffered: true });
};

// The canvas as the screen shows it: its box in CSS pixels, and the device
// pixels of the page's screenshot that it covers.
async function shownCanvas(page, ratio) {
  const box = await page.locator("#screen").boundingBox();
  const shot = readPng(await page.screenshot({ scale: "device" }));
  const left = Math.round(box.x * ratio);
  const top = Math.round(box.y * ratio);
  const width = Math.round(box.width * ratio);
  const height = Math.round(box.height * ratio);
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    shot.rgba.copy(rgba, y * width * 4, ((top + y) * shot.width + left) * 4,
                   ((top + y) * shot.width + left + width) * 4);
  }
  return { box, device: { left, top }, picture: { width, height, rgba } };
}

// The device pixels whose colour is none of the picture pixels they cover: a
// picture drawn nearest-neighbour has none. At a whole scale each device pixel
// covers one picture pixel, so every picture pixel is an exact block.
function notNearest(shown, expected) {
  const across = shown.width / WIDTH;
  const down = shown.height / HEIGHT;
  const covered = (at, scale, size) =>
    [Math.floor(at / scale + 1e-9), Math.min(size - 1, Math.floor((at + 1) / scale - 1e-9))];
  let count = 0;
  let first = null;
  for (let y = 0; y < shown.height; y++) {
    const [fromRow, toRow] = covered(y, down, HEIGHT);
    for (let x = 0; x < shown.width; x++) {
      const [fromColumn, toColumn] = covered(x, across, WIDTH);
      const at = (y * shown.width + x) * 4;
      let found = false;
      for (let row = fromRow; row <= toRow && !found; row++) {
        for (let column = fromColumn; column <= toColumn && !found; column++) {
          const from = (row * WIDTH + column) * 4;
          found = expected.compare(shown.rgba, at, at + 4, from, from + 4) === 0 ||
                  shown.rgba.compare(expected, from, from + 4, at, at + 4) === 0;
        }
      }
      if (!found) {
        count++;
        first = first || { x, y };
      }
    }
  }
  return { count, first };
}

// The picture's size on screens of every kind: the largest scale at which it
// fits, a whole number of device pixels for every picture pixel where that
// fills at least 90 % of the side that limits, else the exact fit; centred;
// drawn nearest-neighbour; and nothing shifts as the page loads. SCALE, the
// device pixels' SIZE and the place AT (left, top) are worked out by hand:
// the side that limits, in device pixels, over 640 or 480. The place, and the
// side that does not limit at an exact fit, are counted in the fewest device
// pixels that are whole 64ths of a CSS pixel (the browser places boxes in
// them): 1 at 1 and 2 device pixels per CSS pixel, 3 at 1.5 and 3.
const SCREENS = [
  // 2100 x 1500: 3.28 or 3.125; 3 fills 96 % of the height.
  { viewport: { width: 700, height: 500 }, deviceScaleFactor: 3, scale: 3, size: [1920, 1440], at: [90, 30] },
  // 1300 x 980: 2.03 or 2.04; 2 fills 98 % of the width.
  { viewport: { width: 1300, height: 980 }, deviceScaleFactor: 1, scale: 2, size: [1280, 960], at: [10, 10] },
  // 1600 x 1200: 2.5 either way; 2 would fill 80 %: the exact fit.
  { viewport: { width: 800, height: 600 }, deviceScaleFactor: 2, scale: 2.5, size: [1600, 1200], at: [0, 0] },
  // 1919 x 1100: 2.998 or 2.29; 2 would fill 87 % of the height.
  { viewport: { width: 1919, height: 1100 }, deviceScaleFactor: 1, scale: 1100 / 480, size: [1467, 1100],
    at: [226, 0] },
  // 1920 x 1080: 3 or 2.25; 2 would fill 89 % of the height.
  { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1.5, scale: 2.25, size: [1440, 1080],
    at: [240, 0] },
  // A phone upright, 1170 x 2532: 1.83 or 5.3; 1 would fill 55 % of the width,
  // so the picture spans it: 877.5 device pixels high, 879 in threes.
  { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, phone: true, scale: 1170 / 640,
    size: [1170, 879], at: [0, 825] },
  // On its side, 2532 x 1170: 3.96 or 2.44; 2 would fill 82 % of the height,
  // so the picture spans it.
  { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, phone: true, scale: 1170 / 480,
    size: [1560, 1170], at: [486, 0] },
];

for (const screen of SCREENS) {
  const { width, height } = screen.viewport;
  const ratio = screen.deviceScaleFactor;
  const name = `${width} x ${height} at ${ratio}${screen.phone ? " (a phone)" : ""}`;
  test(`${name}: the picture at scale ${screen.scale.toFixed(3)}, nearest-neighbour, and no layout shift`,
       async (t) => {
    const keys = "y03-20-1991";
    const expected = snap("06-15-1998", keys + "q").pictures.at(-1);
    // Served, as a phone gets it; the page on disk loads the same way.
    const server = await serveSite();
    t.after(() => server.close());
    const { context, page } = await openPage(browser, {
      today: "06-15-1998", url: server.url, before: recordShifts, viewport: screen.viewport,
      deviceScaleFactor: ratio, ...(screen.phone ? { isMobile: true, hasTouch: true } : {}),
    });
    t.after(() => context.close());
    await typeToResults(page, keys);
    const { box, device, picture } = await shownCanvas(page, ratio);
    assert.deepEqual([picture.width, picture.height], screen.size, `${name}: the canvas in device pixels`);
    assert.ok(Math.abs(Number(await page.getAttribute("#screen", "data-scale")) - screen.scale) < 1e-9,
              `${name}: the scale`);
    assert.deepEqual([device.left, device.top], screen.at, `${name}: centred`);
    // The browser places boxes in 64ths of a CSS pixel.
    assert.ok(Math.abs(box.x * ratio - device.left) <= ratio / 64 && Math.abs(box.y * ratio - device.top) <= ratio / 64,
              `${name}: the canvas starts on a device pixel`);
    if (!Number.isInteger(screen.scale)) {
      assert.ok(screen.size[0] === width * ratio || screen.size[1] === height * ratio,
                `${name}: the exact fit spans the side that limits`);
    }
    assert.deepEqual(await page.evaluate(() => [document.getElementById("screen").width,
                                                document.getElementById("screen").height]),
                     [WIDTH, HEIGHT], `${name}: the canvas keeps its 640 x 480 pixels`);
    const { count, first } = notNearest(picture, expected);
    assert.equal(count, 0, `${name}: ${count} device pixels not of the picture pixels they cover, ` +
                           `the first at ${JSON.stringify(first)}`);
    assert.deepEqual(await page.evaluate(() => window.testShifts), [], `${name}: layout shifts`);
  });
}

// Pinch-zoom is allowed: a pinch enlarges the page, the picture with it, and
// the picture keeps its place on the page.
test("a phone's pinch zooms the picture", async () => {
  const { context, page } = await openPage(browser, {
    today: "06-15-1998", viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true,
  });
  const place = () => page.evaluate(() => {
    const canvas = document.getElementById("screen");
    return [canvas.offsetLeft, canvas.offsetTop, canvas.offsetWidth, canvas.offsetHeight];
  });
  const before = await place();
  // Two fingers on the picture, moving apart.
  const cdp = await context.newCDPSession(page);
  const fingers = (apart) => [{ id: 1, x: 195 - apart, y: 422 - apart }, { id: 2, x: 195 + apart, y: 422 + apart }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(20) });
  for (let apart = 30; apart <= 120; apart += 10) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers(apart) });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await page.waitForFunction(() => window.visualViewport.scale > 1.5);
  assert.deepEqual(await place(), before, "the picture's place on the page");
  await context.close();
});

// While an on-screen keyboard is up, the part of the page that can be seen is
// smaller than the page (the browser's visual viewport): the picture is fitted
// into that part. No keyboard comes up in a test browser, so the visual
// viewport is made to report one: HEIGHT CSS pixels seen from TOP of the page.
const fakeKeyboard = () => {
  for (const [property, field] of [["height", "height"], ["pageTop", "top"], ["offsetTop", "top"]]) {
    const real = Object.getOwnPropertyDescriptor(VisualViewport.prototype, property).get;
    Object.defineProperty(VisualViewport.prototype, property, {
      get() { return window.testKeyboard ? window.testKeyboard[field] : real.call(this); },
    });
  }
};
test("with an on-screen keyboard up, the picture is in the part of the phone's screen still seen", async () => {
  const { context, page } = await openPage(browser, {
    today: "06-15-1998", viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true, before: fakeKeyboard,
  });
  const place = async (keyboard) => {
    await page.evaluate((seen) => {
      window.testKeyboard = seen;
      window.visualViewport.dispatchEvent(new Event("resize"));
    }, keyboard);
    return page.locator("#screen").boundingBox();
  };
  const upright = await place(null);
  // The seen part, and where the picture's top (in device pixels) is then:
  // 1170 x 879 device pixels, centred in threes of them (as above).
  const cases = [
    [{ height: 400, top: 0 }, 159],
    [{ height: 400, top: 300 }, 900 + 159],
    [{ height: 250, top: 100 }, null],  // shorter than the picture at the full width
  ];
  for (const [seen, top] of cases) {
    const box = await place(seen);
    const name = JSON.stringify(seen);
    assert.ok(box.y >= seen.top - 0.01 && box.y + box.height <= seen.top + seen.height + 0.01,
              `${name}: the picture (${box.y} to ${box.y + box.height}) is in the part seen`);
    if (top !== null) {
      assert.ok(Math.abs(box.width - 390) < 0.01, `${name}: the picture spans the width`);
      assert.ok(Math.abs(box.y * 3 - top) <= 3 / 64, `${name}: its top at device pixel ${box.y * 3}`);
    } else {
      assert.ok(Math.abs(box.height - seen.height) < 0.01, `${name}: the picture spans the height seen`);
    }
  }
  assert.deepEqual(await place(null), upright, "the keyboard gone, the picture as before");
  await context.close();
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
  assert.ok(fs.readFileSync(path.join(sourceDir, "README.md"), "utf8").includes("](docs/web.png)"),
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
