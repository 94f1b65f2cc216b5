// The engine's page in headless Chromium (the system's chromium through puppeteer-core), against
// the Linux build's reference (linux-reference.sh): the demo's start-up log and title picture,
// keys, a walk, pause, the options dialog by mouse, quit, the options kept over a reload; and the
// tests' own game served from another folder: keys and clicks in picture pixels at scale 2, a
// state file kept over a reload, and a script error's message and traceback as on the terminal.
// A game that names itself in Content/Game.xml (named-game.sh) gets a page named after it, with
// its title and icon, no frame-rate line, and only what players need in its file system.
//   node run.mjs DEMO_PAGE FIXTURE_PAGE REFERENCE REPLAY_PAGE MEDIA_PAGE MEDIA_REFERENCE NAMED_PAGE NAMED_GAME
// Every wait is for a console line or a picture; the timeouts only stop a hung run.
import puppeteer from 'puppeteer-core';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import path from 'node:path';

const [demoPage, fixturePage, reference, replayPage, mediaPage, mediaReference, soundReference,
       recordedPage, recordedReference, namedPage, namedGame] = process.argv.slice(2);
const HUNG = 90000;
let failures = 0;
const pass = (what) => console.log('ok: ' + what);
const fail = (what) => { console.log('FAIL: ' + what); failures++; };
const check = (ok, what) => (ok ? pass(what) : fail(what));

// A static server for a folder on a port of the system's choosing.
async function serve(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '-d', folder],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/port (\d+)/);
      if (m) resolve(+m[1]);
    });
    server.on('exit', () => reject(new Error('the web server ended')));
  });
  return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: 'new',
  args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required'],
});

// A page whose console lines are kept; wait(pattern) resolves with the first line from `from` on.
async function open(url, viewport, prepare) {
  const page = await browser.newPage();
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.setViewport(viewport || { width: 800, height: 600 });
  const lines = [];
  const waiters = [];
  page.on('console', (m) => {
    lines.push(m.text());
    for (const w of waiters.splice(0)) if (!w()) waiters.push(w);
  });
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  page.lines = lines;
  page.wait = (pattern, from = 0) => new Promise((resolve, reject) => {
    const test = () => {
      for (let i = from; i < lines.length; i++) {
        if (typeof pattern === 'string' ? lines[i] === pattern : pattern.test(lines[i])) { resolve(i); return true; }
      }
      return false;
    };
    if (test()) return;
    waiters.push(test);
    setTimeout(() => reject(new Error('no console line ' + pattern + ' after ' + HUNG / 1000 + ' s; last lines:\n  ' +
                                        lines.slice(-15).join('\n  '))), HUNG);
  });
  await page.goto(url);
  return page;
}

