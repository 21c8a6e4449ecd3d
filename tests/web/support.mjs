// What the browser tests share: Debian's chromium driven by playwright-core,
// the built site, the pictures daywell-snap draws for the same keys, and a
// PNG reader.
//
// Environment: DAYWELL_SITE (the site folder, with index.html), DAYWELL_SNAP
// (daywell-snap), DAYWELL_NODE_MODULES (where playwright-core is installed),
// DAYWELL (the daywell program, for what --line writes), and optionally
// DAYWELL_CHROMIUM (default /usr/bin/chromium).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import zlib from "node:zlib";

function required(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set`);
  }
  return value;
}

export const site = path.resolve(required("DAYWELL_SITE"));
// The project's source tree, two folders above this file.
export const sourceDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
export const nodeModules = path.join(required("DAYWELL_NODE_MODULES"), "node_modules");
const require = createRequire(path.join(nodeModules, "_"));
const { chromium } = require("playwright-core");

export const WIDTH = 640;
export const HEIGHT = 480;

// The whole runs the browser tests type: NAME, today's date, the keys in
// daywell-snap's notation. Every run ends with a key other than SPACE on the
// results screen, which ends Daywell.
export const WHOLE_RUNS = [
  { name: "confirm", today: "06-15-1998", keys: "y03-20-1991q" },
  { name: "correct today's date", today: "06-15-1998", keys: "n12-22-2026y03-20-1991q" },
  // The beep's pause keeps the keys typed during it: the next ones are typed
  // as soon as the tone starts.
  { name: "rejected date", today: "06-15-1998", keys: "y02-30-1991y03-20-1991q", typeDuringBeep: true },
  { name: "negative span", today: "06-15-1998", keys: "y06-16-1998y03-20-1991q" },
  { name: "SPACE again", today: "06-15-1998", keys: "y03-20-1991 y01-01-1900x" },
  { name: "typing taken back", today: "06-15-1998", keys: "y03-2{bs}{bs}{bs}3-20-1991q" },
  { name: "a leap day today", today: "02-29-2000", keys: "y02-29-1996q" },
];

// The chromium the tests drive, and its one flag: as root it needs
// --no-sandbox; nothing else is asked of it.
export const chromiumPath = process.env.DAYWELL_CHROMIUM || "/usr/bin/chromium";
export const sandboxFlags = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];

export async function launch() {
  return chromium.launch({ executablePath: chromiumPath, args: sandboxFlags });
}

// The page's Date fixed at noon (local time) of `today` ("MM-DD-YYYY"): a
// Date made without arguments, and Date.now(), give that moment.
export function pinDate(today) {
  const [month, day, year] = today.split("-").map(Number);
  return `(() => {
    const fixed = new Date(${year}, ${month - 1}, ${day}, 12, 0, 0).getTime();
    const Real = Date;
    class PinnedDate extends Real {
      constructor(...parts) { if (parts.length === 0) { super(fixed); } else { super(...parts); } }
      static now() { return fixed; }
    }
    window.Date = PinnedDate;
  })();`;
}

// Every tone the page starts through WebAudio: its frequency and the length
// it was given, when (performance.now()) it started and whether the audio was
// running then; and how many audio contexts the page made.
const recordTones = `(() => {
  window.testTones = [];
  window.testAudioContexts = 0;
  const RealAudioContext = window.AudioContext;
  window.AudioContext = class extends RealAudioContext {
    constructor(...options) { super(...options); window.testAudioContexts++; }
  };
  const start = OscillatorNode.prototype.start;
  const stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.start = function (when) {
    this.testTone = { frequency: this.frequency.value, type: this.type, from: when ?? 0,
                      startedAt: performance.now(), audio: this.context.state };
    window.testTones.push(this.testTone);
    return start.apply(this, arguments);
  };
  OscillatorNode.prototype.stop = function (when) {
    if (this.testTone) { this.testTone.seconds = (when ?? 0) - this.testTone.from; }
    return stop.apply(this, arguments);
  };
})();`;

// Every line the page has added to its log, in order, kept aside as it comes
// (the log itself keeps only the last of them): window.testSpoken.
const recordSpoken = `(() => {
  window.testSpoken = [];
  new MutationObserver((changes) => {
    for (const change of changes) {
      if (change.target.id === "spoken") {
        change.addedNodes.forEach((line) => window.testSpoken.push(line.textContent + "\\n"));
      }
    }
  }).observe(document, { childList: true, subtree: true });
})();`;

export function fileUrl() {
  return pathToFileURL(path.join(site, "index.html")).href;
}

// Opens the page in a new context and waits until the program asks for its
// first key. `today` pins the date; `url` defaults to the page on disk.
// `before` is a script run in the page before anything else.
export async function openPage(browser, { today, url = fileUrl(), before, ...options } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...options });
  if (before) {
    await context.addInitScript(before);
  }
  if (today) {
    await context.addInitScript(pinDate(today));
  }
  await context.addInitScript(recordTones);
  await context.addInitScript(recordSpoken);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") {
      problems.push(message.text());
    }
  });
  await page.goto(url);
  await waitForKeyWait(page, 1);
  return { context, page, problems };
}

// Waits until the program has asked for its `count`-th key and waits for it.
export async function waitForKeyWait(page, count) {
  await page.waitForFunction(
    (n) => window.daywellPage && window.daywellPage.keyWaits === n && window.daywellPage.waiting,
    count, { timeout: 10000 });
}

// Types the keys of a run up to its results screen into a page just opened,
// all at once, and waits until the program asks for the key after them.
export async function typeToResults(page, keys) {
  for (const key of splitKeys(keys)) {
    await page.keyboard.press(key);
  }
  await waitForKeyWait(page, splitKeys(keys).length + 1);
}

// Types `keys` one at a time, each once the program waits for it (after a
// beep's pause too), and waits for the next wait; or, when the last key ends
// the run, for the end.
export async function typeKeys(page, keys, { ends = false } = {}) {
  const split = splitKeys(keys) || [];
  const waits = (await pageStatus(page)).keyWaits;
  for (let i = 0; i < split.length; i++) {
    await page.keyboard.press(keyName(split[i]));
    if (i + 1 < split.length || !ends) {
      await waitForKeyWait(page, waits + i + 1);
    }
  }
  if (ends) {
    await page.waitForFunction(() => window.daywellPage.ended);
  }
}

export async function pageStatus(page) {
  return page.evaluate(() => ({ ...window.daywellPage, keysGiven: [...window.daywellPage.keysGiven] }));
}

// The canvas's own 640 x 480 pixels as RGBA bytes.
export async function canvasPixels(page) {
  const encoded = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return Buffer.from(encoded, "base64");
}

// Decodes an 8-bit RGB or RGBA, non-interlaced PNG: { width, height, rgba }.
export function readPng(bytes) {
  if (bytes.subarray(0, 8).toString("latin1") !== "\x89PNG\r\n\x1a\n") {
    throw new Error("not a PNG");
  }
  let at = 8;
  let header = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.subarray(at + 4, at + 8).toString("latin1");
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
                 colour: body[9], interlace: body[12] };
    } else if (kind === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const { width, height, depth, colour, interlace } = header;
  const channels = { 2: 3, 6: 4 }[colour];
  if (depth !== 8 || !channels || interlace !== 0) {
    throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + predicted) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      const to = (y * width + x) * 4;
      rgba[to] = line[x * channels];
      rgba[to + 1] = line[x * channels + 1];
      rgba[to + 2] = line[x * channels + 2];
      rgba[to + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, rgba };
}

// The number of pixels at which two RGBA pictures of one size differ, and the
// first of them.
export function differences(rgba, other, width) {
  let count = 0;
  let first = null;
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i] !== other[i] || rgba[i + 1] !== other[i + 1] || rgba[i + 2] !== other[i + 2] ||
        rgba[i + 3] !== other[i + 3]) {
      if (first === null) {
        first = { x: (i / 4) % width, y: Math.floor(i / 4 / width) };
      }
      count++;
    }
  }
  return { count, first };
}

// daywell-snap's pictures and ending for one run, in a folder of its own.
export function snap(today, keys) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), "daywell-web-snap-"));
  // daywell-snap never sets the machine's clock; it runs without the privilege anyway.
  const command = [...unprivileged(), required("DAYWELL_SNAP")];
  execFileSync(command[0], [...command.slice(1), "--today", today, "--keys", keys, "--out", out]);
  const pictures = fs.readdirSync(out).filter((name) => name.endsWith(".png")).sort()
    .map((name) => readPng(fs.readFileSync(path.join(out, name))).rgba);
  const ending = fs.readFileSync(path.join(out, "exit.txt"), "utf8");
  fs.rmSync(out, { recursive: true, force: true });
  return { pictures, ending };
}

// What `daywell --line` writes for one run: the keys typed one at a time into
// its standard input, each once it waits again (tests/e2e/line_run.py), today
// fixed at noon by libfaketime, in a UTF-8 locale as the browser's, without
// the privilege to set the machine's clock.
export function lineOutput(today, keys) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), "daywell-web-line-"));
  const faketime = fs.readdirSync("/usr/lib").map((name) => path.join("/usr/lib", name, "faketime"))
    .concat("/usr/lib/faketime").map((dir) => path.join(dir, "libfaketime.so.1"))
    .find((file) => fs.existsSync(file));
  if (!faketime) {
    throw new Error("libfaketime is not installed (the faketime package)");
  }
  const [month, day, year] = today.split("-");
  const lineRun = path.join(sourceDir, "tests", "e2e", "line_run.py");
  execFileSync("python3", [lineRun, "--keys", keys, "--out", out, "--", ...unprivileged(),
                           required("DAYWELL"), "--line"], {
    env: { ...process.env, TZ: "UTC", LC_ALL: "C.UTF-8", LD_PRELOAD: faketime,
           FAKETIME: `@${year}-${month}-${day} 12:00:00` },
  });
  const written = fs.readFileSync(path.join(out, "stdout"), "utf8");
  const ending = fs.readFileSync(path.join(out, "exit.txt"), "utf8");
  fs.rmSync(out, { recursive: true, force: true });
  return { written, ending };
}

// The command prefix that runs a program without the privilege to set the
// machine's clock.
function unprivileged() {
  try {
    execFileSync("setpriv", ["--bounding-set", "-sys_time", "--", "true"]);
    return ["setpriv", "--bounding-set", "-sys_time", "--"];
  } catch {
    return ["setpriv", "--no-new-privs", "--"];
  }
}

// The lines the page's log holds, each ending in a line feed, as --line
// writes them.
export async function spokenText(page) {
  return page.evaluate(() => Array.from(document.getElementById("spoken").children)
    .map((line) => line.textContent + "\n").join(""));
}

// Every line the page's log has been given so far, each ending in a line
// feed: what a screen reader has heard.
export async function spokenSoFar(page) {
  return page.evaluate(() => window.testSpoken.join(""));
}

// Splits keys in daywell-snap's notation into single characters and names.
export function splitKeys(keys) {
  return keys.match(/\{[a-z0-9]+\}|./g);
}

// The name page.keyboard.press takes for one key of splitKeys.
const KEY_NAMES = { "{bs}": "Backspace", "{space}": "Space", " ": "Space", "{esc}": "Escape",
                    "{enter}": "Enter", "{tab}": "Tab", "{f1}": "F1" };
export function keyName(key) {
  return KEY_NAMES[key] || key;
}

// A static server for the site (or another folder) on 127.0.0.1 that counts
// what it is asked for.
export async function serveSite(folder = site) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".png": "image/png",
                  ".webmanifest": "application/manifest+json" };
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const name = request.url === "/" ? "index.html" : decodeURIComponent(request.url.slice(1));
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    // Shut, with the browser's kept-alive connections too: nothing reaches it after.
    close: () => new Promise((resolve) => {
      server.close(() => resolve());
      server.closeAllConnections();
    }),
  };
}
