// Drives the browser build in Debian's chromium through the DevTools
// protocol, as a player would with the mouse, and records what it saw:
// screenshots and files of the page's data folder, for browser-test.sh to
// check.
//
//   node browser.mjs PAGE_URL OUT_DIR
//
// Steps, each logged as "step: ...":
//   first start: the language chooser; English; the menu
//   a table of two: Play, one card drawn from the stock, the table left
//   a reload: the menu again without the chooser (the save came back)
import { execFileSync } from "node:child_process";
import puppeteer from "puppeteer-core";

const [pageUrl, outDir] = process.argv.slice(2);
if (!pageUrl || !outDir) {
  console.error("usage: node browser.mjs PAGE_URL OUT_DIR");
  process.exit(2);
}
const chromium = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const args = ["--headless=new", "--window-size=1280,720", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
              "--ignore-gpu-blocklist", "--no-first-run", "--no-default-browser-check", "--disable-extensions",
              "--autoplay-policy=no-user-gesture-required"];
// Chromium's sandbox refuses to start as root.
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const step = (text) => console.log("step: " + text);

const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true,
                                         defaultViewport: { width: 1280, height: 720 } });
let failed = false;
try {
  const page = await browser.newPage();
  page.on("console", (m) => console.log("page: " + m.text()));
  page.on("pageerror", (e) => console.log("page error: " + e.message));

  // The program started and drew some frames.
  const started = async () => {
    await page.waitForFunction(() => window.Module && Module.calledRun === true, { timeout: 90000 });
    await sleep(1500);
  };
  const shot = async (name) => {
    await page.screenshot({ path: `${outDir}/${name}.png` });
    step("screenshot " + name);
  };
  const click = async (x, y, what) => {
    await page.mouse.click(x, y);
    step(`click ${x},${y} (${what})`);
  };
  await page.goto(pageUrl, { waitUntil: "load" });
  await started();
  await sleep(2500);
  await shot("1-chooser");
  await click(640, 340, "English");
  await sleep(4000);
  await shot("2-menu");

  await click(300, 408, "2 players: Play");
  // The deal takes some seconds; whoever starts, the stock gives the
  // player one card on the player's first turn (later clicks do nothing
  // until a card is thrown).
  await sleep(14000);
  await shot("3-table");
  for (let i = 0; i < 3; ++i) {
    await click(530, 280, "the stock");
    await sleep(5000);
  }
  await shot("4-drawn");
  await click(44, 98, "table settings");
  await sleep(700);
  await click(180, 220, "Exit Table");
  await sleep(700);
  await click(520, 465, "Yes");
  await sleep(4000);
  await shot("5-menu-after-table");

  await page.reload({ waitUntil: "load" });
  await started();
  await sleep(4000);
  await shot("6-menu-after-reload");
} catch (e) {
  console.log("browser test driver: " + (e && e.stack ? e.stack : e));
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
