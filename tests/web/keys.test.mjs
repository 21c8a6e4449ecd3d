// The browser's keystrokes against the table that all front ends share
// (tests/keys/keystrokes.txt): every key sent to the page as the browser's own
// key events must reach the program as the table's code, the one the terminal
// and the window give for it, or as no keystroke at all.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { launch, openPage, pageStatus, sourceDir, waitForKeyWait } from "./support.mjs";

const TABLE = path.join(sourceDir, "tests", "keys", "keystrokes.txt");

function unescape(text) {
  return text.replace(/\\(x[0-9a-fA-F]{2}|.)/g, (_, kind) =>
    kind[0] === "x" ? String.fromCharCode(parseInt(kind.slice(1), 16))
      : kind === "r" ? "\r" : kind === "t" ? "\t" : kind);
}

function readTable() {
  const rows = [];
  fs.readFileSync(TABLE, "utf8").split("\n").forEach((line, index) => {
    if (line.trim() === "" || line.startsWith("#")) {
      return;
    }
    const [code, , , browser] = line.trim().split(/\s+/);
    assert.ok(browser, `line ${index + 1} has fewer than four columns`);
    if (browser !== "absent") {
      // The escapes stand for UTF-8 bytes: the key is the character they make.
      const key = Buffer.from(unescape(browser), "latin1").toString("utf8");
      rows.push({ line: index + 1, codes: code === "none" ? [] : [Number(code)], key });
    }
  });
  return rows;
}

// Keys that the driver's keyboard layout does not have as the table means
// them: sent as the browser's raw key events, as the keys that make them do.
const RAW = {
  Dead: { key: "Dead", code: "Quote", windowsVirtualKeyCode: 222 },
  Process: { key: "Process", code: "KeyA", windowsVirtualKeyCode: 229 },
  Unidentified: { key: "Unidentified", windowsVirtualKeyCode: 229 },
  Clear: { key: "Clear", code: "Numpad5", windowsVirtualKeyCode: 12, location: 3 },
  Numpad5: { key: "5", code: "Numpad5", windowsVirtualKeyCode: 101, location: 3, text: "5" },
};

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

test("every key of the shared table gives the terminal's and the window's code", async () => {
  const rows = readTable();
  assert.ok(rows.length > 20);
  const { context, page, problems } = await openPage(browser, { today: "06-15-1998" });
  const cdp = await context.newCDPSession(page);
  for (const row of rows) {
    let status = await pageStatus(page);
    if (status.ended) {  // the keys ended a run: another one takes the rest
      await page.click("#again");
      await waitForKeyWait(page, status.keyWaits + 1);
      status = await pageStatus(page);
    }
    await page.evaluate(() => { window.daywellPage.keysGiven.length = 0; });
    // A character outside ASCII: the key of some layout that types it.
    const raw = RAW[row.key] ||
      (/^[^\x00-\x7f]$/u.test(row.key) ? { key: row.key, text: row.key, windowsVirtualKeyCode: 0 } : null);
    if (raw) {
      await cdp.send("Input.dispatchKeyEvent", { type: raw.text ? "keyDown" : "rawKeyDown", ...raw });
      await cdp.send("Input.dispatchKeyEvent", { ...raw, type: "keyUp", text: undefined });
    } else {
      await page.keyboard.press(row.key === " " ? "Space" : row.key);
    }
    assert.deepEqual((await pageStatus(page)).keysGiven, row.codes,
                     `line ${row.line}: ${JSON.stringify(row.key)}`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});
