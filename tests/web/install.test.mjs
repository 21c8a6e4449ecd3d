// The page as an app: the whole site small enough; its manifest and icons;
// Chromium's own check that it can be installed; and, served from 127.0.0.1,
// the service worker that keeps every file of it, so that a second visit
// with the network gone shows and runs Daywell pixel for pixel, and a changed
// site is fetched on the next visit, said once in its log while its run goes
// on, and opened from the visit after.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import zlib from "node:zlib";

import {
  WIDTH, canvasPixels, differences, launch, openPage, readPng, serveSite, site, snap, sourceDir, splitKeys,
  spokenText, typeKeys, typeToResults, waitForKeyWait,
} from "./support.mjs";

const WORKER = "service_worker.js";
// What the page's log says once a new version of the site is kept.
const NEW_VERSION = "A new version of Daywell is ready: it will be used the next time Daywell is opened.";
const SIZE_LIMIT = 64 * 1024;

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

// Every file of a site folder, by its name under it.
function siteFiles(folder) {
  return fs.readdirSync(folder, { recursive: true })
    .filter((name) => fs.statSync(path.join(folder, name)).isFile()).sort();
}

// The worker's caches, and the addresses kept in each.
async function keptFiles(page) {
  return page.evaluate(async () => {
    const kept = {};
    for (const name of await caches.keys()) {
      kept[name] = (await (await caches.open(name)).keys()).map((request) => request.url).sort();
    }
    return kept;
  });
}

// How many lines of the page's log say that a new version is ready.
async function newVersionNotes(page) {
  return (await spokenText(page)).split("\n").filter((line) => line === NEW_VERSION).length;
}

// Serves `folder`, opens the page from it and waits until its service worker
// is active and has kept the site; then runs `check`, and closes the context
// and the server whatever happens in it.
async function withFirstVisit(folder, today, check) {
  const server = await serveSite(folder);
  let visit = null;
  try {
    visit = await openPage(browser, { today, url: server.url });
    await visit.page.evaluate(() => navigator.serviceWorker.ready);
    await check({ server, ...visit });
  } finally {
    await visit?.context.close();
    await server.close();
  }
}

test("the whole site, icons included, is at most 64 KiB gzipped", () => {
  const sizes = siteFiles(site).map((name) => [name, zlib.gzipSync(fs.readFileSync(path.join(site, name)),
                                                                   { level: 9 }).length]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  assert.ok(total <= SIZE_LIMIT, `${total} bytes gzipped: ${JSON.stringify(sizes)}`);
});

test("the manifest names the app, and each of its icons is the PNG of the size it says", () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(site, "manifest.webmanifest"), "utf8"));
  assert.equal(manifest.name, "Daywell");
  assert.ok(manifest.short_name && manifest.short_name.length <= 12, "a short name a launcher can show");
  assert.ok(manifest.description, "a description");
  assert.equal(manifest.display, "standalone");
  assert.equal(manifest.start_url, "./");
  assert.equal(manifest.scope, "./");
  assert.equal(manifest.background_color, "#000000");
  assert.ok(manifest.theme_color, "a theme colour");
  const purposes = [];
  for (const icon of manifest.icons) {
    const picture = readPng(fs.readFileSync(path.join(site, icon.src)));
    assert.equal(`${picture.width}x${picture.height}`, icon.sizes, icon.src);
    assert.equal(icon.type, "image/png");
    purposes.push(`${icon.purpose} ${icon.sizes}`);
    if (icon.purpose === "maskable") {
      // A launcher may show only the middle circle (radius 40 %): all of the
      // picture lies inside it, on black to the edges.
      const middle = picture.width / 2;
      for (let y = 0; y < picture.height; y++) {
        for (let x = 0; x < picture.width; x++) {
          const at = (y * picture.width + x) * 4;
          if (Math.hypot(x + 0.5 - middle, y + 0.5 - middle) > 0.4 * picture.width) {
            assert.deepEqual([...picture.rgba.subarray(at, at + 4)], [0, 0, 0, 255],
                             `${icon.src}: the pixel at (${x}, ${y}) is outside the middle circle`);
          }
        }
      }
    }
  }
  assert.deepEqual(purposes.sort(), ["any 192x192", "any 512x512", "maskable 512x512"]);
});

test("Chromium finds the page installable: no error but in-incognito, which every test browser has",
  async () => {
    await withFirstVisit(site, "06-15-1998", async ({ server, context, page, problems }) => {
      const cdp = await context.newCDPSession(page);
      const manifest = await cdp.send("Page.getAppManifest");
      assert.equal(manifest.url, `${server.url}manifest.webmanifest`);
      assert.deepEqual(manifest.errors, [], "the manifest as Chromium reads it");
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors.map((error) => error.errorId), ["in-incognito"]);
      assert.deepEqual(problems, []);
    });
  });

