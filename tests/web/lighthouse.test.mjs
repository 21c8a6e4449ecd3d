// Lighthouse's audits (npm, from the lockfile) of the title screen, served
// from 127.0.0.1 and loaded once in Debian's chromium, as a phone (its
// default, mobile form factor): accessibility, best practices and search
// engines each score 100. A failure names the audits that fell short.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import { chromiumPath, nodeModules, sandboxFlags, serveSite } from "./support.mjs";

const load = (file) => import(pathToFileURL(path.join(nodeModules, file)).href);
const CATEGORIES = ["accessibility", "best-practices", "seo"];

test("Lighthouse scores 100 for accessibility, best practices and search engines", async (t) => {
  const { default: lighthouse } = await load("lighthouse/core/index.js");
  const chromeLauncher = await load("chrome-launcher/dist/index.js");
  // Both shut after the test whatever its end, a failed launch of chromium too.
  const server = await serveSite();
  t.after(() => server.close());
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath, chromeFlags: ["--headless=new", ...sandboxFlags],
  });
  t.after(() => chrome.kill());
  const { lhr } = await lighthouse(server.url, {
    port: chrome.port, logLevel: "error", output: "json", onlyCategories: CATEGORIES,
  });
  assert.equal(lhr.runtimeError, undefined, "Lighthouse ran");
  const shortfalls = Object.values(lhr.audits)
    .filter((audit) => audit.score !== null && audit.score < 1 &&
                       ["binary", "numeric", "metricSavings"].includes(audit.scoreDisplayMode))
    .map((audit) => `${audit.id} (${audit.title})`);
  const scores = Object.fromEntries(
    CATEGORIES.map((id) => [id, Math.round(lhr.categories[id].score * 100)]));
  assert.deepEqual(scores, { accessibility: 100, "best-practices": 100, seo: 100 },
                   `audits that fell short: ${shortfalls.join("; ")}`);
});
