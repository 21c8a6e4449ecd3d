// The remembered date: the control beside the picture keeps the sobriety date
// of the results shown in the browser's localStorage, and the page then opens
// at the results for it, the very picture and lines a typed run gives; the
// second control forgets it. Nothing is stored before the user asks, a kept
// value that is no date is removed, nothing is sent anywhere, and the controls
// are named, reached by Tab from outside the page, never take a key the
// program reads while the picture has the keys, and never cover the picture.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  WHOLE_RUNS, WIDTH, canvasPixels, differences, fileUrl, launch, lineOutput, nodeModules, openPage,
  pageStatus, pinDate, serveSite, site, snap, spokenText, typeKeys, typeToResults, waitForKeyWait,
} from "./support.mjs";

const KEPT = "daywell.sobrietyDate";
const RESULTS_PROMPT = "Press [SPACE] for another date. Any other key to exit.";
const TITLE_QUESTION = "Is this correct [y/n]?";
// A window with room beside the picture, where the controls are seen.
const ROOMY = { viewport: { width: 1280, height: 720 } };

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

// What the page keeps in the browser, as the page itself can see it.
async function keptInPage(page) {
  return page.evaluate(async () => ({
    local: { ...localStorage },
    session: { ...sessionStorage },
    databases: (await indexedDB.databases()).map((database) => database.name),
    cookie: document.cookie,
    caches: await caches.keys().catch(() => []),
  }));
}

// The two controls as a person finds them: whether each is seen, and its words.
async function controls(page) {
  return page.evaluate(() => Object.fromEntries(["remember", "forget"].map((id) => {
    const control = document.getElementById(id);
    const shown = getComputedStyle(control).visibility === "visible" && !control.hidden;
    return [id, shown ? control.textContent : null];
  })));
}

// What the typing field is named by: the question the screen asks now.
async function asked(page) {
  return page.getAttribute("#typing", "aria-label");
}

// The results screen's lines as --line writes them once the screen is read
// whole: the last screen of a typed run.
function resultsLines(today, keys) {
  const written = lineOutput(today, keys).written;
  return written.slice(written.lastIndexOf("Welcome to the Daywell!\n"));
}

for (const where of ["disk (file://)", "a static server on 127.0.0.1"]) {
  test(`from ${where}: remember, reload at the results, forget, reload at the title`, async (t) => {
    const today = "06-15-1998";
    const keys = "y03-20-1991";
    const server = where.startsWith("disk") ? null : await serveSite();
    t.after(() => server?.close());
    const { context, page, problems } = await openPage(browser, { today, url: server ? server.url : fileUrl(), ...ROOMY });
    t.after(() => context.close());
    const requests = [];
    context.on("request", (request) => requests.push(request));
    const expected = snap(today, keys + "q");

    assert.deepEqual(await controls(page), { remember: null, forget: null }, "the title screen: no control");
    await typeToResults(page, keys);
    const typed = await canvasPixels(page);
    assert.equal(differences(typed, expected.pictures.at(-1), WIDTH).count, 0, "the typed results");
    assert.deepEqual(await controls(page), { remember: "Remember 03-20-1991 on this device", forget: null });
    assert.deepEqual((await keptInPage(page)).local, {}, "nothing kept before the control is used");

    await page.click("#remember");
    assert.deepEqual((await keptInPage(page)).local, { [KEPT]: "1991-03-20" }, "the one key, the date");
    assert.deepEqual(await controls(page), { remember: null, forget: "Forget 03-20-1991 on this device" });
    assert.match(await page.textContent("#kept"), /^Remembered: .*03-20-1991/);
    // The click gave the keys back to the picture, and to no field that
    // would bring up an on-screen keyboard: SPACE is the program's.
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true, "the focus");
    const { keyWaits } = await pageStatus(page);
    await page.keyboard.press("Space");
    await waitForKeyWait(page, keyWaits + 1);
    assert.equal(await asked(page), TITLE_QUESTION, "SPACE brought the title screen");
    assert.deepEqual(await controls(page), { remember: null, forget: "Forget 03-20-1991 on this device" });

    await page.reload();
    await waitForKeyWait(page, 1);
    assert.equal(await asked(page), RESULTS_PROMPT, "the page opens at the results");
    const opened = await canvasPixels(page);
    assert.equal(differences(opened, typed, WIDTH).count, 0, "the same picture as the typed results");
    assert.equal(await spokenText(page), resultsLines(today, keys + "q"), "the log: the results as --line reads them");
    assert.deepEqual(await controls(page), { remember: null, forget: "Forget 03-20-1991 on this device" });
    // SPACE works there as on any results screen, and another date may be kept instead.
    await typeKeys(page, " y01-01-1900");
    assert.deepEqual(await controls(page), { remember: "Remember 01-01-1900 on this device",
                                             forget: "Forget 03-20-1991 on this device" });

    await page.click("#forget");
    assert.deepEqual((await keptInPage(page)).local, {}, "forgotten: the key is gone");
    assert.deepEqual(await controls(page), { remember: "Remember 01-01-1900 on this device", forget: null });
    await page.reload();
    await waitForKeyWait(page, 1);
    assert.equal(await asked(page), TITLE_QUESTION, "the page opens at the title screen again");
    assert.equal(differences(await canvasPixels(page), expected.pictures[0], WIDTH).count, 0,
                 "the title screen as daywell-snap draws it");
    assert.deepEqual(await controls(page), { remember: null, forget: null });

    // Nothing went anywhere: the page's own loads, its icon and its worker's cache alone.
    const sent = requests.filter((request) => !request.isNavigationRequest() &&
      request.serviceWorker() === null && !/\/(icon-192\.png|service_worker\.js)$/.test(request.url()));
    assert.deepEqual(sent.map((request) => request.url()), [], "no request but the page's loads");
    assert.ok(!requests.some((request) => /1991|1900/.test(request.url() + (request.postData() || ""))),
              "no request carries a date");
    assert.deepEqual(problems, []);
  });
}

