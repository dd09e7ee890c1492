// The phone page's PIN in a real browser, against a stand-in for the
// recorder that counts what the page asks: each try of a PIN costs one
// request (one failure of the recorder's guard), and a phone shut out is told
// how long to wait, not that its PIN is wrong.
//   node phone_pin.cjs PAGE_HTML
"use strict";
const puppeteer = require("puppeteer-core");
const http = require("http");
const fs = require("fs");

const html = fs.readFileSync(process.argv[2]);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let tries = 0, shutOut = false;

const server = http.createServer((req, res) => {
  if (req.url === "/") { res.writeHead(200, { "Content-Type": "text/html" }); res.end(html); return; }
  if (!req.url.startsWith("/api/")) { res.writeHead(404); res.end(); return; }
  tries++;
  if (shutOut) { res.writeHead(429, { "Content-Type": "application/json", "Retry-After": "42" }); res.end('{"error":"wait","seconds":42}'); return; }
  res.writeHead(403, { "Content-Type": "application/json" });
  res.end('{"error":"PIN"}');
});

async function tryPin(page, value) {
  await page.click("#pinvalue", { clickCount: 3 });
  await page.type("#pinvalue", value);
  await page.click("#pinopen");
  await sleep(1500);
}

server.listen(0, "127.0.0.1", async () => {
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"] });
  try {
    const page = await browser.newPage();
    await page.goto("http://127.0.0.1:" + server.address().port + "/", { waitUntil: "load" });
    await page.waitForSelector("body.askpin", { timeout: 5000 });
    const opening = tries;

    for (const pin of ["1111", "2222", "3333"]) {
      const before = tries;
      await tryPin(page, pin);
      if (tries - before !== 1) throw new Error("a try of the PIN made " + (tries - before) + " requests");
      const said = await page.$eval("#pinwrong", (p) => p.textContent);
      if (said !== "Wrong PIN.") throw new Error("after a wrong PIN the page says: " + said);
    }
    if (opening !== 1) throw new Error("the page's first look made " + opening + " requests");
    console.log("the page's first look: one request; three tries of the PIN: one request each, each told Wrong PIN.");

    shutOut = true;
    await tryPin(page, "4444");
    const said = await page.$eval("#pinwrong", (p) => p.textContent);
    const open = await page.$eval("#pinopen", (b) => !b.disabled);
    if (!/^Too many wrong PINs: try again in 4[0-2] s\.$/.test(said) || open) throw new Error("shut out, the page says: " + said + (open ? " (OPEN enabled)" : ""));
    console.log("shut out: " + said);
  } finally {
    await browser.close();
    server.close();
  }
}).on("error", (e) => { console.error(e.message); process.exit(1); });

process.on("unhandledRejection", (e) => { console.error(e.message); process.exit(1); });
