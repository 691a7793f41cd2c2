// The browser build played in Debian's headless Chromium: the server sends
// the compressed copies; the title comes (its picture the native program's,
// pixel for pixel) and takes a key; the help opens over the menu and keeps the
// keys; the menu starts a seeded simulation, the map screen's pixels are
// checked on a screenshot, a game is saved (the waiting flag set while the
// game polls), exported to a file that the native program loads, plays on and
// saves, and that save imported (bad files refused); after a reload of the
// page the saves are listed and the native one loads; an unthrottled
// simulation with the same seed must end as the native program's does, and
// Enter starts the page afresh. A phone's touch screen gets the number pad,
// which types; last, the page, installable, loads and plays offline.
// Usage: node page_test.mjs SITE_DIR NATIVE_PROGRAM [SHOT_DIR]
// (NATIVE_PROGRAM beside its data files; SHOT_DIR keeps the screenshots).
// Exits 0 when every check passed.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

import { serveSite } from '../../../scripts/serve_site.mjs';

const SOURCE = join(dirname(fileURLToPath(import.meta.url)), '../../..');
const SITE = resolve(process.argv[2] || join(SOURCE, 'build-web/site'));
const NATIVE = resolve(process.argv[3] || join(SOURCE, 'build-play/run/velmoria'));
const SHOTS = process.argv[4] ? resolve(process.argv[4]) : null;
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const STEP_MS = 30_000;    // no single step takes longer
const WHOLE_MS = 300_000;  // nor the whole test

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
let leavingAsked = 0;  // the questions before leaving the page, answered "leave"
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
    const r = document.getElementById('screen').getBoundingClientRect(), d = window.devicePixelRatio;
    return { left: r.left * d, top: r.top * d, width: r.width * d, height: r.height * d };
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

// The native program with no window, played by a script until the script is
// used up while it waits (exit status 3); its screen then. `dir` is the game's
// folder (the saved games), the native build's own when not given.
function runNative(name, lines, dir) {
  writeFileSync(join(profile, `${name}.script`), lines.join('\n') + '\n');
  const final = join(profile, `${name}.txt`);
  const run = spawnSync(NATIVE, ['--headless', '--script', join(profile, `${name}.script`), '--seed', '7',
                                 '--final-text', final, ...(dir ? ['--dir', dir] : [])],
                        { cwd: dirname(NATIVE), timeout: STEP_MS, encoding: 'utf8' });
  if (run.status !== 3) throw new Error(`the native program (${name}) ended with ${run.status} ${run.error || run.stderr}`);
  return readFileSync(final, 'utf8');
}

// The same simulation played by the native program: its screen when it waits
// for the winner's space.
function nativeOutcome() {
  return runNative('sim', ['wait', 'key Space', 'wait', 'type 1',
                           ...SETUP_KEYS.map((k) => ['wait', k.length === 1 ? `type ${k}` : `key ${k}`]).flat(),
                           'wait', 'key y']);
}

// The title screen as the native program draws it, as a PNG.
function nativeTitle() {
  const png = join(profile, 'native-title.png');
  runNative('title', ['wait', `snap-png ${png}`]);
  return readFileSync(png);
}

// The page's 640x350 picture, read back from its canvas (enlarged by whole
// factors without smoothing, so each pixel's centre is the pixel), against a
// PNG of the same size: how many pixels differ.
async function picturePixelsDiffering(page, png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const reference = new OffscreenCanvas(640, 350).getContext('2d');
    reference.drawImage(bitmap, 0, 0);
    const want = reference.getImageData(0, 0, 640, 350).data;
    const canvas = document.getElementById('screen');
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const fx = canvas.width / 640, fy = canvas.height / 350;
    let differing = 0;
    for (let y = 0; y < 350; y++) {
      for (let x = 0; x < 640; x++) {
        const g = (Math.floor((y + 0.5) * fy) * canvas.width + Math.floor((x + 0.5) * fx)) * 4, w = (y * 640 + x) * 4;
        if (got[g] !== want[w] || got[g + 1] !== want[w + 1] || got[g + 2] !== want[w + 2]) differing++;
      }
    }
    return differing;
  }, png.toString('base64'));
}

// The yellow rule under the title's name, somewhere about y 210: the samples
// of its best row that are yellow, of 44.
function titleRule(at) {
  let rule = 0;
  for (let y = 190; y <= 240; y++) {
    let yellow = 0;
    for (let x = 100; x < 540; x += 10) if (near(at(x, y), YELLOW)) yellow++;
    rule = Math.max(rule, yellow);
  }
  return rule;
}