test("before the user asks, nothing is stored: every whole run, and again", async (t) => {
  const server = await serveSite();
  t.after(() => server.close());
  for (const url of [fileUrl(), server.url]) {
    for (const run of WHOLE_RUNS) {
      const { context, page, problems } = await openPage(browser, { today: run.today, url });
      await typeKeys(page, run.keys, { ends: true });
      const { keyWaits } = await pageStatus(page);
      await page.click("#again");
      await waitForKeyWait(page, keyWaits + 1);
      const kept = await keptInPage(page);
      assert.deepEqual({ ...kept, caches: kept.caches.filter((name) => !name.startsWith("daywell-")) },
                       { local: {}, session: {}, databases: [], cookie: "", caches: [] },
                       `${run.name} from ${url}: what the page keeps (the worker's copy of the site aside)`);
      // The browser's own account of the origin's storage.
      const state = await context.storageState({ indexedDB: true });
      assert.deepEqual(state.cookies, [], `${run.name}: cookies`);
      for (const origin of state.origins) {
        assert.deepEqual([origin.localStorage, origin.indexedDB || []], [[], []],
                         `${run.name}: the storage of ${origin.origin}`);
      }
      assert.deepEqual(problems, []);
      await context.close();
    }
  }
});

test("a kept value that is no date is removed, and the page opens at the title", async () => {
  const cases = [
    // The value kept, and what the page makes of it: null where it is removed.
    { value: "1991-02-30", opens: "title", kept: null },
    { value: "1900-02-29", opens: "title", kept: null },
    { value: "1899-12-31", opens: "title", kept: null },
    { value: "0000-00-00", opens: "title", kept: null },
    { value: "03-20-1991", opens: "title", kept: null },
    { value: "1991-3-20", opens: "title", kept: null },
    { value: " 1991-03-20", opens: "title", kept: null },
    { value: "1991-03-20T00:00", opens: "title", kept: null },
    { value: "\uff11\uff19\uff19\uff11-03-20", opens: "title", kept: null },
    { value: "", opens: "title", kept: null },
    { value: "1996-02-29", opens: "results", kept: "1996-02-29" },
    // A date after today is a date: the run refuses it, saying why, and it stays kept.
    { value: "1998-06-16", opens: "title", kept: "1998-06-16",
      says: "06-16-1998 cannot be used: it is after today." },
  ];
  for (const c of cases) {
    const before = `localStorage.setItem(${JSON.stringify(KEPT)}, ${JSON.stringify(c.value)});` +
      "localStorage.setItem('another.page', 'untouched');";
    const { context, page, problems } = await openPage(browser, { today: "06-15-1998", before });
    const name = JSON.stringify(c.value);
    assert.equal(await asked(page), c.opens === "title" ? TITLE_QUESTION : RESULTS_PROMPT, `${name}: opens at`);
    const local = (await keptInPage(page)).local;
    assert.deepEqual(local, { "another.page": "untouched", ...(c.kept === null ? {} : { [KEPT]: c.kept }) },
                     `${name}: what is kept`);
    assert.equal((await controls(page)).forget !== null, c.kept !== null, `${name}: the control that forgets`);
    if (c.says) {
      assert.ok((await spokenText(page)).includes(c.says + "\n"), `${name}: the log says why`);
    }
    assert.deepEqual(problems, []);
    await context.close();
  }
});

