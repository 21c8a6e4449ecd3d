// The page as a screen reader gets it: the log is given exactly the lines that
// `daywell --line` writes for the same keys (the real program, run beside the
// page), and keeps only the screen shown and the last lines since, however
// long the page is used; the typing field is named by what the screen asks; chromium's own
// accessibility tree has the main landmark, the heading, the log and the
// field, and not the canvas; and axe-core finds nothing wrong on the title
// screen, in a field, on the results screen or at the ended note.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  keyName, launch, lineOutput, nodeModules, openPage, pageStatus, splitKeys, spokenSoFar, spokenText, typeKeys,
  waitForKeyWait, WHOLE_RUNS,
} from "./support.mjs";

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

for (const run of WHOLE_RUNS) {
  test(`the log says what --line writes: ${run.name}`, async () => {
    const line = lineOutput(run.today, run.keys);
    assert.match(line.ending, /^status 0$/m, "daywell --line ends as the run does");
    const { context, page, problems } = await openPage(browser, { today: run.today });
    await typeKeys(page, run.keys, { ends: true });
    assert.equal(await spokenSoFar(page), line.written, "what the page's log was given, then --line's lines");
    assert.ok(line.written.endsWith(await spokenText(page)), "the log keeps the last of them");
    // Another run reads from its title screen again, as a new --line does.
    const waits = (await pageStatus(page)).keyWaits;
    await page.click("#again");
    await waitForKeyWait(page, waits + 1);
    const title = lineOutput(run.today, "").written;
    assert.equal(await spokenText(page), title, "the log of the next run: its title screen alone");
    assert.deepEqual(problems, []);
    await context.close();
  });
}

// Long use: the keys typed at once, as fast as the page takes them. The log
// then holds what --line wrote since the screen shown was cleared for it: its
// first lines, written whole, and the last AFTER lines since; no more.
const LONG_USES = [
  // Each results screen is a new screen: the log holds the last one alone,
  // from its sobriety date on, as after a single run.
  { name: "61 whole runs, each after SPACE", keys: "y03-20-1991 ".repeat(60) + "y03-20-1991", after: 0,
    screen: (written) => written.slice(written.lastIndexOf("03-20-1991\n")) },
  // Corrections of today's date never clear the title screen: its five first
  // lines stay, and the last lines typed and said since.
  { name: "40 corrections of today's date", keys: "n12-22-2026".repeat(40), after: 16,
    screen: (written) => written.split("\n").slice(0, 5).map((line) => line + "\n").join("") },
];
for (const use of LONG_USES) {
  test(`the log stays small: ${use.name}`, async () => {
    const line = lineOutput("06-15-1998", use.keys);
    const { context, page, problems } = await openPage(browser, { today: "06-15-1998" });
    const keys = splitKeys(use.keys);
    for (const key of keys) {
      await page.keyboard.press(keyName(key));
    }
    await waitForKeyWait(page, keys.length + 1);
    assert.equal(await spokenSoFar(page), line.written, "what the log was given, as --line writes it");
    const lastLines = line.written.split("\n").slice(0, -1).slice(-use.after).map((l) => l + "\n");
    const expected = use.screen(line.written) + (use.after > 0 ? lastLines.join("") : "");
    assert.equal(await spokenText(page), expected, "the log: the screen's first lines and the last since");
    assert.ok((await spokenText(page)).split("\n").length < 50, "no more than a screen and a few keys");
    assert.deepEqual(problems, []);
    await context.close();
  });
}