// The canvas as RGB bytes (640 x 480).
async function picture(page) {
  const base64 = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return btoa(s);
  });
  return Buffer.from(base64, 'base64');
}
// The frame-rate line: the text at the top middle of the picture.
const inRateLine = (x, y) => y < 16 && x >= 260 && x < 380;
function differences(a, b) {
  let n = 0;
  for (let y = 0; y < 480; y++)
    for (let x = 0; x < 640; x++) {
      if (inRateLine(x, y)) continue;
      const i = (y * 640 + x) * 3;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
    }
  return n;
}
// Waits until two pictures in a row are alike outside the frame-rate line; returns the picture.
async function still(page) {
  const end = Date.now() + HUNG;
  let previous = await picture(page);
  while (Date.now() < end) {
    await new Promise((r) => setTimeout(r, 100));
    const now = await picture(page);
    if (differences(previous, now) === 0) return now;
    previous = now;
  }
  throw new Error('the picture never held still');
}
async function changes(page, before) {
  const end = Date.now() + HUNG;
  while (Date.now() < end) {
    if (differences(before, await picture(page)) > 0) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;
}
// Clicks at a picture pixel, wherever and however large the canvas is on the page.
async function clickPicture(page, x, y) {
  const box = await (await page.$('#canvas')).boundingBox();
  await page.mouse.click(box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480, { delay: 40 });
}
async function key(page, code) { await page.keyboard.press(code, { delay: 40 }); }
const logLines = (lines, name) => lines.filter((l) => l.startsWith('[' + name + '] ')).map((l) => l.slice(name.length + 3));

try {
  const demo = await serve(path.dirname(demoPage));
  const fixture = await serve(path.dirname(fixturePage));
  const demoUrl = demo.url + path.basename(demoPage) + '/index.html';
  const fixtureUrl = fixture.url + path.basename(fixturePage) + '/index.html';

  // ---- the demo ----
  let page = await open(demoUrl);
  await page.wait('Title screen up');
  await page.wait('[Tovik.log] Running game...');
  // Start-up: the same lines as the Linux build's, but for those that name the system.
  const platformLine = /^(Tovik, version \S+ -- |Operation system version: |Graphics driver: )/;
  const strip = (l) => { const m = l.match(platformLine); return m ? m[1] : l; };
  // Up to the game's start: the Linux run was ended after it, the page runs on.
  const linuxLog = readFileSync(path.join(reference, 'Tovik.log'), 'utf8').split('\n').filter((l) => l).map(strip);
  const linux = linuxLog.slice(0, linuxLog.indexOf('Running game...') + 1);
  const web = logLines(page.lines, 'Tovik.log').slice(0, linux.length).map(strip);
  check(linux.length > 10 && JSON.stringify(web) === JSON.stringify(linux), 'the start-up log has the Linux build\'s lines' +
        (JSON.stringify(web) === JSON.stringify(linux) ? '' : '\n  web:   ' + web.join('|') + '\n  linux: ' + linux.join('|')));
  const first = page.lines.find((l) => /^first frame \d+ ms$/.test(l));
  console.log('page load to first frame: ' + (first ? first.split(' ')[2] + ' ms' : 'not seen'));

  const title = await still(page);
  const linuxTitle = readFileSync(path.join(reference, 'title.rgb'));
  const differing = differences(title, linuxTitle);
  check(differing === 0, `the title picture equals the Linux build's (${differing} pixels differ)`);
  check(await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return c.style.imageRendering === 'pixelated' && c.getBoundingClientRect().width === 640;
  }), 'the canvas at 800 x 600 shows the picture at scale 1, pixelated');

  let at = page.lines.length;
  await key(page, 'Enter');
  await page.wait('New game', at);
  await page.wait(/^Level 1: /, at);
  pass('Enter starts a new game');
  const beforeWalk = await still(page).catch(() => picture(page));
  await page.keyboard.down('ArrowRight');
  const walked = await changes(page, beforeWalk);
  await page.keyboard.up('ArrowRight');
  check(walked, 'holding the right arrow changes the picture');

  at = page.lines.length;
  await key(page, 'KeyP');
  await page.wait('Paused', at);
  // Paused: the picture holds still (beetles included).
  await still(page);
  pass('P pauses the game and the picture holds still');
  at = page.lines.length;
  await key(page, 'KeyP');
  await page.wait('Resumed', at);
  pass('P resumes');

  // The options dialog: the first check box by its letter (the library takes two clicks close
  // together as a double click), then OK by mouse.
  at = page.lines.length;
  await key(page, 'F2');
  await page.wait('Options menu open', at);
  const dialog = await still(page);
  await key(page, 'KeyA');
  check(await changes(page, dialog), 'A unticks the first check box');
  await clickPicture(page, 250, 297);
  const saved = await page.wait(/^Options saved: /, at);
  check(page.lines[saved] === 'Options saved: additive false, translucent true, sound true',
        'clicks reach the options dialog: ' + page.lines[saved]);
  await page.wait(/^Options menu closed by element /, at);

  at = page.lines.length;
  const savesBefore = await page.evaluate(() => window.tovikSaved);
  await key(page, 'Escape');
  await page.wait('engine exited with code 0', at);
  pass('Escape quits: the engine ends with code 0');
  await page.waitForFunction((n) => window.tovikSaved > n, { timeout: HUNG }, savesBefore);

  // The options file the quit saved is there after a reload.
  at = page.lines.length;
  await page.reload();
  await page.wait('Title screen up', at);
  await still(page);
  await key(page, 'F2');
  await page.wait('Options menu open', at);
  await still(page);
  await clickPicture(page, 250, 297);
  const again = await page.wait(/^Options saved: /, at);
  check(page.lines[again] === 'Options saved: additive false, translucent true, sound true',
        'the options saved before the reload are read after it: ' + page.lines[again]);
  await page.close();

  // ---- the tests' own game, from another folder, at scale 2 ----
  page = await open(fixtureUrl, { width: 1400, height: 1000 });
  const counter = await page.wait(/^counter \d+$/);
  const count = +page.lines[counter].split(' ')[1];
  check(await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().width === 1280),
        'the canvas at 1400 x 1000 shows the picture at scale 2');
  at = page.lines.length;
  for (const [code, number] of [['KeyA', 1], ['Digit5', 32], ['Space', 75], ['ArrowUp', 84], ['Numpad7', 44]]) {
    const from = page.lines.length;
    await key(page, code);
    await page.wait('key ' + number, from);
  }
  pass('keys reach the game by position: A, 5, Space, Up, pad 7');
  for (const [x, y] of [[10, 20], [320, 240], [639, 479]]) {
    const from = page.lines.length;
    await clickPicture(page, x, y);
    await page.wait(`click ${x} ${y}`, from);
  }
  pass('clicks reach the game in picture pixels at scale 2');

  // The modal dialogs answer keys and the mouse with what they return on the desktop: the
  // element that closed DoDialog or Popup, the button number of Alert.
  for (const [open, answer, expected] of [['KeyD', 'KeyN', 'dialog 3'], ['KeyD', [250, 297], 'dialog 2'],
    ['KeyM', [390, 297], 'popup 3'], ['KeyM', 'KeyY', 'popup 2'], ['KeyL', 'KeyY', 'alert 1'], ['KeyL', 'KeyN', 'alert 2']]) {
    const from = page.lines.length;
    await key(page, open);
    await page.wait('dialog open', from);
    await still(page);
    if (typeof answer === 'string') await key(page, answer); else await clickPicture(page, answer[0], answer[1]);
    const closed = await page.wait(/^(dialog|popup|alert) \d+$/, from);
    check(page.lines[closed] === expected, `${open.slice(3)} then ${answer} gives ${expected}: ${page.lines[closed]}`);
  }

  // Alt+Enter (the demo's title would take its Enter as well): the browser's full screen and back.
  const fullScreenElement = () => page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : ''));
  const altEnter = async () => {
    await page.keyboard.down('AltLeft');
    await key(page, 'Enter');
    await page.keyboard.up('AltLeft');
  };
  at = page.lines.length;
  await altEnter();
  await page.wait('[Debug.log] Switched to full screen, 640 x 480 (scale 1).', at);
  await page.waitForFunction(() => document.fullscreenElement != null, { timeout: HUNG });
  check(await fullScreenElement() === 'canvas', 'Alt+Enter shows the canvas in the browser\'s full screen');
  at = page.lines.length;
  await altEnter();
  await page.wait('[Debug.log] Switched to a 640 x 480 window (scale 1).', at);
  await page.waitForFunction(() => document.fullscreenElement == null, { timeout: HUNG });
  pass('Alt+Enter again leaves the full screen');

  at = page.lines.length;
  const storedBefore = await page.evaluate(() => window.tovikSaved);
  await key(page, 'KeyS');
  await page.wait(`saved counter ${count + 1}`, at);
  await page.waitForFunction((n) => window.tovikSaved > n, { timeout: HUNG }, storedBefore);
  await page.close();
  page = await open(fixtureUrl, { width: 1400, height: 1000 });
  await page.wait(`counter ${count + 1}`);
  pass(`the state file saved before a reload is read after it (counter ${count + 1})`);
  await page.close();

  // Sound: the page's AudioContext held back as a browser holds it until the first key or click
  // (the tests' browser would let it play at once), every buffer the engine starts kept. The tone
  // the game plays at start waits for the key, then reaches Web Audio from its first sample.
  page = await open(fixtureUrl + '?--tone', null, () => {
    const Real = window.AudioContext;
    window.testAudio = { started: [], pcm: [], frames: 0 };
    window.AudioContext = class extends Real {
      constructor(options) { super(options); this.held = true; }
      get state() { return this.held ? 'suspended' : super.state; }
      resume() { this.held = false; window.testAudio.resumed = true; return super.resume(); }
      createBufferSource() {
        const source = super.createBufferSource();
        const start = source.start.bind(source);
        source.start = (...when) => {
          const b = source.buffer, t = window.testAudio;
          t.started.push({ resumed: !!t.resumed, rate: b.sampleRate, length: b.length, channels: b.numberOfChannels });
          if (t.frames < 44100 * 2) {
            const l = b.getChannelData(0), r = b.getChannelData(1);
            for (let i = 0; i < b.length; i++) t.pcm.push(Math.round(l[i] * 32768), Math.round(r[i] * 32768));
            t.frames += b.length;
          }
          return start(...when);
        };
        return source;
      }
    };
  });
  await page.wait('tone voice 0');
  await page.wait(/^joysticks /);
  // The engine has run a hundred times since: no sound was handed to Web Audio before the key.
  await page.waitForFunction(() => Module.webRuns > 100, { timeout: HUNG });
  check(await page.evaluate(() => window.testAudio.started.length === 0), 'no sound starts before the first key');
  await key(page, 'KeyX');
  await page.waitForFunction(() => window.testAudio.frames >= 44100, { timeout: HUNG });
  const audio = await page.evaluate(() => window.testAudio);
  const shapes = new Set(audio.started.map((s) => `${s.rate} ${s.length} ${s.channels}`));
  check(audio.started.every((s) => s.resumed) && shapes.size === 1 && shapes.has('44100 1024 2'),
        'after the key, the mix reaches Web Audio in 1024-frame stereo buffers at 44100 Hz: ' + [...shapes].join(', '));
  // The Linux build's ALSA capture of the same start (16-bit unsigned): the same mixer, so the
  // same integers, from the tone's first sample that is not silence to its last.
  const raw = readFileSync(path.join(soundReference, 'tone.raw'));
  const desktop = [];
  for (let i = 0; i + 1 < raw.length; i += 2) desktop.push(raw.readUInt16LE(i) - 0x8000);
  const toneOf = (pcm) => {
    const from = pcm.findIndex((v) => v !== 0);
    let to = pcm.length - 1;
    while (to > from && pcm[to] === 0) to--;
    return from < 0 ? [] : pcm.slice(from - (from % 2), to + 1);
  };
  const webTone = toneOf(audio.pcm), desktopTone = toneOf(desktop);
  let toneUnlike = 0;
  for (let i = 0; i < Math.max(webTone.length, desktopTone.length); i++) if (webTone[i] !== desktopTone[i]) toneUnlike++;
  // 2205 samples at 22050 Hz mixed at 44100 Hz: 4410 stereo frames, less the silent first one.
  check(desktopTone.length > 8000 && toneUnlike === 0,
        `the tone's mixed samples equal the Linux build's (${webTone.length / 2} frames in the page, ` +
        `${desktopTone.length / 2} on Linux, ${toneUnlike} values differ)`);
  await page.close();

  // A gamepad: a stand-in for the Gamepad API, its first pad joystick 0. Button 0 goes down with
  // the stick a fifth of the way right (held only past a quarter), then the stick right.
  page = await open(fixtureUrl, null, () => {
    window.testPad = {
      id: 'stand-in', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    };
    Object.defineProperty(navigator, 'getGamepads', { value: () => [window.testPad, null, null, null], configurable: true });
  });
  check(page.lines[await page.wait(/^joysticks /)] === 'joysticks 1', 'a gamepad on the page is joystick 0');
  at = page.lines.length;
  await page.evaluate(() => { window.testPad.axes[0] = 0.2; window.testPad.buttons[0] = { pressed: true, touched: true, value: 1 }; });
  await page.wait('Fire down', at);
  check(!page.lines.slice(at).includes('StickRight down'), 'gamepad button 0 is the control Fire; the stick a fifth right is not right');
  await page.evaluate(() => { window.testPad.axes[0] = 1; });
  await page.wait('StickRight down', at);
  pass('the stick right is joystick 0 right, the control StickRight');
  await page.close();

  // A script error: the console shows what the terminal shows, the game folder's name aside.
  page = await open(fixtureUrl + '?--fail');
  await page.wait(/^engine exited with code /);
  const folder = readFileSync(path.join(reference, 'folder.txt'), 'utf8').trim();
  const terminal = readFileSync(path.join(reference, 'error.txt'), 'utf8').split('\n').filter((l) => l)
    .map((l) => l.split(folder).join('/game'));
  const start = page.lines.indexOf(terminal[0]);
  const shown = start < 0 ? [] : page.lines.slice(start, start + terminal.length);
  check(terminal.length > 2 && JSON.stringify(shown) === JSON.stringify(terminal),
        'a script error shows the terminal\'s message and traceback in the console' +
        (JSON.stringify(shown) === JSON.stringify(terminal) ? ` (${terminal.length} lines)` :
          '\n  terminal: ' + terminal.join('\n            ') + '\n  console:  ' + page.lines.slice(-12).join('\n            ')));
  const exit = page.lines.find((l) => /^engine exited with code /.test(l));
  check(exit !== 'engine exited with code 0', 'the failed run ends with a nonzero code: ' + exit);
  await page.close();

  // A recording from the game folder, named in the query string.
  const replay = await serve(path.dirname(replayPage));
  page = await open(replay.url + path.basename(replayPage) + '/index.html?replay=Tests/run.rec');
  const ended = page.lines[await page.wait(/^engine exited with code /)];
  const banner = page.lines.findIndex((l) => /^Tovik, version \S+ -- /.test(l));
  const replayed = page.lines.slice(banner + 1).filter((l) => !l.startsWith('[') && !/^(engine|first frame) /.test(l));
  const linuxReplay = readFileSync(path.join(reference, 'replay.log'), 'utf8').split('\n').filter((l) => l);
  const same = JSON.stringify(replayed) === JSON.stringify(linuxReplay);
  check(same && linuxReplay.length > 40 && ended === 'engine exited with code 0',
        `?replay= plays a recording to the Linux build's script log (${linuxReplay.length} lines), ${ended}` +
        (same ? '' : '\n  web:   ' + replayed.slice(0, 8).join('|') + '\n  linux: ' + linuxReplay.slice(0, 8).join('|')));
  await page.close();

  // The demo played on Linux with keys (a walk, a pause, Escape)
  // while it recorded, replayed in the page: the same script log, and the same last picture.
  const recorded = await serve(path.dirname(recordedPage));
  page = await open(recorded.url + path.basename(recordedPage) + '/index.html?replay=Tests/demo.rec');
  const demoEnded = page.lines[await page.wait(/^engine exited with code /)];
  const demoBanner = page.lines.findIndex((l) => /^Tovik, version \S+ -- /.test(l));
  const demoReplayed = page.lines.slice(demoBanner + 1).filter((l) => !l.startsWith('[') && !/^(engine|first frame) /.test(l));
  const demoLinux = readFileSync(path.join(recordedReference, 'script.log'), 'utf8').split('\n').filter((l) => l);
  const demoSame = JSON.stringify(demoReplayed) === JSON.stringify(demoLinux);
  check(demoSame && demoLinux.includes('Paused') && demoLinux.some((l) => /^Flower picked: /.test(l)) &&
        demoEnded === 'engine exited with code 0',
        `the demo recorded on Linux replays in the page to its script log (${demoLinux.length} lines), ${demoEnded}` + (demoSame ? '' : '\n  web:   ' + demoReplayed.join('|') + '\n  linux: ' + demoLinux.join('|')));
  const lastPicture = await picture(page);
  const lastDiffering = differences(lastPicture, readFileSync(path.join(recordedReference, 'paused.rgb')));
  if (lastDiffering) writeFileSync(path.join(recordedReference, 'page-last.rgb'), lastPicture);
  check(lastDiffering === 0, `its last picture equals the Linux run's while paused (${lastDiffering} pixels differ)`);
  await page.close();
  // A recorded dialog replays in the page as on Linux, to the same lines and the same error (the
  // recording holds more steps than the dialog reads).
  page = await open(recorded.url + path.basename(recordedPage) + '/index.html?replay=Tests/dialog.rec');
  await page.wait(/^engine exited with code /);
  const dialogBanner = page.lines.findIndex((l) => /^Tovik, version \S+ -- /.test(l));
  // The console has the script log and the terminal's lines both: the terminal's are taken apart.
  const terminalLines = readFileSync(path.join(recordedReference, 'dialog-terminal.txt'), 'utf8').split('\n')
    .filter((l) => l && !/ALSA|^Tovik, version /.test(l));
  const consoleLines = page.lines.slice(dialogBanner + 1).filter((l) => !l.startsWith('[') && !/^(engine|first frame) /.test(l));
  const dialogReplayed = consoleLines.filter((l) => !terminalLines.includes(l));
  const dialogLinux = readFileSync(path.join(recordedReference, 'dialog.log'), 'utf8').split('\n').filter((l) => l);
  const dialogSame = JSON.stringify(dialogReplayed) === JSON.stringify(dialogLinux) &&
    terminalLines.some((l) => / but no dialog is open there/.test(l)) && terminalLines.every((l) => consoleLines.includes(l));
  check(dialogSame && dialogLinux.includes('Options menu closed by element 9'),
        `a recording of the options dialog replays in the page to the Linux build's lines (${dialogLinux.length})` +
        (dialogSame ? '' : '\n  web:   ' + dialogReplayed.join('|') + '\n  linux: ' + dialogLinux.join('|')));
  await page.close();
  recorded.stop();

  // A hidden page gets no passes: the replay fixture logs every frame's number and clock; the
  // frame after the page shows again follows the last one before it hid, a whole hidden spell
  // later on the clock.
  page = await open(replay.url + path.basename(replayPage) + '/index.html');
  await page.wait(/^20 /);
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
  }, hidden);
  await hide(true);
  const spell = await page.evaluate(() => new Promise((resolve) => {
    const from = performance.now();
    const wait = () => (performance.now() - from >= 600 ? resolve(performance.now() - from) : setTimeout(wait, 50));
    wait();
  }));
  const frames = (from, to) => page.lines.slice(from, to).filter((l) => /^\d+ [\d.]+ [\d.]+ /.test(l))
    .map((l) => l.split(' ').map(Number));
  await hide(false);
  const shownAt = page.lines.length;
  await page.wait(/^\d+ [\d.]+ [\d.]+ /, shownAt);
  // Had frames run while hidden, the last one logged before the page showed again would be
  // close on the clock to the first one after.
  const last = frames(0, shownAt).pop(), next = frames(shownAt)[0];
  check(next[0] === last[0] + 1 && next[1] - last[1] >= (spell - 100) / 1000,
        `a hidden page runs no frames: frame ${last[0]} at ${last[1].toFixed(3)} s, then frame ${next[0]} at ` +
        `${next[1].toFixed(3)} s after ${Math.round(spell)} ms hidden`);
  await page.close();
  replay.stop();

  // Every image format and sound format of the desktop: the same pixels and the same samples.
  const media = await serve(path.dirname(mediaPage));
  page = await open(media.url + path.basename(mediaPage) + '/index.html');
  const drawn = page.lines[await page.wait(/^gallery drawn: /)];
  const refused = page.lines.filter((l) => / refused: /.test(l));
  check(refused.length === 0, `${drawn}, none refused` + (refused.length ? ': ' + refused.join('; ') : ''));
  const gallery = await still(page);
  const galleryDiffering = differences(gallery, readFileSync(path.join(mediaReference, 'title.rgb')));
  check(galleryDiffering === 0, `every image decodes to the Linux build's pixels (${galleryDiffering} pixels differ)`);
  const decoded = readdirSync(path.join(mediaReference, 'decoded')).filter((n) => n.endsWith('.wav')).sort();
  const webSums = await page.evaluate((names) => names.map((n) => {
    try { return Array.from(FS.readFile('/game/Data/Decoded/' + n)).join(','); } catch (e) { return ''; }
  }), decoded);
  const sum = (bytes) => createHash('sha1').update(bytes).digest('hex');
  const unlike = decoded.filter((n, i) =>
    webSums[i] === '' || sum(Buffer.from(webSums[i].split(',').map(Number))) !== sum(readFileSync(path.join(mediaReference, 'decoded', n))));
  check(decoded.length > 5 && unlike.length === 0,
        `every sound decodes to the Linux build's samples (${decoded.length} files` + (unlike.length ? ', unlike: ' + unlike.join(' ') : '') + ')');
  await page.close();
  media.stop();

  // A named game's page: its folder, title and icon from Content/Game.xml, the files beside
  // index.html, and in the page's file system the game's Content/ and Data/ but for its recording
  // (none of its Tests/, tools/, docs/ or old logs), with the default font the game lacks.
  check(path.basename(namedPage) === 'glowberry-1.2-web', `the named game's page is ${path.basename(namedPage)}`);
  const besides = readdirSync(namedPage).sort().join(' ');
  check(besides === 'Licences game-data.js game.data icon.png index.html page.js tovik.js tovik.wasm',
        `the page's folder holds the page, the engine, the packed game, the icon and Licences/: ${besides}`);
  const licences = path.join(namedPage, 'Licences');
  check(existsSync(licences) && readdirSync(licences).includes('liballegro4.4.txt'), 'Licences/ holds the libraries\' licences');
  check(readFileSync(path.join(namedPage, 'index.html'), 'utf8').includes('<title>Glow &amp; Berry</title>'),
        'index.html is titled with the Name, written for HTML');
  const named = await serve(path.dirname(namedPage));
  page = await open(named.url + path.basename(namedPage) + '/index.html');
  await page.wait('drawn');
  const pageTitle = await page.title();
  check(pageTitle === 'Glow & Berry', `the running page's title is "${pageTitle}"`);
  const iconBytes = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="icon"]');
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return Array.from(bytes).join(',');
  });
  const wantedIcon = Array.from(readFileSync(path.join(namedGame, 'Content/Icon.png'))).join(',');
  check(iconBytes === wantedIcon, 'the page\'s icon link serves the game\'s Icon');
  const listFolder = (folder, at = '') => readdirSync(path.join(folder, at), { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? listFolder(folder, path.join(at, e.name)) : [path.join(at, e.name)]);
  const wantedFiles = ['Content', 'Data'].flatMap((part) => listFolder(namedGame, part))
    .filter((f) => !f.endsWith('.rec')).concat(['Content/Fonts/Font.pcx']).sort();
  const packedFiles = (await page.evaluate(() => {
    const found = [];
    const walkGame = (at) => FS.readdir(at).filter((n) => n !== '.' && n !== '..').forEach((n) => {
      const full = at + '/' + n;
      if (FS.isDir(FS.stat(full).mode)) walkGame(full); else found.push(full.slice('/game/'.length));
    });
    walkGame('/game');
    return found;
  })).filter((f) => !f.startsWith('Logs/')).sort();
  const unwanted = packedFiles.filter((f) => !wantedFiles.includes(f));
  const missing = wantedFiles.filter((f) => !packedFiles.includes(f));
  check(unwanted.length === 0 && missing.length === 0, `the page's /game holds the game's ${wantedFiles.length} files for players` +
        (unwanted.length ? '; not wanted: ' + unwanted.join(' ') : '') + (missing.length ? '; missing: ' + missing.join(' ') : ''));
  const namedPicture = await picture(page);
  const topColours = new Set();
  for (let i = 0; i < 640 * 16 * 3; i += 3) topColours.add(namedPicture.slice(i, i + 3).join(','));
  check(topColours.size === 1 && topColours.has('20,40,200'),
        `ShowFrameRate="false" holds in the page: the top rows are the game's blue (${[...topColours].slice(0, 4).join(' ')})`);
  await page.close();
  named.stop();
  demo.stop();
  fixture.stop();
} catch (error) {
  fail(error.message);
}
await browser.close();
console.log(failures ? `${failures} check(s) failed` : 'all browser checks passed');
process.exit(failures ? 1 : 0);
