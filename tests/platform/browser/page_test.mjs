// The browser build played in Debian's headless Chromium: the title takes a
// key, the menu starts a seeded simulation, the map screen's pixels are
// checked on a screenshot, a game is saved, and after a reload of the page the
// save is listed and loads; last, an unthrottled simulation with the same seed
// must end as the native program's does.
// Usage: node page_test.mjs SITE_DIR NATIVE_PROGRAM [SHOT_DIR]
// (NATIVE_PROGRAM beside its data files; SHOT_DIR keeps the screenshots).
// Exits 0 when every check passed.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { serveSite } from '../../../scripts/serve_site.mjs';

const SOURCE = join(dirname(fileURLToPath(import.meta.url)), '../../..');
const SITE = resolve(process.argv[2] || join(SOURCE, 'build-web/site'));
const NATIVE = resolve(process.argv[3] || join(SOURCE, 'build-play/run/velmoria'));
const SHOTS = process.argv[4] ? resolve(process.argv[4]) : null;
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const STEP_MS = 30_000;    // no single step takes longer
const WHOLE_MS = 240_000;  // nor the whole test

// EGA colours as the palette shows them.
const YELLOW = [0xff, 0xff, 0x55], BLUE = [0x00, 0x00, 0xaa], WHITE = [0xff, 0xff, 0xff];
const PLAYER_COLOURS = { 'light cyan': [0x55, 0xff, 0xff], green: [0x00, 0xaa, 0x00], 'light red': [0xff, 0x55, 0x55] };

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) { passed++; console.log(`ok: ${what}`); } else { failed++; console.log(`FAILED: ${what}`); }
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'velmoria-chromium-'));
let browser = null, server = null, page = null;
const watchdog = setTimeout(() => {
  console.log(`FAILED: the test did not finish within ${WHOLE_MS / 1000} s`);
  finish(1);
}, WHOLE_MS);

async function finish(code) {
  clearTimeout(watchdog);
  try { if (browser) await browser.close(); } catch { /* already gone */ }
  if (server) server.close();
  rmSync(profile, { recursive: true, force: true });
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exit(code);
}

const state = (page) => page.evaluate(() => Object.assign({}, Module.velmoriaState));
const screenText = (page) => page.evaluate(() => Module.velmoriaText());

// Holds until the program waits for input for the (n+1)-th time.
async function waitForInputRead(page, after) {
  await page.waitForFunction((n) => Module.velmoriaState.waiting && Module.velmoriaState.waits > n,
                             { timeout: STEP_MS, polling: 20 }, after);
}

// Presses keys one at a time, each when the program asks for input again.
async function keys(page, list) {
  for (const key of list) {
    const { waits } = await state(page);
    if (key.length === 1) await page.keyboard.type(key); else await page.keyboard.press(key);
    await waitForInputRead(page, waits);
  }
}

async function waitForText(page, text) {
  await page.waitForFunction((t) => Module.velmoriaText().includes(t), { timeout: STEP_MS, polling: 50 }, text);
}

// The page's screenshot, decoded by the browser itself, with a reader of the
// colour at the centre of a screen pixel.
async function screenshot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (SHOTS) writeFileSync(join(SHOTS, `${name}.png`), png);
  const rect = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const { width, height, data } = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const image = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return { width: bitmap.width, height: bitmap.height, data: Array.from(image.data) };
  }, png.toString('base64'));
  return (x, y) => {
    const px = Math.floor(rect.left + (x + 0.5) * rect.width / 640);
    const py = Math.floor(rect.top + (y + 0.5) * rect.height / 350);
    if (px < 0 || py < 0 || px >= width || py >= height) return [-1, -1, -1];
    const i = (py * width + px) * 4;
    return [data[i], data[i + 1], data[i + 2]];
  };
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 24);
const show = (c) => `rgb(${c.join(', ')})`;

// The map screen as a simulation shows it: the icon bar's white frame, its
// marker around the first icon, the sea, and regions in the players' colours. The map is built
// and coloured at the pace of the period, so its screenshots are taken until
// it is all there (or the step's time is up, and the checks then fail).
const FRAME = [[100, 0], [320, 0], [620, 0], [100, 28], [320, 28], [620, 28], [0, 14], [639, 14]];  // (0, 0)-(639, 28)
const MARKER = [[50, 3], [65, 3], [50, 26], [65, 26]];   // the sides of the rectangle (43, 3)-(72, 26)
const SEA = [[20, 250], [250, 270]];                      // the Pacific, the South Atlantic
const LAND = [[160, 200], [300, 135], [470, 95], [572, 250]];  // Brazil, the Sahara, Siberia, Western Australia
const owner = (c) => Object.keys(PLAYER_COLOURS).find((name) => near(c, PLAYER_COLOURS[name]));

