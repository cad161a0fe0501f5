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
//   the login panel of the social stand-in: Asha's account and password
//   (the game then sends her record to the record server)
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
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
    await page.waitForFunction(() => window.Module && Module._rummy_frames_run && Module._rummy_frames_run() > 0,
                               { timeout: 90000 });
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
  // A file of the page's file system, copied out (the saved state is
  // written to the browser's storage first).
  const fetchFile = async (path, name) => {
    const bytes = await page.evaluate(async (p) => {
      await new Promise((done) => FS.syncfs(false, () => done()));
      try {
        return Array.from(FS.readFile(p));
      } catch (e) {
        return null;
      }
    }, path);
    if (bytes) writeFileSync(`${outDir}/${name}`, Buffer.from(bytes));
    step(`file ${path} -> ${name}: ${bytes ? bytes.length + " bytes" : "missing"}`);
  };

  await page.goto(pageUrl, { waitUntil: "load" });
  await started();
  await sleep(2500);
  await shot("1-chooser");
  await click(640, 340, "English");
  await sleep(4000);
  await shot("2-menu");
  await fetchFile("/data/prefs.sqlite", "prefs-after-language.sqlite");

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
  await fetchFile("/data/table-state.json", "table-state.json");
  await shot("5-menu-after-table");

  await page.reload({ waitUntil: "load" });
  await started();
  await sleep(4000);
  await shot("6-menu-after-reload");

  // The social stand-in's login panel: Asha's account, her password.
  await click(1205, 148, "login");
  await sleep(2500);
  await shot("7-login-panel");
  await click(640, 205, "Asha Patel");
  await sleep(1500);
  await page.keyboard.type("asha-test", { delay: 40 });
  await click(510, 615, "Log in");
  await sleep(6000);
  await shot("8-logged-in");
} catch (e) {
  console.log("browser test driver: " + (e && e.stack ? e.stack : e));
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