test("the typing field is named by what the screen asks", async () => {
  // The keys typed so far, and the question then on the screen.
  const asked = [
    ["", "Is this correct [y/n]?"],
    ["n", "Please input today's date:"],
    ["12-2", "Please input today's date:"],
    ["2-2026", "Is this correct [y/n]?"],
    ["y", "Please input your Sobriety Date [mm-dd-yyyy]"],
    ["03-20-1991", "Press [SPACE] for another date. Any other key to exit."],
    [" ", "Is this correct [y/n]?"],
  ];
  const { context, page } = await openPage(browser, { today: "06-15-1998" });
  for (const [keys, question] of asked) {
    await typeKeys(page, keys);
    const name = await page.evaluate(async () => {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      return document.getElementById("typing").getAttribute("aria-label");
    });
    assert.equal(name, question, `after "${keys}"`);
    const tree = await accessibilityTree(page);
    assert.ok(tree.some((node) => node.role === "textbox" && node.name === question),
              `after "${keys}": chromium names the field "${question}"`);
  }
  // Once Daywell has ended, a reader that comes to the field hears so, and
  // how to start again: with the button that has the focus.
  await typeKeys(page, "y03-20-1991q", { ends: true });
  const ended = "Daywell has ended. To start again, press Start again.";
  assert.ok((await accessibilityTree(page)).some((node) => node.role === "textbox" && node.name === ended),
            `once ended: chromium names the field "${ended}"`);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Start again");
  // Started again from the keyboard, the focus is the field's again, named by
  // the title screen's question; from a click, the page's, as after the
  // other controls (no on-screen keyboard comes up unasked).
  for (const [how, focus] of [["Enter", "typing"], ["click", "BODY"]]) {
    if (how === "click") {
      await typeKeys(page, "y03-20-1991q", { ends: true });
    }
    const waits = (await pageStatus(page)).keyWaits;
    await (how === "click" ? page.click("#again") : page.keyboard.press(how));
    await waitForKeyWait(page, waits + 1);
    const focused = await page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    assert.equal(focused, focus, `started again by ${how}: the focus`);
    if (focus === "typing") {
      assert.ok((await accessibilityTree(page)).some((node) => node.focused && node.role === "textbox" &&
                                                     node.name === "Is this correct [y/n]?"),
                `started again by ${how}: chromium's focused field is named by the question`);
    }
  }
  await context.close();
});

// The nodes of chromium's accessibility tree that are not ignored: role, name,
// live region and focus.
async function accessibilityTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: node.role && node.role.value, name: node.name && node.name.value,
    live: (node.properties || []).find((p) => p.name === "live")?.value.value,
    focused: (node.properties || []).find((p) => p.name === "focused")?.value.value === true,
  }));
}

test("the accessibility tree: a main landmark, a heading, the log, the field; no canvas", async () => {
  const { context, page } = await openPage(browser, { today: "06-15-1998" });
  const tree = await accessibilityTree(page);
  const roles = tree.map((node) => node.role);
  assert.ok(roles.includes("main"), `a main landmark among ${roles}`);
  assert.ok(tree.some((node) => node.role === "heading" && node.name === "Daywell"), "the heading");
  const log = tree.find((node) => node.role === "log");
  assert.ok(log, "a log");
  assert.equal(log.live, "polite");
  assert.ok(tree.some((node) => node.role === "StaticText" && node.name === "Is this correct [y/n]?"),
            "the log's lines are in the tree");
  assert.ok(!roles.includes("canvas") && !roles.includes("image") && !roles.includes("img"),
            "the canvas is not in the tree: the log carries its text");
  // The log is there for a screen reader alone.
  const box = await page.locator("#spoken").boundingBox();
  assert.ok(box.width <= 1 && box.height <= 1, `the log takes ${box.width} x ${box.height} pixels`);
  await context.close();
});

test("axe-core finds no violation on the title screen, a field, the results and the ended note", async () => {
  const { context, page } = await openPage(browser, {
    today: "06-15-1998", viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true,
  });
  await page.addScriptTag({ path: path.join(nodeModules, "axe-core", "axe.min.js") });
  const screens = [["the title screen", ""], ["the sobriety field", "y03-"],
                   ["the results screen", "20-1991"], ["the ended note", "q"]];
  for (const [where, keys] of screens) {
    await typeKeys(page, keys, { ends: where === "the ended note" });
    const violations = await page.evaluate(async () => {
      const results = await window.axe.run(document);
      return results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
    });
    assert.deepEqual(violations, [], `${where}: axe-core's violations`);
  }
  await context.close();
});