async function checkMapScreen(page, name, when) {
  const until = Date.now() + STEP_MS;
  let at;
  for (;;) {
    at = await screenshot(page, name);
    const ready = FRAME.every(([x, y]) => near(at(x, y), WHITE)) && MARKER.every(([x, y]) => near(at(x, y), YELLOW)) && SEA.every(([x, y]) => near(at(x, y), BLUE)) &&
                  LAND.every(([x, y]) => owner(at(x, y)));
    if (ready || Date.now() > until) break;
    await sleep(250);
  }
  const frame = FRAME.map(([x, y]) => at(x, y));
  check(frame.every((c) => near(c, WHITE)), `${when}: the icon bar's frame is white (${frame.map(show).join(' ')})`);
  const marker = MARKER.map(([x, y]) => at(x, y));
  check(marker.every((c) => near(c, YELLOW)), `${when}: the icon bar's marker is yellow (${marker.map(show).join(' ')})`);
  const sea = SEA.map(([x, y]) => at(x, y));
  check(sea.every((c) => near(c, BLUE)), `${when}: the sea is blue (${sea.map(show).join(' ')})`);
  const land = LAND.map(([x, y]) => at(x, y));
  check(land.every(owner), `${when}: regions show their owners' colours (${land.map((c) => owner(c) || show(c)).join(', ')})`);
}

// Setup of a seeded simulation: world WORLD90, 3 players, default
// characteristics, 20 regions to win, 10 armies to move, no human player, no
// delay, no waits, no retreats, the mouse on, level 1.
const SETUP_KEYS = ['Enter', '3', 'Enter', 'Enter', '2', '0', 'Enter', '0', 'Enter',
                    'Enter', 'Enter', 'Enter', 'Enter', 'Enter'];

// The same simulation played by the native program with no window: its
// screen when it waits for the winner's space.
function nativeOutcome() {
  const script = ['wait', 'key Space', 'wait', 'type 1',
                  ...SETUP_KEYS.map((k) => ['wait', k.length === 1 ? `type ${k}` : `key ${k}`]).flat(),
                  'wait', 'key y'].join('\n') + '\n';
  writeFileSync(join(profile, 'sim.script'), script);
  const run = spawnSync(NATIVE, ['--headless', '--script', join(profile, 'sim.script'), '--seed', '7',
                                 '--final-text', join(profile, 'final.txt')],
                        { cwd: dirname(NATIVE), timeout: STEP_MS, encoding: 'utf8' });
  if (run.status !== 3) throw new Error(`the native program ended with ${run.status} ${run.error || run.stderr}`);
  return readFileSync(join(profile, 'final.txt'), 'utf8');
}

// Opens the page; returns when the title screen has been drawn whole and waits
// for a key, with the times (from the page's opening) of its first frame and
// of that moment.
async function openPage(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => Module.velmoriaState && Module.velmoriaState.titleMs > 0,
                             { timeout: STEP_MS, polling: 5 });
  await page.waitForFunction(() => Module.velmoriaState.waiting, { timeout: STEP_MS, polling: 5 });
  const now = await page.evaluate(() => performance.now());
  return { titleMs: (await state(page)).titleMs, completeMs: now };
}

async function fromTitleToMenu(page) {
  await page.waitForFunction(() => Module.velmoriaState.waiting, { timeout: STEP_MS, polling: 20 });
  await keys(page, [' ']);
  await waitForText(page, 'MAIN MENU');
}