// The nodes of chromium's accessibility tree that are not ignored: role, name.
async function accessibilityTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  return nodes.filter((node) => !node.ignored)
    .map((node) => ({ role: node.role && node.role.value, name: node.name && node.name.value }));
}

test("the controls are named for a screen reader, each only where it can act", async () => {
  const { context, page } = await openPage(browser, { today: "06-15-1998", ...ROOMY });
  const buttons = async () => (await accessibilityTree(page)).filter((node) => node.role === "button")
    .map((node) => node.name);
  assert.deepEqual(await buttons(), [], "the title screen");
  await typeToResults(page, "y03-20-1991");
  assert.deepEqual(await buttons(), ["Remember 03-20-1991 on this device"], "the results");
  await page.click("#remember");
  assert.deepEqual(await buttons(), ["Forget 03-20-1991 on this device"], "remembered");
  assert.ok((await accessibilityTree(page)).some((node) => node.role === "status"), "a status");
  assert.match(await page.textContent("#kept"), /03-20-1991/, "the status says what was kept");
  await page.keyboard.press("q");
  await page.waitForFunction(() => window.daywellPage.ended);
  assert.deepEqual(await buttons(), ["Forget 03-20-1991 on this device", "Start again"], "the ended note");
  await context.close();
});

// The site in a frame of another page, whose button comes before it: Tab from
// that button enters the frame as Tab from the browser's own controls enters
// a page, the key going to the outer page and never to Daywell's.
async function framedSite() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "daywell-web-framed-"));
  for (const file of fs.readdirSync(site)) {
    fs.copyFileSync(path.join(site, file), path.join(folder, file));
  }
  fs.writeFileSync(path.join(folder, "outside.html"),
                   '<!DOCTYPE html><html lang="en"><title>Outside</title><button id="outside">Outside</button>' +
                   '<iframe src="index.html" title="Daywell" width="390" height="600"></iframe></html>');
  const server = await serveSite(folder);
  return { url: server.url + "outside.html",
           close: async () => { await server.close(); fs.rmSync(folder, { recursive: true, force: true }); } };
}

test("Tab reaches the controls from outside the page; a control's keys are never the program's", async (t) => {
  const framed = await framedSite();
  t.after(() => framed.close());
  const context = await browser.newContext();
  t.after(() => context.close());
  await context.addInitScript(pinDate("06-15-1998"));
  const page = await context.newPage();
  await page.goto(framed.url);
  const frame = page.frames().find((f) => f.url().endsWith("/index.html"));
  const given = () => frame.evaluate(() => [...window.daywellPage.keysGiven]);
  const focused = () => frame.evaluate(() => document.hasFocus() ? document.activeElement.id : null);
  await waitForKeyWait(frame, 1);
  await frame.focus("#typing");
  for (const key of "y03-20-1991") {
    await page.keyboard.press(key);
  }
  await waitForKeyWait(frame, 12);
  await frame.evaluate(() => { window.daywellPage.keysGiven.length = 0; });

  await page.focus("#outside");
  await page.keyboard.press("Tab");
  assert.equal(await focused(), "remember", "Tab from outside comes to the first control");
  // On the control, keys are the control's: none reaches the program.
  await page.keyboard.press("q");
  await page.keyboard.press("Escape");
  assert.equal(await focused(), "typing", "Escape gives the keys back to the picture");
  await page.focus("#outside");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  assert.equal(await focused(), "typing", "Tab goes on, past the unseen control, to the typing field");
  assert.deepEqual(await given(), [], "no key reached the program");
  assert.equal(await asked(frame), RESULTS_PROMPT, "the results still wait for their key");

  await page.focus("#outside");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  assert.deepEqual(await frame.evaluate(() => ({ ...localStorage })), { [KEPT]: "1991-03-20" }, "Enter remembers");
  assert.equal(await focused(), "typing", "and gives the keys back");
  await page.keyboard.press("Space");
  assert.deepEqual(await given(), [32], "SPACE is the program's again");
  await waitForKeyWait(frame, 13);
  assert.equal(await asked(frame), TITLE_QUESTION);

  await page.focus("#outside");
  await page.keyboard.press("Tab");
  assert.equal(await focused(), "forget", "the control shown now is the first");
  await page.keyboard.press("Space");
  assert.deepEqual(await frame.evaluate(() => ({ ...localStorage })), {}, "SPACE on it forgets");
  assert.deepEqual(await given(), [32], "and reaches no program");
});

