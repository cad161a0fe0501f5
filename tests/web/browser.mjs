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
//   sharing: the share text on the page's clipboard
//   the login: the social stand-in's panel, an account, its password, and
//   the record the menu then sends to the record server
// The table's state dump (--dump-state, written in the page's memory when
// the table goes) is copied out as OUT_DIR/table.json.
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
  // The game's log (RUMMY_LOG=1) comes as the page's console: the driver
  // waits for its lines where a screen is ready.
  const logged = [];
  page.on("console", (m) => {
    logged.push(m.text());
    console.log("page: " + m.text());
  });
  page.on("pageerror", (e) => console.log("page error: " + e.message));
  const count = (re) => logged.filter((t) => re.test(t)).length;
  // Waits for one more line like re than there were at `since` (a count).
  const waitLog = async (re, since, what, seconds = 90) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100))
      if (count(re) > since) return;
    throw new Error(`${what}: the game did not log ${re} within ${seconds} s`);
  };
  const shot = async (name) => {
    await page.screenshot({ path: `${outDir}/${name}.png` });
    step("screenshot " + name);
  };
  const click = async (x, y, what) => {
    await page.mouse.click(x, y);
    step(`click ${x},${y} (${what})`);
  };
  // The menu logs this as it starts (the language chooser too).
  const menuBuilt = /^Notifications: cleared \d+ delivered$/;
  // The table logs the cost of leaving once the cards are dealt.
  const tableDealt = /^Leaving the round now costs/;

  await page.goto(pageUrl, { waitUntil: "load" });
  await waitLog(menuBuilt, 0, "the first start");
  await sleep(2000);
  await shot("1-chooser");
  let menus = count(menuBuilt);
  await click(640, 340, "English");
  await waitLog(menuBuilt, menus, "the menu after the language");
  await sleep(2500);
  await shot("2-menu");

  const tables = count(tableDealt);
  await click(300, 408, "2 players: Play");
  await waitLog(tableDealt, tables, "a table of two");
  // Whoever starts, the stock gives the player one card on the player's
  // first turn (later clicks do nothing until a card is thrown).
  await sleep(2000);
  await shot("3-table");
  for (let i = 0; i < 3; ++i) {
    await click(530, 280, "the stock");
    await sleep(4000);
  }
  await shot("4-drawn");
  menus = count(menuBuilt);
  await click(44, 98, "table settings");
  await sleep(1000);
  await click(180, 220, "Exit Table");
  await sleep(1000);
  await click(520, 465, "Yes");
  await waitLog(menuBuilt, menus, "the menu after the table");
  await sleep(2500);
  await shot("5-menu-after-table");
  const dump = await page.evaluate(() => {
    try { return FS.readFile("/tmp/table.json", { encoding: "utf8" }); } catch (e) { return null; }
  });
  if (dump === null) throw new Error("the table left no state dump at /tmp/table.json");
  writeFileSync(`${outDir}/table.json`, dump);
  step("table state dump copied");

  menus = count(menuBuilt);
  await page.reload({ waitUntil: "load" });
  await waitLog(menuBuilt, menus, "the menu after the reload");
  await sleep(3000);
  await shot("6-menu-after-reload");

  // Sharing puts the share text on the page's clipboard (the permission
  // a player would give).
  await browser.defaultBrowserContext().overridePermissions(new URL(pageUrl).origin,
                                                             ["clipboard-read", "clipboard-sanitized-write"]);
  await click(1205, 436, "share");
  await sleep(1500);
  const copied = await page.evaluate(() => navigator.clipboard.readText().catch((e) => "not readable: " + e));
  writeFileSync(`${outDir}/clipboard.txt`, copied);
  step("clipboard read");

  // The login: the panel lists the stand-in's accounts; the first row is
  // Asha's; her password, Enter. The menu then sends her record.
  await click(1205, 148, "login");
  await sleep(4000);
  await shot("7-login-accounts");
  await click(640, 205, "the first account");
  await sleep(1500);
  await page.keyboard.type("asha-test", { delay: 60 });
  await sleep(500);
  await shot("8-login-password");
  const registered = /^(User Registered|Updating User)$/;
  const records = count(registered);
  await page.keyboard.press("Enter");
  step("Enter");
  // The record server's answer to the record; the test reads its database.
  await waitLog(registered, records, "the login's record", 40).catch((e) => step(String(e)));
  await sleep(2000);
  await shot("9-logged-in");
} catch (e) {
  console.log("browser test driver: " + (e && e.stack ? e.stack : e));
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
