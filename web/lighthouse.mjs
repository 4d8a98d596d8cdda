// The page's audit: Lighthouse's accessibility and best-practices categories at a phone's size,
// and whether Chromium would install the page as an app (its own verdict, asked over the
// DevTools protocol: Lighthouse 12 no longer rates installability). Run by scripts/lighthouse,
// which installs the pinned Lighthouse into build/lighthouse and serves the built page.
//   node web/lighthouse.mjs URL OUT_DIR
// Prints the scores and every failed audit, writes OUT_DIR/report.html and report.json, and
// exits 1 unless accessibility and best practices score 100 and the page is installable.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import puppeteer from "puppeteer-core";

const [url, outDir] = process.argv.slice(2, 4);
if (!url || !outDir) {
  console.error("usage: node web/lighthouse.mjs URL OUT_DIR");
  process.exit(2);
}

const flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
               "--no-default-browser-check", "--disable-extensions"];
// Chromium's sandbox refuses to start as root; nowhere else is it turned off.
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
const chrome = await chromeLauncher.launch({ chromePath: process.env.CHROME_PATH || "/usr/bin/chromium", chromeFlags: flags });
let failed = false;
try {
  const result = await lighthouse(url, { port: chrome.port, output: ["html", "json"], logLevel: "error" }, {
    extends: "lighthouse:default",
    settings: {
      onlyCategories: ["accessibility", "best-practices"],
      formFactor: "mobile",
      screenEmulation: { mobile: true, width: 390, height: 844, deviceScaleFactor: 2, disabled: false },
      // The page is served from this machine: no network to throttle.
      throttlingMethod: "provided",
    },
  });
  writeFileSync(join(outDir, "report.html"), result.report[0]);
  writeFileSync(join(outDir, "report.json"), result.report[1]);
  const { categories, audits } = result.lhr;
  for (const category of Object.values(categories)) {
    const score = Math.round((category.score ?? 0) * 100);
    console.log(`lighthouse: ${category.title} ${score}`);
    if (score < 100) failed = true;
    for (const ref of category.auditRefs) {
      const audit = audits[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 1)
        console.log(`  failed: ${audit.id}: ${audit.title}`);
    }
  }

  // Installability, as Chromium itself decides it once the page and its worker have loaded.
  const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${chrome.port}` });
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: "load" });
  await page.evaluate(() => navigator.serviceWorker?.ready);
  const session = await page.createCDPSession();
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  const { url: manifestUrl, errors: manifestErrors } = await session.send("Page.getAppManifest");
  const problems = [...installabilityErrors.map((e) => e.errorId), ...manifestErrors.map((e) => e.message)];
  console.log(`lighthouse: installable ${problems.length === 0 ? "yes" : "no"} (manifest ${manifestUrl || "missing"})`);
  for (const p of problems) console.log(`  failed: ${p}`);
  if (problems.length > 0) failed = true;
  browser.disconnect();
} finally {
  await chrome.kill();
}
console.log(`lighthouse: ${failed ? "the page falls short" : "all passed"}; report in ${join(outDir, "report.html")}`);
process.exit(failed ? 1 : 0);
