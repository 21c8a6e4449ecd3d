// Lighthouse's figures of the page, for bench/web.py: the site served from
// 127.0.0.1 (tests/web/support.mjs's server) and audited ROUNDS times as a
// phone (Lighthouse's default, mobile form factor: a simulated slow processor
// and network) in Debian's chromium. Prints one JSON object: for each round,
// the performance score (0 to 100), the largest contentful paint and the
// longest task after the first contentful paint (max-potential-fid), both in
// milliseconds as Lighthouse simulates them.
//
//   node bench/web_lighthouse.mjs SITE_DIR NODE_MODULES_DIR ROUNDS
import path from "node:path";
import { pathToFileURL } from "node:url";

const [site, modules, rounds] = process.argv.slice(2);
process.env.DAYWELL_SITE = site;
process.env.DAYWELL_NODE_MODULES = modules;
const { chromiumPath, nodeModules, sandboxFlags, serveSite } = await import("../tests/web/support.mjs");
const load = (file) => import(pathToFileURL(path.join(nodeModules, file)).href);
const { default: lighthouse } = await load("lighthouse/core/index.js");
const chromeLauncher = await load("chrome-launcher/dist/index.js");

const server = await serveSite();
const chrome = await chromeLauncher.launch({
  chromePath: chromiumPath, chromeFlags: ["--headless=new", ...sandboxFlags],
});
const figures = { performance: [], lcp: [], maxPotentialFid: [] };
try {
  for (let round = 0; round < Number(rounds); round++) {
    const { lhr } = await lighthouse(server.url, {
      port: chrome.port, logLevel: "error", output: "json", onlyCategories: ["performance"],
    });
    if (lhr.runtimeError) {
      throw new Error(`Lighthouse: ${lhr.runtimeError.code}`);
    }
    figures.performance.push(Math.round(lhr.categories.performance.score * 100));
    figures.lcp.push(lhr.audits["largest-contentful-paint"].numericValue);
    figures.maxPotentialFid.push(lhr.audits["max-potential-fid"].numericValue);
  }
} finally {
  await chrome.kill();
  await server.close();
}
console.log(JSON.stringify(figures));
