// Figures of the browser build in Debian's chromium (run by
// bench/web-figures.sh, never as a test): page load to the menu's first
// frame, bytes transferred, frames per second during a deal, the tab's
// memory, and what survives closing the tab 100 ms after a coin change.
//
//   node web-figures.mjs PAGE_URL OUT_DIR [SHOTS_DIR]
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import puppeteer from "puppeteer-core";

const [pageUrl, outDir, shotsDir] = process.argv.slice(2);
const chromium = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const args = ["--headless=new", "--window-size=1280,720", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
              "--ignore-gpu-blocklist", "--no-first-run", "--no-default-browser-check", "--disable-extensions"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const figure = (name, value) => console.log(`${name}: ${value}`);

const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true,
                                         defaultViewport: { width: 1280, height: 720 } });
const frames = (page) => page.evaluate(() => (window.Module && Module._rummy_frames_run ? Module._rummy_frames_run() : 0));
const memFile = (page, path) => page.evaluate((p) => { try { return Array.from(FS.readFile(p)); } catch (e) { return null; } }, path);

// Opens the page; resolves when the first frame has been drawn. Counts the
// bytes that came over the wire.
async function open(page) {
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warning") console.error("page: " + m.text()); });
  page.on("pageerror", (e) => console.error("page error: " + e.message));
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  let bytes = 0;
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  const t0 = Date.now();
  await page.goto(pageUrl, { waitUntil: "load" });
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._rummy_frames_run() > 0,
                             { timeout: 120000, polling: 5 });
  const firstFrame = Date.now() - t0;
  await sleep(1000);
  return { firstFrame, bytes: () => bytes, cdp };
}

try {
  // A first start in a fresh profile: the chooser, English, the menu.
  const context = await browser.createBrowserContext();
  let page = await context.newPage();
  const first = await open(page);
  figure("first start, navigation to the first frame (language chooser), ms", first.firstFrame);
  figure("first start, bytes transferred (gzip where offered)", first.bytes());
  await page.mouse.click(640, 340);
  await sleep(3000);
  await page.close();

  // A start with the save: the first frame is the menu's.
  page = await context.newPage();
  const second = await open(page);
  figure("start with a save, navigation to the first frame of the menu, ms", second.firstFrame);
  if (shotsDir) await page.screenshot({ path: `${shotsDir}/menu-en.png` });

  // A deal at a table of two: frames per second over 4 s after Play.
  await page.mouse.click(300, 408);
  await sleep(1500);
  const f0 = await frames(page), t0 = Date.now();
  await sleep(4000);
  const fps = ((await frames(page)) - f0) / ((Date.now() - t0) / 1000);
  figure("frames per second while the table deals", fps.toFixed(1));
  if (shotsDir) await page.screenshot({ path: `${shotsDir}/table-en.png` });
  const m = await second.cdp.send("Performance.enable").then(() => second.cdp.send("Performance.getMetrics"));
  const metric = (n) => (m.metrics.find((x) => x.name === n) || {}).value || 0;
  const wasm = await page.evaluate(() => (window.Module && Module.HEAP8 ? Module.HEAP8.length : 0));
  figure("tab memory: JS heap used, MB", (metric("JSHeapUsedSize") / 1048576).toFixed(1));
  figure("tab memory: WebAssembly memory, MB", (wasm / 1048576).toFixed(1));

  // Leaving the table charges the round at stake: the coin change. The tab
  // closes 100 ms after the saved state in memory changed; the next start
  // reads what the browser's storage kept.
  // The saved state is SQLite with its write-ahead log: both files.
  const files = ["prefs.sqlite", "prefs.sqlite-wal"];
  const copy = async () => Promise.all(files.map((f) => memFile(page, "/data/" + f)));
  const before = await copy();
  await page.mouse.click(44, 98);
  await sleep(700);
  await page.mouse.click(180, 220);
  await sleep(700);
  const stamp = () => page.evaluate((names) => names.map((f) => {
    try { return FS.stat("/data/" + f).mtime.getTime() + ":" + FS.stat("/data/" + f).size; } catch (e) { return ""; }
  }).join(" "), files);
  const s0 = await stamp();
  await page.mouse.click(520, 465);
  const tClick = Date.now();
  while ((await stamp()) === s0 && Date.now() - tClick < 5000) await sleep(2);
  await sleep(100);
  const inMemory = await copy();
  await page.close({ runBeforeUnload: false });
  page = await context.newPage();
  await open(page);
  const kept = await copy();
  for (const [name, got] of [["before", before], ["at-close", inMemory], ["after-reopen", kept]])
    files.forEach((f, i) => {
      if (got[i]) writeFileSync(`${outDir}/${f.replace("prefs", "prefs-" + name)}`, Buffer.from(got[i]));
    });
  figure("saved state files written", outDir);

  // Hindi and Gujarati: the settings' language buttons.
  if (shotsDir) {
    for (const [lang, y] of [["hi", 446], ["gu", 522]]) {
      await page.mouse.click(1247, 48);
      await sleep(800);
      await page.mouse.click(640, y);
      await sleep(800);
      await page.mouse.click(640, 600);
      await sleep(1200);
      await page.screenshot({ path: `${shotsDir}/menu-${lang}.png` });
      await page.mouse.click(300, 408);
      await sleep(6000);
      await page.screenshot({ path: `${shotsDir}/table-${lang}.png` });
      await page.mouse.click(44, 98);
      await sleep(700);
      await page.mouse.click(180, 220);
      await sleep(700);
      await page.mouse.click(520, 465);
      await sleep(4000);
    }
  }
} finally {
  await browser.close();
}