// Where the controls stand: in the room beside the picture, seen and clear of
// it, where that room holds them; where it does not, unseen until one has the
// focus, then over the foot of the picture. At the ended note, where the
// picture is gone, they are seen either way.
const PLACES = [
  { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, phone: true, room: "below" },
  { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, phone: true, room: "beside" },
  { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1, room: "beside" },
  { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1, room: "beside" },
  { viewport: { width: 800, height: 600 }, deviceScaleFactor: 2, room: null },
  // 30 CSS pixels at the right: a control would fit there, but not its words.
  { viewport: { width: 700, height: 500 }, deviceScaleFactor: 3, room: null },
  { viewport: { width: 1300, height: 980 }, deviceScaleFactor: 1, room: null },
];

// The box of the control and of its words, and whether a tap at its middle
// reaches it.
async function seen(page, id) {
  return page.evaluate((which) => {
    const control = document.getElementById(which);
    const sides = (box) => ({ left: box.left, top: box.top, right: box.right, bottom: box.bottom });
    const box = control.getBoundingClientRect();
    const words = document.createRange();
    words.selectNodeContents(control);
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return { box: sides(box), words: sides(words.getBoundingClientRect()),
             reached: hit !== null && control.contains(hit) };
  }, id);
}

for (const place of PLACES) {
  const { width, height } = place.viewport;
  test(`${width} x ${height} at ${place.deviceScaleFactor}: the controls ${place.room ? `in the room ${place.room} the picture` : "over the picture once focused"}`,
       async () => {
    const { context, page } = await openPage(browser, {
      today: "06-15-1998", viewport: place.viewport, deviceScaleFactor: place.deviceScaleFactor,
      ...(place.phone ? { isMobile: true, hasTouch: true } : {}),
    });
    await page.addScriptTag({ path: path.join(nodeModules, "axe-core", "axe.min.js") });
    await typeToResults(page, "y03-20-1991");
    const picture = await page.locator("#screen").boundingBox();
    const remember = await seen(page, "remember");
    const inside = (box, outer) => box.left >= outer.left && box.top >= outer.top &&
      box.right <= outer.right && box.bottom <= outer.bottom;
    const apart = (box) => box.right <= picture.x || box.left >= picture.x + picture.width ||
      box.bottom <= picture.y || box.top >= picture.y + picture.height;
    const viewBox = { left: 0, top: 0, right: width, bottom: height };
    if (place.room) {
      assert.ok(remember.reached, "seen, and a tap reaches it");
      assert.ok(inside(remember.box, viewBox), "inside the page");
      assert.ok(inside(remember.words, remember.box), `its words inside it: ${JSON.stringify(remember)}`);
      assert.ok(apart(remember.box), `clear of the picture: ${JSON.stringify(remember.box)}`);
      assert.equal(await page.getAttribute("#controls", "data-side"), place.room);
    } else {
      assert.ok(!remember.reached, "out of sight: a tap there reaches the picture");
      await page.focus("#remember");
      const focused = await seen(page, "remember");
      assert.ok(focused.reached, "seen once it has the focus");
      assert.ok(inside(focused.box, viewBox) && inside(focused.words, focused.box), "inside the page, whole");
    }
    const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
    assert.deepEqual(violations, [], "axe-core's violations");

    if (!place.room) {
      await page.keyboard.press("Escape");  // the keys back to the picture
    }
    await page.keyboard.press("q");
    await page.waitForFunction(() => window.daywellPage.ended);
    assert.ok((await seen(page, "remember")).reached, "at the ended note, seen");
    await page.click("#remember");
    assert.deepEqual(await page.evaluate(() => ({ ...localStorage })), { [KEPT]: "1991-03-20" },
                     "at the ended note, the last results' date is kept");
    assert.ok((await seen(page, "forget")).reached, "and the control that forgets is seen");
    await context.close();
  });
}
