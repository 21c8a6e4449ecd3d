// Lighthouse's audits (npm, from the lockfile) of the title screen, served
// from 127.0.0.1 and loaded once in Debian's chromium as a phone (its default,
// mobile form factor, with its simulated slow processor and network) and once
// as a desktop: performance scores at least 95 on the phone and 100 on the
// desktop, its largest contentful paint being the page's heading; and
// accessibility, best practices and search engines each score 100 on both. A
// failure names the audits that fell short.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import { chromiumPath, nodeModules, sandboxFlags, serveSite } from "./support.mjs";

const load = (file) => import(pathToFileURL(path.join(nodeModules, file)).href);
const CATEGORIES = ["performance", "accessibility", "best-practices", "seo"];
const FORMS = [
  { name: "a phone", config: undefined, performance: 95, least: "95 or more" },
  { name: "a desktop", config: "lighthouse/core/config/desktop-config.js", performance: 100, least: "100" },
];

for (const form of FORMS) {
  test(`Lighthouse as ${form.name}: performance ${form.least}; 100 for accessibility, ` +
       "best practices and search engines", async (t) => {
    const { default: lighthouse } = await load("lighthouse/core/index.js");
    const config = form.config ? (await load(form.config)).default : undefined;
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
    }, config);
    assert.equal(lhr.runtimeError, undefined, "Lighthouse ran");
    const shortfalls = Object.values(lhr.audits)
      .filter((audit) => audit.score !== null && audit.score < 1 &&
                         ["binary", "numeric", "metricSavings"].includes(audit.scoreDisplayMode))
      .map((audit) => `${audit.id} (${audit.title}: ${audit.displayValue ?? audit.score})`);
    const scores = Object.fromEntries(
      CATEGORIES.map((id) => [id, Math.round(lhr.categories[id].score * 100)]));
    const performance = scores.performance;
    assert.ok(performance >= form.performance,
              `performance ${performance}; audits that fell short: ${shortfalls.join("; ")}`);
    delete scores.performance;
    assert.deepEqual(scores, { accessibility: 100, "best-practices": 100, seo: 100 },
                     `audits that fell short: ${shortfalls.join("; ")}`);
    // The largest paint is text of the design, not the picture (which no
    // browser counts) nor nothing.
    const element = lhr.audits["largest-contentful-paint-element"].details?.items?.[0]?.items?.[0]?.node;
    assert.match(element?.snippet ?? "", /^<h1 id="heading"/, "the largest contentful paint");
  });
}
