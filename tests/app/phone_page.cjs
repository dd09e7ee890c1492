// The phone page in a real browser: headless Chromium driven by
// puppeteer-core against the built Molvane recording from the JACK dummy
// server; at the end the recorder is asked to quit (SIGTERM) and the page
// must say that it lost the connection.
//   node phone_page.cjs URL TAKE_FOLDER SCREENSHOT_DIR RECORDER_PID
"use strict";
const puppeteer = require("puppeteer-core");
const fs = require("fs");
const path = require("path");

const [url, folder, shots, recorder] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function wavBytes() {
  if (!fs.existsSync(folder)) return 0;
  return fs.readdirSync(folder).filter((f) => f.endsWith(".wav"))
    .reduce((sum, f) => sum + fs.statSync(path.join(folder, f)).size, 0);
}

async function waitFor(page, what, test, ms = 5000) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    if (await page.evaluate(test)) return;
    await sleep(100);
  }
  throw new Error("timed out waiting for " + what);
}

const state = () => document.getElementById("state").textContent;

(async () => {
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.goto(url, { waitUntil: "load" });
    await waitFor(page, "the state", () => document.getElementById("state").textContent === "STOPPED");
    await waitFor(page, "the track list", () => document.querySelectorAll(".track").length === 8);
    const names = await page.$$eval(".track .name", (list) => list.map((n) => n.textContent));
    console.log("tracks on the page:", names.join(", "));
    await page.screenshot({ path: path.join(shots, "phone-stopped-360x740.png") });

    // Every button is a target a thumb can hit: at least 44 by 44 CSS pixels.
    const small = await page.$$eval("button", (list) => list.filter((b) => b.offsetParent !== null)
      .map((b) => [b.textContent, b.getBoundingClientRect()]).filter(([, r]) => r.width < 44 || r.height < 44).map(([t, r]) => t + " " + r.width + "x" + r.height));
    if (small.length) throw new Error("targets below 44x44: " + small.join(", "));
    const pads = () => [...document.querySelectorAll(".track .arm")].map((a) => a.textContent);
    if ((await page.evaluate(pads)).some((t) => t !== "ARMED")) throw new Error("the pads do not read ARMED: " + await page.evaluate(pads));

    // Track 2's arm pad, off and on again.
    const pad = (await page.$$(".track .arm"))[1];
    await pad.click();
    await waitFor(page, "track 2 disarmed", () => !document.querySelectorAll(".track .arm")[1].classList.contains("on"));
    await pad.click();
    await waitFor(page, "track 2 armed", () => document.querySelectorAll(".track .arm")[1].classList.contains("on"));
    console.log("track 2 disarmed and armed again from the page");

    const before = wavBytes();
    await page.click("#rec");
    await waitFor(page, "RECORDING", () => document.getElementById("state").textContent === "RECORDING");
    await sleep(1500);
    const growing = wavBytes();
    if (!(growing > before)) throw new Error("the files do not grow: " + before + " -> " + growing);
    console.log("REC: the take runs, its files hold " + growing + " bytes");

    // A short tap on STOP ends nothing.
    await page.click("#stop");
    await sleep(1500);
    if ((await page.evaluate(state)) !== "RECORDING") throw new Error("a tap on STOP ended the take");
    console.log("a tap on STOP: still recording; the page says:", await page.$eval("#hint", (h) => h.textContent));

    // During the take a tap on DISARM ALL or on a pad changes nothing either.
    await page.click("#disarmall");
    await page.click(".track .arm");
    await sleep(800);
    if ((await page.evaluate(pads)).some((t) => t !== "ARMED")) throw new Error("a tap disarmed during the take: " + await page.evaluate(pads));
    console.log("a tap on DISARM ALL and on a pad during the take: all armed; the page says:", await page.$eval("#hint", (h) => h.textContent));
    if (!(await page.$eval("#clock", (c) => /^\d\d:\d\d:\d\d$/.test(c.textContent)))) throw new Error("no clock");
    console.log("the recorder's clock:", await page.$eval("#clock", (c) => c.textContent), "|", await page.$eval("#started", (c) => c.textContent),
      "| conditions:", await page.$eval("#conditions", (c) => c.textContent));

    await page.click("#mark");
    await waitFor(page, "MARK 1", () => document.getElementById("mark").textContent === "MARK 1");
    console.log("MARK: the page counts 1 marker");
    await sleep(300);
    await page.screenshot({ path: path.join(shots, "phone-recording-360x740.png") });

    // STOP held for 1.3 s ends the take.
    const box = await (await page.$("#stop")).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await sleep(1300);
    await page.mouse.up();
    await waitFor(page, "STOPPED", () => document.getElementById("state").textContent === "STOPPED");
    console.log("STOP held: the take ended at", await page.$eval("#time", (t) => t.textContent));
    if ((await page.$eval("#hint", (h) => h.textContent)) === "Stopping.") throw new Error("the page still says Stopping.");

    await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
    await sleep(500);
    await page.screenshot({ path: path.join(shots, "phone-tablet-1280x800.png") });

    // Back to a phone's viewport, which reloads the page: heard once again
    // before the recorder quits, else it would have nothing to show as stale.
    await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await waitFor(page, "STOPPED after the reload", () => document.getElementById("state").textContent === "STOPPED");
    process.kill(Number(recorder), "SIGTERM");
    await waitFor(page, "CONNECTION LOST", () => document.body.classList.contains("lost") && getComputedStyle(document.getElementById("lost")).display === "block");
    await sleep(2500);
    await page.screenshot({ path: path.join(shots, "phone-lost-360x740.png") });
    const lost = await page.$eval("#lost", (l) => l.textContent), last = await page.evaluate(state);
    console.log("the recorder quit: the page says", lost, "|", last);
    if (!/last heard \d+ s ago/.test(lost) || last !== "LAST KNOWN: STOPPED") throw new Error("the lost page does not show its state as stale");
    console.log("phone page checks passed");
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
