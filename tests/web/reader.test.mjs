// The page as a screen reader gets it: the log holds exactly the lines that
// `daywell --line` writes for the same keys (the real program, run beside the
// page); the typing field is named by what the screen asks; chromium's own
// accessibility tree has the main landmark, the heading, the log and the
// field, and not the canvas; and axe-core finds nothing wrong on the title
// screen, in a field, on the results screen or at the ended note.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  launch, lineOutput, nodeModules, openPage, pageStatus, spokenText, typeKeys, waitForKeyWait, WHOLE_RUNS,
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
    assert.equal(await spokenText(page), line.written, "the page's log, then --line's lines");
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
  await context.close();
});

// The nodes of chromium's accessibility tree that are not ignored: role, name.
async function accessibilityTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: node.role && node.role.value, name: node.name && node.name.value,
    live: (node.properties || []).find((p) => p.name === "live")?.value.value,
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
