// PAGES phone pages open in headless Chromium; prints "ready" once all are
// open, keeps them SECONDS longer, then how many updates each showed.
//   node phone_load.cjs URL PAGES SECONDS
"use strict";
const puppeteer = require("puppeteer-core");
const [url, pages, seconds] = process.argv.slice(2);

(async () => {
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"] });
  const open = [];
  // Each page in a context of its own, as on its own phone: one browser
  // keeps at most six connections to a host, and every page holds one.
  for (let i = 0; i < Number(pages); ++i) {
    const page = await (await browser.createBrowserContext()).newPage();
    await page.setViewport({ width: 360, height: 740 });
    await page.goto(url, { waitUntil: "load" });
    await page.evaluate(() => { window.shown = 0; new MutationObserver(() => ++window.shown).observe(document.getElementById("time"), { childList: true }); });
    open.push(page);
  }
  console.log("ready");
  await new Promise((r) => setTimeout(r, Number(seconds) * 1000));
  const shown = await Promise.all(open.map((p) => p.evaluate(() => window.shown)));
  console.log(pages + " pages, time updates each: " + shown.join(" "));
  await browser.close();
})().catch((e) => { console.error(e.message); process.exit(1); });
