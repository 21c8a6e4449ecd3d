// `tools/bootstrap web` as a user meets it, on a new build folder: it says
// first how long the build may take and last how long it took; it says where
// the site can be installed and kept for use without a network; and the
// command it ends with serves the site so, on 127.0.0.1, where Chromium finds
// the page a secure one, with its service worker and installable. Served
// over plain http under any other name (as to a phone on the network), the
// same site runs, but Chromium gives it no worker and will not install it.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { chromiumPath, nodeModules, pinDate, sandboxFlags, sourceDir, waitForKeyWait } from "./support.mjs";

const { chromium } = createRequire(path.join(nodeModules, "_"))("playwright-core");

const work = fs.mkdtempSync(path.join(os.tmpdir(), "daywell-bootstrap-web-"));
const buildDir = path.join(work, "build");
// Another name for this machine, as a phone on the network would use it.
const ELSEWHERE = "daywell-on-the-network.test";

// tools/bootstrap web with the build in `buildDir`: what it wrote, and the
// whole seconds it took, counted here and rounded up.
function bootstrapWeb() {
  const started = process.hrtime.bigint();
  const run = spawnSync(path.join(sourceDir, "tools", "bootstrap"), ["web"], {
    encoding: "utf8", stdio: ["ignore", "pipe", "pipe"], timeout: 300000,
    env: { ...process.env, DAYWELL_WEB_BUILD: buildDir },
  });
  const took = Number((process.hrtime.bigint() - started + 999999999n) / 1000000000n);
  assert.equal(run.status, 0, `tools/bootstrap web exited with ${run.status}: ${run.stderr}`);
  return { out: run.stdout, err: run.stderr, took };
}

// The bound the bootstrap gives for this machine's processors (its measured
// first builds, tools/bootstrap).
function estimate() {
  const processors = Number(execFileSync("nproc", { encoding: "utf8" }));
  const on = processors === 1 ? "1 processor" : `${processors} processors`;
  return `up to about ${10 + Math.ceil(15 / processors)} seconds on ${on}`;
}

let first;
let again;
let browser;
before(async () => {
  first = bootstrapWeb();
  again = bootstrapWeb();
  browser = await chromium.launch({
    executablePath: chromiumPath, args: [...sandboxFlags, `--host-resolver-rules=MAP ${ELSEWHERE} 127.0.0.1`],
  });
});
after(async () => {
  await browser?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The printed command, run as it is but on a free port (0; the server says
// which), until `use` is done with its address.
async function withServer(command, use) {
  const words = command.split(" ");
  assert.equal(words.at(-1), "8000", "the command ends with its port");
  const server = spawn(words[0], [...words.slice(1, -1), "0"], {
    stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, PYTHONUNBUFFERED: "1" },
  });
  try {
    const port = await new Promise((resolve, reject) => {
      let said = "";
      server.stdout.on("data", (data) => {
        said += data;
        const serving = /^Serving HTTP on 127\.0\.0\.1 port (\d+) /m.exec(said);
        if (serving) {
          resolve(Number(serving[1]));
        }
      });
      server.on("exit", (status) => reject(new Error(`the server exited with ${status}: ${said}`)));
    });
    await use(port);
  } finally {
    server.kill();
  }
}

test("the build: first how long at most, then its progress and how long it took; again, nothing", () => {
  const lines = first.err.trimEnd().split("\n");
  assert.equal(lines[0], `Building Daywell's site in ${buildDir}/site/, the program as WebAssembly in a web ` +
                         `page: ${estimate()} this first time, later builds only what changed.`);
  const took = /^Daywell's site built in (\d+) seconds?\.$/.exec(lines.at(-1));
  assert.ok(took, `the last line says how long the build took: ${lines.at(-1)}`);
  assert.ok(Number(took[1]) <= first.took, `it says ${took[1]} s, but the whole run took ${first.took} s`);
  const progress = lines.slice(1, -1);
  assert.deepEqual(progress.filter((line) => !/^\[ *\d+%\] /.test(line)), [], "between them, the build's progress");
  assert.ok(progress.some((line) => /Building CXX object /.test(line)), "a compile is shown");
  assert.ok(fs.statSync(path.join(buildDir, "site", "index.html")).isFile(), "the site is built");
  assert.equal(again.err, "", "run again, nothing is built and nothing said");
  assert.equal(again.out, first.out, "and the same is printed");
});

test("it says what install and offline need, and ends with the one command that serves the site here", () => {
  const site = fs.realpathSync(path.join(buildDir, "site"));
  const lines = first.out.trimEnd().split("\n");
  assert.equal(lines.at(-1), `python3 -m http.server --bind 127.0.0.1 -d ${site} 8000`);
  const said = lines.slice(0, -1).join(" ");
  assert.ok(said.startsWith(`The site is in ${buildDir}/site/: open its index.html in a browser`), said);
  for (const words of ["install it as an app and open it with the network gone", "served over https",
                       "over http from 127.0.0.1 or localhost", "cannot be installed or kept",
                       "README.md says how to serve it to a phone over https", "http://127.0.0.1:8000/"]) {
    assert.ok(said.includes(words), `it says "${words}": ${said}`);
  }
});

test("the command serves the site's own bytes, which Chromium finds secure, keeps and can install", async () => {
  const command = first.out.trimEnd().split("\n").at(-1);
  await withServer(command, async (port) => {
    const url = `http://127.0.0.1:${port}/`;
    const page = await fetch(url);
    assert.equal(page.status, 200);
    assert.deepEqual(Buffer.from(await page.arrayBuffer()), fs.readFileSync(path.join(buildDir, "site", "index.html")),
                     "the page as built");

    const context = await browser.newContext();
    try {
      await context.addInitScript(pinDate("06-15-1998"));
      const problems = [];
      context.on("weberror", (error) => problems.push(error.error().message));
      context.on("console", (message) => message.type() === "error" && problems.push(message.text()));
      const tab = await context.newPage();
      await tab.goto(url);
      await waitForKeyWait(tab, 1);
      assert.equal(await tab.evaluate(() => window.isSecureContext), true, "a secure context");
      // The worker active, and the page in its keeping.
      await tab.evaluate(() => navigator.serviceWorker.ready);
      await tab.waitForFunction(() => navigator.serviceWorker.controller !== null);
      const cdp = await context.newCDPSession(tab);
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors.map((error) => error.errorId), ["in-incognito"],
                       "installable, but for the test browser's own incognito");
      assert.deepEqual(problems, []);

      // The same server under another name: plain http, no secure context.
      const elsewhere = await context.newPage();
      await elsewhere.goto(`http://${ELSEWHERE}:${port}/`);
      await waitForKeyWait(elsewhere, 1);
      assert.deepEqual(await elsewhere.evaluate(() => [window.isSecureContext, "serviceWorker" in navigator]),
                       [false, false], "no secure context, no service worker");
      const refused = await (await context.newCDPSession(elsewhere)).send("Page.getInstallabilityErrors");
      assert.ok(refused.installabilityErrors.some((error) => error.errorId === "not-from-secure-origin"),
                JSON.stringify(refused.installabilityErrors));
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