test("served from 127.0.0.1, a second visit with the network gone shows and runs Daywell pixel for pixel",
  async () => {
    const today = "06-15-1998";
    const keys = "y03-20-1991";
    const expected = snap(today, keys + "q");
    await withFirstVisit(site, today, async ({ server, context, page }) => {
      // Every file of the site but the worker itself, in one cache of this version.
      const kept = await keptFiles(page);
      const names = Object.keys(kept);
      assert.equal(names.length, 1, `one cache: ${names}`);
      assert.match(names[0], /^daywell-[0-9a-f]{16}$/);
      assert.deepEqual(kept[names[0]],
                       siteFiles(site).filter((name) => name !== WORKER).map((name) => server.url + name));
      await page.close();

      // The network gone: the context offline, and the server shut as well,
      // since the browser's own check for a new worker is not the context's
      // and may come at any time.
      await context.setOffline(true);
      await server.close();
      const again = await context.newPage();
      const problems = [];
      again.on("pageerror", (error) => problems.push(error.message));
      again.on("console", (message) => {
        // (The canvas's own warning about the test's many readbacks aside.)
        const ours = message.type() === "warning" && message.text().startsWith("Daywell");
        if (message.type() === "error" || ours) {
          problems.push(message.text());
        }
      });
      await again.goto(server.url);
      await waitForKeyWait(again, 1);
      let shown = differences(await canvasPixels(again), expected.pictures[0], WIDTH);
      const where = JSON.stringify(shown.first);
      assert.equal(shown.count, 0, `the title screen: ${shown.count} pixels off, the first at ${where}`);
      await typeToResults(again, keys);
      shown = differences(await canvasPixels(again), expected.pictures.at(-1), WIDTH);
      assert.equal(shown.count, 0, `the results screen: ${shown.count} pixels off`);
      assert.deepEqual(problems, []);
    });
  });

test("a changed site is fetched on the next visit, said once under its run, and opened from the visit after",
  async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "daywell-web-site-"));
    fs.cpSync(site, folder, { recursive: true });
    const today = "06-15-1998";
    const keys = "y03-20-1991";
    const expected = snap(today, keys + "q");
    try {
      await withFirstVisit(folder, today, async ({ server, context, page }) => {
        // The first visit's worker takes over the page it was installed
        // from: that is no new version.
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        assert.equal(await newVersionNotes(page), 0, "the first visit says nothing of a new version");
        const [older] = Object.keys(await keptFiles(page));

        // The site changed as a build changes it: a file, then the worker
        // written anew for the same files.
        const pageFile = path.join(folder, "index.html");
        const title = "Daywell, a later version";
        fs.writeFileSync(pageFile, fs.readFileSync(pageFile, "utf8").replace("<title>Daywell</title>",
                                                                                `<title>${title}</title>`));
        const worker = fs.readFileSync(path.join(folder, WORKER), "utf8");
        const kept = JSON.parse(/^const FILES = (\[.*\]);$/m.exec(worker)[1]);
        execFileSync("python3", [path.join(sourceDir, "tools", "write_service_worker.py"),
                                 path.join(sourceDir, "src", "frontends", "web", WORKER),
                                 path.join(folder, WORKER), folder, ...kept]);

        // The next visit opens the kept version, which asks for the new one
        // at once; a run goes on meanwhile, and its log says once that the
        // new version comes next time. The notice comes when the new worker
        // has kept the new files, dropped the older cache and taken over.
        await page.reload();
        await waitForKeyWait(page, 1);
        assert.equal(await page.title(), "Daywell", "the next visit is the kept version");
        const navigations = [];
        page.on("framenavigated", (frame) => frame === page.mainFrame() && navigations.push(frame.url()));
        // Each time the log is given the notice is counted as it comes: the
        // log itself keeps only the screen shown and the lines since.
        await page.evaluate((note) => {
          window.sameVisit = true;
          window.notesSaid = 0;
          new MutationObserver((changes) => {
            for (const change of changes) {
              window.notesSaid += Array.from(change.addedNodes).filter((line) => line.textContent === note).length;
            }
          }).observe(document.getElementById("spoken"), { childList: true });
        }, NEW_VERSION);
        await typeKeys(page, keys.slice(0, 5));
        await page.waitForFunction((note) => Array.from(document.getElementById("spoken").children)
          .some((line) => line.textContent === note), NEW_VERSION, { timeout: 20000 });
        // (The worker takes over the page within its activation, which ends
        // a moment later.)
        const settled = await page.evaluate(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          const active = registration.active;
          if (active.state !== "activated") {
            await Promise.race([
              new Promise((resolve) => active.addEventListener("statechange", resolve)),
              new Promise((resolve) => setTimeout(resolve, 20000)),
            ]);
          }
          return { active: active.state, installing: registration.installing, waiting: registration.waiting };
        });
        assert.deepEqual(settled, { active: "activated", installing: null, waiting: null },
                         "the new worker is active, and no other comes");
        const names = Object.keys(await keptFiles(page));
        assert.equal(names.length, 1, `one cache: ${JSON.stringify(await keptFiles(page))}`);
        assert.notEqual(names[0], older, "a new cache name");

        // Nothing was reloaded under the run: it goes on to its results, and
        // the notice is said once, not again at the next run.
        await typeKeys(page, keys.slice(5));
        const shown = differences(await canvasPixels(page), expected.pictures.at(-1), WIDTH);
        assert.equal(shown.count, 0, `the results screen: ${shown.count} pixels off`);
        assert.equal(await page.evaluate(() => window.sameVisit), true, "the same page, never reloaded");
        assert.deepEqual(navigations, [], "no navigation under the run");
        assert.equal(await page.evaluate(() => window.notesSaid), 1, "said once under the run");
        await typeKeys(page, "q", { ends: true });
        await page.click("#again");
        await waitForKeyWait(page, splitKeys(keys).length + 2);
        assert.equal(await page.evaluate(() => window.notesSaid), 1, "the next run does not say it again");
        await page.close();

        // The visit after it is given the changed page, with the network gone.
        await context.setOffline(true);
        const later = await context.newPage();
        await later.goto(server.url);
        await waitForKeyWait(later, 1);
        assert.equal(await later.title(), title, "the changed page, with the network gone");
        assert.equal(await newVersionNotes(later), 0, "the new version says nothing of itself");
      });
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