// --- The bundled server's compressed copies, on a site of three files: the
// copy the request accepts is sent, with its encoding, and decodes to the file.
function get(url, headers, method = 'GET') {
  return new Promise((resolveGet, rejectGet) => {
    const req = httpRequest(url, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolveGet({ headers: response.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', rejectGet);
    req.end();
  });
}
async function checkCompressedCopies() {
  const site = join(profile, 'compressed-site');
  mkdirSync(site);
  for (const name of ['index.html', 'velmoria.js', 'velmoria.js.gz', 'velmoria.js.br']) {
    copyFileSync(join(SITE, name), join(site, name));
  }
  // index.html's copies are stale: older than the file, they are never sent.
  writeFileSync(join(site, 'index.html.gz'), readFileSync(join(SITE, 'index.html.gz')));
  const old = new Date(Date.now() - 60_000);
  utimesSync(join(site, 'index.html.gz'), old, old);
  const raw = readFileSync(join(site, 'velmoria.js'));
  const decode = { br: brotliDecompressSync, gzip: gunzipSync, undefined: (b) => b };
  const { server: local, url: base } = await serveSite(site);
  try {
    const cases = [  // [file, Accept-Encoding, the encoding sent]
      ['velmoria.js', 'gzip, deflate, br', 'br'],
      ['velmoria.js', 'gzip', 'gzip'],
      ['velmoria.js', 'br;q=0, gzip', 'gzip'],
      ['velmoria.js', '*', 'br'],
      ['velmoria.js', 'identity', undefined],
      ['velmoria.js', undefined, undefined],
      ['index.html', 'gzip', undefined],
    ];
    for (const [file, accept, sent] of cases) {
      const { headers, body } = await get(`${base}${file}`, accept === undefined ? {} : { 'Accept-Encoding': accept });
      const want = readFileSync(join(site, file));
      let same = false;
      try { same = decode[headers['content-encoding']](body).equals(want); } catch { /* not what it says */ }
      check(headers['content-encoding'] === sent && Number(headers['content-length']) === body.length && same &&
            headers.vary === 'Accept-Encoding',
            `the server sends ${file} for Accept-Encoding "${accept ?? '(none)'}" ${sent || 'uncompressed'} ` +
            `(${headers['content-encoding'] || 'uncompressed'}, ${body.length} bytes, decoding to the file: ${same})`);
    }
    const head = await get(`${base}velmoria.js`, { 'Accept-Encoding': 'br' }, 'HEAD');
    check(Number(head.headers['content-length']) === readFileSync(join(site, 'velmoria.js.br')).length &&
          head.body.length === 0 && raw.length > 0, 'a HEAD request gets the compressed copy\'s length and no body');
  } finally {
    local.close();
  }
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

// Opens a dialog of the page by its button; returns its text.
async function openDialog(page, button, dialog) {
  await page.click(button);
  await page.waitForFunction((d) => Module.velmoriaState.dialog === d && document.getElementById(d).open,
                             { timeout: STEP_MS, polling: 20 }, dialog);
  return page.evaluate((d) => document.getElementById(d).innerText, dialog);
}

// Waits for a file of `bytes` bytes, written whole, in a folder of downloads.
async function downloaded(file, bytes) {
  const until = Date.now() + STEP_MS;
  while (Date.now() < until) {
    if (existsSync(file) && readFileSync(file).length === bytes) return readFileSync(file);
    await sleep(50);
  }
  throw new Error(`${file} was not downloaded`);
}

async function storedAfter(page, syncs) {
  await page.waitForFunction((n) => Module.velmoriaState.syncs > n && !Module.velmoriaState.dirty &&
                                    Module.velmoriaState.storage === 'ready', { timeout: STEP_MS, polling: 50 }, syncs);
}

async function fromTitleToMenu(page) {
  await page.waitForFunction(() => Module.velmoriaState.waiting, { timeout: STEP_MS, polling: 20 });
  await keys(page, [' ']);
  await waitForText(page, 'MAIN MENU');
}

try {
  await checkCompressedCopies();
  const titlePng = nativeTitle();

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
  // Leaving the page in the middle of a game asks first; the test always leaves.
  page.on('dialog', (dialog) => {
    if (dialog.type() !== 'beforeunload') return;
    leavingAsked++;
    dialog.accept();
  });

  // The title, one key, the menu.
  const load = await openPage(page, `${url}?seed=7`);
  console.log(`title screen: first frame ${load.titleMs.toFixed(0)} ms, drawn whole and waiting for a key ` +
              `${load.completeMs.toFixed(0)} ms after the page was opened`);
  // What came over the network for it, compressed (the server's copies) and whole.
  const resources = await page.evaluate(() => performance.getEntriesByType('navigation')
    .concat(performance.getEntriesByType('resource'))
    .map((e) => ({ name: new URL(e.name).pathname.slice(1) || 'index.html', sent: e.encodedBodySize, whole: e.decodedBodySize })));
  for (const r of resources) console.log(`  ${r.name}: ${r.sent} bytes sent, ${r.whole} decoded`);
  const wasm = resources.find((r) => r.name === 'velmoria.wasm');
  check(wasm && wasm.sent > 0 && wasm.sent < wasm.whole * 0.4,
        `the program comes compressed (${wasm && wasm.sent} bytes for ${wasm && wasm.whole})`);
  const title = await screenshot(page, '1-title');
  const rule = titleRule(title);
  check(rule >= 40, `the title screen shows its yellow rule (${rule} of 44 samples on its best row)`);
  const differing = await picturePixelsDiffering(page, titlePng);
  check(differing === 0, `the title's picture is the native program's, pixel for pixel (${differing} of 224000 differ)`);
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

  // The help: the game's instructions and the page's keys, over the menu,
  // which hears no key meanwhile; Esc closes it.
  {
    const help = await openDialog(page, '#help-button', 'help');
    check(help.includes('VELMORIA : INSTRUCTIONS') && help.includes('Megapower: a player far ahead') &&
          !help.includes('@@'), 'the help shows the game\'s instructions from its help file');
    check(['Alt+Enter', 'F11', 'F12'].every((k) => help.includes(k)), 'the help names the page\'s keys');
    await screenshot(page, '2-help');
    const { waits } = await state(page);
    await page.keyboard.type('1');
    await sleep(300);
    check((await state(page)).waits === waits && (await screenText(page)).includes('MAIN MENU'),
          'a key typed while the help is open does not reach the game');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => Module.velmoriaState.dialog === null && !document.getElementById('help').open,
                               { timeout: STEP_MS, polling: 20 });
    check((await screenText(page)).includes('MAIN MENU'), 'Esc closes the help, and the menu is still there');
  }

  // The seeded simulation, at the pace of the period; the details confirmed.
  await keys(page, ['1']);
  await keys(page, SETUP_KEYS);
  await waitForText(page, 'Are all of these details correct');
  await page.keyboard.type('y');
  await page.waitForFunction(() => Module.velmoriaState.graphics, { timeout: STEP_MS, polling: 20 });
  // The pointer out of the way, in the bottom right corner.
  const r = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  await page.mouse.move(r.left + r.width - 2, r.top + r.height - 2);
  await checkMapScreen(page, '3-simulation', 'simulation');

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
  await storedAfter(page, 0);
  check(true, 'the save reached the browser\'s storage');

  // The save exported to a file: the game's own bytes, which the native
  // program loads, plays on and saves again as NATIVE.
  const downloads = join(profile, 'downloads');
  mkdirSync(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const saves = await openDialog(page, '#saves-button', 'saves');
  // (The other tab's file is this page's only after a reload, as in the game's own list.)
  check(saves.includes('WEBSAVE.SAV'), 'the saved game is listed for export');
  const stored = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/velmoria/WEBSAVE.SAV'))));
  await page.click('#save-list [data-save="WEBSAVE.SAV"]');
  const exported = await downloaded(join(downloads, 'WEBSAVE.SAV'), stored.length);
  check(stored.length === 992 && exported.equals(stored), `the export is the saved game's ${stored.length} bytes`);
  const nativeDir = join(profile, 'native-saves');
  mkdirSync(nativeDir);
  copyFileSync(join(downloads, 'WEBSAVE.SAV'), join(nativeDir, 'WEBSAVE.SAV'));
  const nativeScreen = runNative('native-save', ['wait', 'key Space', 'wait', 'type 2', 'wait', 'type websave',
                                                 'key Enter', 'wait', 'snap-text ' + join(profile, 'native-load.txt'),
                                                 'key Space', 'pause 500', 'type f', 'wait', 'type native',
                                                 'key Enter', 'wait'], nativeDir);
  check(readFileSync(join(profile, 'native-load.txt'), 'utf8').includes('Game loaded OK') &&
        nativeScreen.includes('Game saved OK'), 'the native program loads the exported game, plays on and saves it');

  // Files imported: the native save joins the page's, those that are no
  // saved game, or that the game could not name, are refused, and a save of
  // the same name is replaced only if the player agrees (here he does not).
  const imports = join(profile, 'imports');
  mkdirSync(imports);
  copyFileSync(join(nativeDir, 'NATIVE.SAV'), join(imports, 'NATIVE.SAV'));
  const damaged = Buffer.from(stored);
  damaged.writeInt16LE(99, 13);  // 99 players
  writeFileSync(join(imports, 'DAMAGED.SAV'), damaged);
  writeFileSync(join(imports, 'SHORT.SAV'), stored.subarray(0, 100));
  writeFileSync(join(imports, 'HUGE.SAV'), Buffer.alloc(70_000, 1));
  writeFileSync(join(imports, 'my game.sav'), stored);
  copyFileSync(join(downloads, 'WEBSAVE.SAV'), join(imports, 'WEBSAVE.SAV'));
  const asked = [];
  page.once('dialog', (dialog) => { asked.push(dialog.message()); dialog.dismiss(); });
  const { syncs } = await state(page);
  const input = await page.$('#import-file');
  await input.uploadFile(...['NATIVE.SAV', 'DAMAGED.SAV', 'SHORT.SAV', 'HUGE.SAV', 'my game.sav', 'WEBSAVE.SAV']
    .map((f) => join(imports, f)));
  await page.waitForFunction(() => Module.velmoriaState.imports === 1, { timeout: STEP_MS, polling: 50 });
  const said = await page.evaluate(() => document.getElementById('save-message').textContent);
  console.log(`the import says: ${said}`);
  const expectations = [
    ['NATIVE.SAV is imported as NATIVE.SAV', 'a native save is imported'],
    ['DAMAGED.SAV is not imported: it holds no game that can be played', 'a damaged save is refused'],
    ['SHORT.SAV is not imported: it is 100 bytes long; a saved game has 992', 'a short file is refused'],
    ['HUGE.SAV is not imported: it is 70000 bytes long', 'a huge file is refused unread'],
    ['my game.sav is not imported: a saved game\'s name is 1 to 8 letters', 'a name the game cannot type is refused'],
    ['WEBSAVE.SAV is not imported: WEBSAVE.SAV is kept', 'a save is replaced only when the player agrees'],
  ];
  for (const [text, what] of expectations) check(said.includes(text), what);
  check(asked.length === 1 && asked[0].includes('Replace the saved game WEBSAVE.SAV'), `the player was asked (${asked})`);
  await storedAfter(page, syncs);
  const files = await page.evaluate(() => FS.readdir('/velmoria').filter((n) => n[0] !== '.').sort());
  const nativeBytes = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/velmoria/NATIVE.SAV'))));
  check(files.join(' ') === 'NATIVE.SAV WEBSAVE.SAV' &&
        nativeBytes.equals(readFileSync(join(imports, 'NATIVE.SAV'))) &&
        Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/velmoria/WEBSAVE.SAV')))).equals(stored),
        `only the native save joined the saved games, byte for byte, and WEBSAVE is untouched (${files.join(' ')})`);
  await screenshot(page, '4-saves');
  await page.keyboard.press('Escape');

  // A reload: the saves are listed, and the native one loads. The game saved
  // above is still in progress, so leaving the page asks first.
  const askedBefore = leavingAsked;
  await openPage(page, `${url}?seed=7&speed=4`);
  check(leavingAsked === askedBefore + 1, 'leaving the page in the middle of a game asks first');
  check(await page.evaluate(() => document.title) === 'Velmoria (speed 4)', 'the address sets the pace');
  await fromTitleToMenu(page);
  await keys(page, ['2']);
  await waitForText(page, 'WEBSAVE');
  check(true, 'after a reload the save is listed');
  check((await screenText(page)).includes('OTHERTAB.SAV'), 'the other tab\'s file is kept beside it');
  check((await screenText(page)).includes('NATIVE.SAV'), 'the imported save is listed');
  await screenshot(page, '5-load-list');
  await page.keyboard.type('native');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module.velmoriaState.graphics, { timeout: STEP_MS, polling: 20 });
  await page.mouse.move(r.left + r.width - 2, r.top + r.height - 2);
  await waitForText(page, 'Game loaded OK');
  check(true, 'the save made by the native program loads');
  await checkMapScreen(page, '6-loaded', 'loaded game');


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

  // The game over, the menu's Exit ends the program; Enter starts it afresh.
  await keys(page, [' ']);
  await waitForText(page, 'MAIN MENU');
  await page.keyboard.type('0');
  await page.waitForFunction(() => Module.velmoriaState.ended === 0, { timeout: STEP_MS, polling: 20 });
  check(await page.evaluate(() => !document.getElementById('ended').hidden &&
                                  document.getElementById('ended').innerText.includes('Play again')),
        'at the end the page offers to play again');
  await screenshot(page, '7-ended');
  await Promise.all([page.waitForNavigation({ timeout: STEP_MS }), page.keyboard.press('Enter')]);
  const again = await openPage(page, page.url());
  check((await state(page)).ended === null, `Enter starts the game afresh (the title again after ${again.completeMs.toFixed(0)} ms)`);
  await fromTitleToMenu(page);

  // A phone: the touch screen gets the number pad beside the picture, and
  // its keys type. The picture stays whole and the game's.
  {
    const phone = await browser.newPage();
    await phone.emulate({ viewport: { width: 412, height: 860, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                          userAgent: await browser.userAgent() });
    await openPage(phone, `${url}?seed=7`);
    const layout = await phone.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return { touch: Module.velmoriaState.touch, screen: box('screen'), pad: box('pad') };
    });
    check(layout.touch && layout.pad.height > 0 && layout.pad.top >= layout.screen.bottom &&
          layout.screen.width > 350 && layout.pad.bottom <= 860,
          `a touch screen shows the number pad below the picture (picture ${layout.screen.width.toFixed(0)} px wide, ` +
          `pad ${layout.pad.top.toFixed(0)}..${layout.pad.bottom.toFixed(0)})`);
    await screenshot(phone, '8-touch-title');
    // Its corners and centre are the picture's, not the pad's or the page's.
    const uncovered = await phone.evaluate(() => {
      const canvas = document.getElementById('screen'), r = canvas.getBoundingClientRect();
      return [[0.01, 0.01], [0.99, 0.01], [0.01, 0.99], [0.99, 0.99], [0.5, 0.5]]
        .every(([fx, fy]) => document.elementFromPoint(r.left + fx * r.width, r.top + fy * r.height) === canvas);
    });
    check(uncovered, 'the picture is whole and uncovered beside the pad');
    check(await picturePixelsDiffering(phone, titlePng) === 0, 'the title\'s picture is the native program\'s beside the pad');
    const tap = async (code, text) => {
      const { waits } = await state(phone);
      await phone.tap(`#pad [data-code="${code}"]`);
      await waitForText(phone, text);
      await waitForInputRead(phone, waits);
    };
    await tap('Enter', 'MAIN MENU');
    await tap('Digit4', 'INSTRUCTIONS');
    await tap('Escape', 'MAIN MENU');
    await tap('Digit1', 'VELMORIA : SETUP');
    check(true, 'the pad\'s Enter, digits and Esc reach the game');
    // Each of its keys types as the keyboard's key does.
    await phone.evaluate(() => {
      window.typed = [];
      window.addEventListener('keydown', (e) => window.typed.push(`${e.key}/${e.code}`));
    });
    const pad = await phone.$$eval('#pad button', (buttons) => buttons.map((b) => b.dataset.code));
    for (const code of pad) await phone.tap(`#pad [data-code="${code}"]`);
    const typed = await phone.evaluate(() => window.typed.join(' '));
    check(typed === '7/Digit7 8/Digit8 9/Digit9 Escape/Escape 4/Digit4 5/Digit5 6/Digit6 Backspace/Backspace ' +
                    '1/Digit1 2/Digit2 3/Digit3  /Space 0/Digit0 Enter/Enter', `the pad's keys type their keys (${typed})`);
    await screenshot(phone, '9-touch-setup');
    await phone.close();
  }

  // Offline: the page is installable, and with the server gone and the
  // browser offline it loads from its copy and plays.
  await page.waitForFunction(() => Module.velmoriaState.offline === 'ready', { timeout: STEP_MS, polling: 50 });
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0,
        `the page can be installed (${installabilityErrors.map((e) => e.errorId).join(', ') || 'no errors'})`);
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  server = null;
  await page.setOfflineMode(true);
  const offline = await openPage(page, `${url}?seed=7`);
  console.log(`offline: the title waits for a key ${offline.completeMs.toFixed(0)} ms after the page was opened`);
  await fromTitleToMenu(page);
  check(true, 'offline, the page loads from its copy and the title leads to the menu');
} catch (error) {
  failed++;
  console.log(`FAILED: ${error.message}\n${error.stack}`);
  if (page) {
    try {
      console.log(`the page's state: ${JSON.stringify(await state(page))}`);
      console.log(`the screen:\n${await screenText(page)}`);
    } catch { /* the page is gone */ }
  }
}
await finish(failed === 0 ? 0 : 1);