try {
  let url;
  ({ server, url } = await serveSite(SITE));
  browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--mute-audio'],
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1100 });
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));

  // The title, one key, the menu.
  const load = await openPage(page, `${url}?seed=7`);
  console.log(`title screen: first frame ${load.titleMs.toFixed(0)} ms, drawn whole and waiting for a key ` +
              `${load.completeMs.toFixed(0)} ms after the page was opened`);
  const title = await screenshot(page, '1-title');
  // The yellow rule under the name, somewhere about y 210.
  let rule = 0;
  for (let y = 190; y <= 240; y++) {
    let yellow = 0;
    for (let x = 100; x < 540; x += 10) if (near(title(x, y), YELLOW)) yellow++;
    rule = Math.max(rule, yellow);
  }
  check(rule >= 40, `the title screen shows its yellow rule (${rule} of 44 samples on its best row)`);
  check((await state(page)).sound === 'locked', 'no sound before the player has pressed a key');
  await fromTitleToMenu(page);
  check(true, 'a key at the title brings the main menu');
  check((await state(page)).sound === 'on', 'the first key opens the sound output');

  // Waiting at the menu costs next to nothing.
  const before = await page.metrics();
  await sleep(3000);
  const after = await page.metrics();
  const busy = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
  console.log(`main thread busy ${(busy * 100).toFixed(1)}% while the menu waits`);
  check(busy < 0.05, 'the page idles at the menu (under 5% of the main thread)');

  // F11 goes round the paces, shown beside the fullscreen button.
  const paces = [];
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('F11');
    paces.push(await page.evaluate(() => document.getElementById('pace').textContent));
  }
  check(paces.join('|') === 'speed 4|unthrottled|', `F11 goes round the paces (${paces.join(', ')}, normal)`);

  // The seeded simulation, at the pace of the period; the details confirmed.
  await keys(page, ['1']);
  await keys(page, SETUP_KEYS);
  await waitForText(page, 'Are all of these details correct');
  await page.keyboard.type('y');
  await page.waitForFunction(() => Module.velmoriaState.graphics, { timeout: STEP_MS, polling: 20 });
  // The pointer out of the way, in the bottom right corner.
  const r = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  await page.mouse.move(r.left + r.width - 2, r.top + r.height - 2);
  await checkMapScreen(page, '2-simulation', 'simulation');

  // Meanwhile another tab of the game stores a file of its own, which this
  // page has never seen: this page's save must not take it away.
  {
    const other = await browser.newPage();
    await other.goto(`${url}?seed=7`);
    await other.waitForFunction(() => Module.velmoriaState && Module.velmoriaState.storage === 'ready',
                                { timeout: STEP_MS, polling: 20 });
    await other.evaluate(() => FS.writeFile('/velmoria/OTHERTAB.SAV', new Uint8Array(992)));
    await other.waitForFunction(() => Module.velmoriaState.syncs > 0, { timeout: STEP_MS, polling: 20 });
    await other.close();
  }

  // Saved as WEBSAVE; the program then waits for a space.
  // With the mouse on, the game takes its commands from the icon bar: the
  // button is held on the save icon (the tenth, x 405..429, y 5..24) until
  // the game has seen it, since it looks once a turn.
  await page.mouse.move(r.left + 417.5 * r.width / 640, r.top + 14.5 * r.height / 350);
  await page.mouse.down();
  await waitForText(page, 'Enter file name to save to');
  await page.mouse.up();
  await page.mouse.move(r.left + r.width - 2, r.top + r.height - 2);
  await page.keyboard.type('websave');
  await page.keyboard.press('Enter');
  await waitForText(page, 'Game saved OK');
  // The game polls for the space here: the page says it waits all the same.
  check(await page.waitForFunction(() => Module.velmoriaState.waiting, { timeout: 5000, polling: 20 })
          .then(() => true, () => false), 'the waiting flag is set while the game polls for a key');
  await page.keyboard.type(' ');
  await page.waitForFunction(() => Module.velmoriaState.syncs > 0 && !Module.velmoriaState.dirty &&
                                   Module.velmoriaState.storage === 'ready', { timeout: STEP_MS, polling: 50 });
  check(true, 'the save reached the browser\'s storage');

  // A reload: the save is listed and loads.
  await openPage(page, `${url}?seed=7&speed=4`);
  check(await page.evaluate(() => document.title) === 'Velmoria (speed 4)', 'the address sets the pace');
  await fromTitleToMenu(page);
  await keys(page, ['2']);
  await waitForText(page, 'WEBSAVE');
  check(true, 'after a reload the save is listed');
  check((await screenText(page)).includes('OTHERTAB.SAV'), 'the other tab\'s file is kept beside it');
  await screenshot(page, '3-load-list');
  await page.keyboard.type('websave');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module.velmoriaState.graphics, { timeout: STEP_MS, polling: 20 });
  await page.mouse.move(r.left + r.width - 2, r.top + r.height - 2);
  await waitForText(page, 'Game loaded OK');
  check(true, 'the saved game loads');
  await checkMapScreen(page, '4-loaded', 'loaded game');

  // Unthrottled, the same seed plays the native program's game to its end.
  const expected = nativeOutcome().split('\n');
  await openPage(page, `${url}?seed=7&speed=0`);
  await fromTitleToMenu(page);
  await keys(page, ['1']);
  await keys(page, SETUP_KEYS);
  await waitForText(page, 'Are all of these details correct');
  await page.keyboard.type('y');
  await waitForText(page, 'conquered');
  const rows = (await screenText(page)).split('\n');
  check(rows[22] === expected[22] && rows[24] === expected[24],
        `the unthrottled simulation ends as the native one: "${rows[24].trim()}" / "${rows[22].trim()}"`);
} catch (error) {
  failed++;
  console.log(`FAILED: ${error.message}`);
  if (page) {
    try {
      console.log(`the page's state: ${JSON.stringify(await state(page))}`);
      console.log(`the screen:\n${await screenText(page)}`);
    } catch { /* the page is gone */ }
  }
}
await finish(failed === 0 ? 0 : 1);
