// Whole runs in the browser, pixel for pixel against daywell-snap: the canvas
// at every wait for a key must equal the picture daywell-snap writes at the
// same wait of the same run. Each run is typed twice: on a keyboard (key
// events) and through an on-screen keyboard (text input into the hidden
// field that a tap focuses), as on a phone, whose field asks for the keyboard
// the screen needs.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  canvasPixels, differences, keyName, launch, openPage, pageStatus, snap, splitKeys, waitForKeyWait,
  WHOLE_RUNS, WIDTH,
} from "./support.mjs";

const WAYS = {
  "typed keys": {
    options: {},
    async begin() {},
    async check() {},
    async give(page, key) {
      await page.keyboard.press(keyName(key));
    },
  },
  "an on-screen keyboard": {
    options: { hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } },
    // The keyboard the field asks the phone for, at every wait: the telephone
    // pad (digits, and the signs between them) where the screen asks for a
    // date, letters for the y/n answer and the results screen's key.
    async check(page, where) {
      const { name, mode, focused } = await page.evaluate(() => {
        const typing = document.getElementById("typing");
        return { name: typing.getAttribute("aria-label"), mode: typing.inputMode,
                 focused: document.activeElement === typing };
      });
      assert.ok(focused, `${where}: the typing field has the focus`);
      assert.equal(mode, /input .*date/i.test(name) ? "tel" : "text", `${where}: the keyboard for "${name}"`);
    },
    async begin(page, context) {
      const box = await page.locator("#screen").boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() => document.activeElement.id === "typing");
      this.cdp = await context.newCDPSession(page);
    },
    async give(page, key) {
      if (key === "{bs}") {
        // What a phone's keyboard sends for its delete key: a key event it
        // does not name, and the editing command, which the input reports.
        await this.cdp.send("Input.dispatchKeyEvent", {
          type: "rawKeyDown", key: "Unidentified", windowsVirtualKeyCode: 229, commands: ["deleteBackward"],
        });
        await this.cdp.send("Input.dispatchKeyEvent", {
          type: "keyUp", key: "Unidentified", windowsVirtualKeyCode: 229,
        });
      } else if (key.length === 1 || key === "{space}") {
        await page.keyboard.insertText(key === "{space}" ? " " : key);
      } else {
        throw new Error(`an on-screen keyboard has no ${key}`);
      }
    },
  },
};

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

async function expectPicture(page, picture, where) {
  const shown = await canvasPixels(page);
  const { count, first } = differences(shown, picture, WIDTH);
  assert.equal(count, 0, `${where}: ${count} pixels differ from daywell-snap's, the first at ` +
                         `(${first && first.x}, ${first && first.y})`);
}

for (const [way, how] of Object.entries(WAYS)) {
  for (const run of WHOLE_RUNS) {
    test(`${run.name}, through ${way}`, async () => {
      const keys = splitKeys(run.keys);
      const expected = snap(run.today, run.keys);
      assert.equal(expected.pictures.length, keys.length, "daywell-snap waits once for every key");
      const beeps = Number(/^beeps (\d+)$/m.exec(expected.ending)[1]);

      const { context, page, problems } = await openPage(browser, { today: run.today, ...how.options });
      // Browsers let a page sound only after a key or a tap: the audio starts then.
      assert.equal(await page.evaluate(() => window.testAudioContexts), 0, "no audio before a key or a tap");
      await how.begin(page, context);
      await expectPicture(page, expected.pictures[0], "wait 1");
      await how.check(page, "wait 1");
      const waitsAfterBeeps = [];
      for (let i = 0; i < keys.length; i++) {
        const beepsBefore = (await pageStatus(page)).beeps;
        await how.give(page, keys[i]);
        if (i + 1 === keys.length) {
          break;
        }
        await page.waitForFunction(
          ([n, seen]) => (window.daywellPage.keyWaits === n && window.daywellPage.waiting) ||
                         window.daywellPage.beeps > seen,
          [i + 2, beepsBefore]);
        const beeped = (await pageStatus(page)).beeps > beepsBefore;
        if (beeped && run.typeDuringBeep) {
          const during = await pageStatus(page);
          assert.ok(!during.waiting && during.keyWaits === i + 1, "typed during the beep's pause");
          await how.give(page, keys[++i]);  // taken at the next wait, which does not wait
        }
        await waitForKeyWait(page, i + 2);
        if (beeped) {
          waitsAfterBeeps.push(await page.evaluate(() => window.daywellPage.keyWaitAt));
        }
        await expectPicture(page, expected.pictures[i + 1], `wait ${i + 2} (after "${keys[i]}")`);
        await how.check(page, `wait ${i + 2}`);
      }

      // The end: the page says so and offers another run, which starts afresh
      // with the browser's date (a correction is gone) and nothing stored.
      await page.waitForFunction(() => window.daywellPage.ended);
      const status = await pageStatus(page);
      assert.equal(status.beeps, beeps, "as many beeps as daywell-snap counts");
      assert.equal(await page.evaluate(() => window.testAudioContexts), 1, "one audio context, once started");
      const tones = await page.evaluate(() => window.testTones);
      assert.equal(tones.length, beeps, "one WebAudio tone for every beep");
      for (const tone of tones) {
        assert.equal(tone.frequency, 800);
        assert.equal(tone.audio, "running", "the audio started with the first key or tap");
        assert.ok(Math.abs(tone.seconds - 0.247) < 1e-9, `a tone of ${tone.seconds} s`);
      }
      // The program asks for its next key no sooner than the pause is over.
      assert.equal(waitsAfterBeeps.length, beeps);
      waitsAfterBeeps.forEach((at, k) => {
        assert.ok(at - tones[k].startedAt >= 440, `the key wait came ${at - tones[k].startedAt} ms after the tone`);
      });
      assert.ok(await page.isVisible("text=Daywell has ended."));
      assert.ok(await page.isHidden("#screen"));
      assert.deepEqual(await page.evaluate(() => [localStorage.length, sessionStorage.length, document.cookie]),
                       [0, 0, ""]);
      await page.click("#again");
      await waitForKeyWait(page, status.keyWaits + 1);
      await expectPicture(page, expected.pictures[0], "the title screen of the next run");
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
}
