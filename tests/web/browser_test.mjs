// The web page in a real browser (Debian's chromium, headless, driven by
// puppeteer-core): scripted sessions in the headless script format, fed to
// the page as real DOM key, mouse and touch events, must leave the canvas
// dot for dot as rokuro-headless's `screen` pictures of the same script;
// figures saved in the page survive a reload (IndexedDB) with the native
// program's bytes; a bad upload and a #fig= link are checked the same way.
// It ends with the figures of the shaded display and of an idle page.
//
// Usage: node tests/web/browser_test.mjs [--measure | --classroom | --shaded]
//   --measure    the shaded display five times and a whole idle minute, and
//                the results written into docs/performance.md
//   --classroom  only the sessions on a phone, a tablet, a slow link, offline
//   --shaded     only the shaded display's figure, beside the native one (no
//                file written)
//   --strip      only the key strip's sessions and the table of screen sizes
// Needs build-web/ (tools/web.sh) and build/rokuro-headless.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, copyFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync, deflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { startServer } from '../../tools/web-serve.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const HEADLESS = join(ROOT, 'build', 'rokuro-headless');
const WEB = join(ROOT, 'build-web');
const OUTPUT = resolve(process.env.ROKURO_TEST_OUTPUT || join(ROOT, 'test-output'), 'web');
const MEASURE = process.argv.includes('--measure');
const CLASSROOM_ONLY = process.argv.includes('--classroom');
const SHADED_ONLY = process.argv.includes('--shaded');
const STRIP_ONLY = process.argv.includes('--strip');
const W = 640, H = 400;

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) {
    ++passed;
    console.log(`ok    ${name}`);
  } else {
    ++failed;
    console.log(`FAIL  ${name}${detail ? ': ' + detail : ''}`);
  }
}

// ---- PNG: the RGB pictures rokuro-headless writes, and pictures to look at

function crc32(bytes) {
  let c, crc = 0xffffffff;
  for (const b of bytes) {
    c = (crc ^ b) & 0xff;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// 8-bit RGB or RGBA, not interlaced: what rokuro-headless and a canvas
// write. Returns RGBA.
function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, bpp = 3;
  const data = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('latin1', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('not an 8-bit RGB PNG');
      bpp = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * bpp, out = new Uint8Array(width * height * 4);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? row[i - bpp] : 0, b = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (line[i] + p) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      out.set([row[bpp * x], row[bpp * x + 1], row[bpp * x + 2], 255], (y * width + x) * 4);
    }
    previous = row;
  }
  return { width, height, rgba: out };
}

function encodePng(width, height, rgba) {
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) {
    raw[y * (width * 4 + 1)] = 0;
    Buffer.from(rgba.buffer, rgba.byteOffset + y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  }
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// Differing dots, and a picture of them in red over the expected one.
function comparePictures(name, actual, expected) {
  let differing = 0, first = null;
  const diff = new Uint8Array(expected.length);
  for (let i = 0; i < W * H; ++i) {
    const o = i * 4;
    const same = actual[o] === expected[o] && actual[o + 1] === expected[o + 1] && actual[o + 2] === expected[o + 2];
    if (!same) {
      ++differing;
      if (!first) first = `(${i % W}, ${Math.floor(i / W)})`;
      diff.set([255, 0, 0, 255], o);
    } else {
      diff.set([expected[o] >> 2, expected[o + 1] >> 2, expected[o + 2] >> 2, 255], o);
    }
  }
  if (differing) {
    mkdirSync(OUTPUT, { recursive: true });
    writeFileSync(join(OUTPUT, `${name}-actual.png`), encodePng(W, H, actual));
    writeFileSync(join(OUTPUT, `${name}-expected.png`), encodePng(W, H, expected));
    writeFileSync(join(OUTPUT, `${name}-diff.png`), encodePng(W, H, diff));
  }
  return { differing, first };
}

// ---- rokuro-headless ------------------------------------------------------

// Runs a script in a scratch directory that is drive C:'s root, holding
// `files` (name -> bytes) beforehand. Returns the snapshots and the files
// left in the directory.
// options.stateDir: XDG_STATE_HOME, where the runner keeps the last drawing;
// options.last: start with it (--last).
function runHeadless(lines, files = {}, figure = null, options = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'rokuro-web-'));
  const work = join(dir, 'c');
  mkdirSync(work);
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(work, name), bytes);
  const shots = [];
  const script = lines.map((line) => {
    const [command, ...rest] = line.split(' ');
    if (command === 'screen') {
      shots.push(rest[0]);
      return `screen ${join(dir, rest[0] + '.png')}`;
    }
    if (command === 'tap') return `click ${rest.join(' ')}`;
    if (command === 'longpress') return `rclick ${rest.join(' ')}`;
    if (command === 'beside') return '';  // presses beside the picture do nothing
    // The page's key bar and its line field give the keyboard's keys.
    if (command === 'bar' || command === 'stripclick') return `key ${BAR_KEYS[rest[0]] || rest[0].toLowerCase()}`;
    if (command === 'tapfield') return '';
    if (command === 'soft') return `type ${rest.join(' ')}`;
    if (command === 'softkey' || command === 'nocode') return `key ${rest[0]}`;
    return line;
  }).join('\n') + '\n';
  writeFileSync(join(dir, 'script'), script);
  const args = ['--script', join(dir, 'script'), '--cwd', work];
  if (figure !== null) {
    writeFileSync(join(dir, 'figure'), figure);
    args.push('--figure', join(dir, 'figure'));
  }
  if (options.last) args.push('--last');
  if (options.lang) args.push('--lang', options.lang);
  const env = { ...process.env, ROKURO_DRIVE_C: work };
  if (options.stateDir) env.XDG_STATE_HOME = options.stateDir;
  else delete env.XDG_STATE_HOME;
  const run = spawnSync(HEADLESS, args, { env, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`rokuro-headless failed (${run.status}): ${run.stderr}`);
  const pictures = {};
  for (const shot of shots) pictures[shot] = decodePng(readFileSync(join(dir, shot + '.png'))).rgba;
  const left = {};
  for (const name of readdirSync(work)) {
    if (statSync(join(work, name)).isFile()) left[name] = readFileSync(join(work, name));
  }
  rmSync(dir, { recursive: true, force: true });
  return { pictures, files: left };
}

// ---- the page -------------------------------------------------------------

// Key strings of the script as the keys of a keyboard: [code, key, text,
// Windows key code, shift].
const NAMED = {
  Enter: ['Enter', 'Enter', '\r', 13], BS: ['Backspace', 'Backspace', '', 8],
  ESC: ['Escape', 'Escape', '', 27], Space: ['Space', ' ', ' ', 32],
  Up: ['ArrowUp', 'ArrowUp', '', 38], Down: ['ArrowDown', 'ArrowDown', '', 40],
  Left: ['ArrowLeft', 'ArrowLeft', '', 37], Right: ['ArrowRight', 'ArrowRight', '', 39],
  Help: ['End', 'End', '', 35], Home: ['Home', 'Home', '', 36],
};
// Keys held with Ctrl (CDP modifier 2): undo and redo.
const WITH_CTRL = { CtrlZ: ['KeyZ', 'z', '', 90], CtrlY: ['KeyY', 'y', '', 89] };
for (let i = 1; i <= 10; ++i) NAMED['F' + i] = ['F' + i, 'F' + i, '', 111 + i];
const SYMBOLS = {
  '-': ['Minus', 189], '=': ['Equal', 187], '[': ['BracketLeft', 219], ']': ['BracketRight', 221],
  '\\': ['Backslash', 220], ';': ['Semicolon', 186], "'": ['Quote', 222], ',': ['Comma', 188],
  '.': ['Period', 190], '/': ['Slash', 191], '`': ['Backquote', 192], '!': ['Digit1', 49, 1],
  '@': ['Digit2', 50, 1], '#': ['Digit3', 51, 1], '$': ['Digit4', 52, 1], '%': ['Digit5', 53, 1],
  '^': ['Digit6', 54, 1], '&': ['Digit7', 55, 1], '*': ['Digit8', 56, 1], '(': ['Digit9', 57, 1],
  ')': ['Digit0', 48, 1], '_': ['Minus', 189, 1], '+': ['Equal', 187, 1], '{': ['BracketLeft', 219, 1],
  '}': ['BracketRight', 221, 1], '|': ['Backslash', 220, 1], ':': ['Semicolon', 186, 1],
  '"': ['Quote', 222, 1], '<': ['Comma', 188, 1], '>': ['Period', 190, 1], '?': ['Slash', 191, 1],
  '~': ['Backquote', 192, 1],
};
// Half-width katakana by the key that gives it with the kana lock on (JIS).
const KANA = {};
for (const [keys, kana, shift] of [
  ['1234567890-=', 'ﾇﾌｱｳｴｵﾔﾕﾖﾜﾎﾍ', 0], ['qwertyuiop[]', 'ﾀﾃｲｽｶﾝﾅﾆﾗｾﾞﾟ', 0],
  ["asdfghjkl;'\\", 'ﾁﾄｼﾊｷｸﾏﾉﾘﾚｹﾑ', 0], ['zxcvbnm,./', 'ﾂｻｿﾋｺﾐﾓﾈﾙﾒ', 0],
  ['34567890e', 'ｧｩｪｫｬｭｮｦｨ', 1], ['z,./]\\', 'ｯ､｡･｢｣', 1]]) {
  [...kana].forEach((k, i) => { KANA[k] = [keys[i], shift]; });
}

function keyOf(c) {
  if (/^[a-z]$/.test(c)) return ['Key' + c.toUpperCase(), c, c, c.toUpperCase().charCodeAt(0)];
  if (/^[A-Z]$/.test(c)) return ['Key' + c, c, c, c.charCodeAt(0), 1];
  // Digits on the ten-key pad, as the drawing screen's cursor keys.
  if (/^[0-9]$/.test(c)) return ['Numpad' + c, c, c, 96 + Number(c)];
  if (SYMBOLS[c]) {
    const [code, vk, shift] = SYMBOLS[c];
    return [code, c, c, vk, shift];
  }
  return null;
}

// The key bar's keys that are no letter, as script keys.
// The keys every screen has on touch screens; any other is the screen's own,
// found by what it shows.
const BAR_CODES = { Enter: 'Enter', BS: 'Backspace', 'カナ': 'ScrollLock', '←': 'ArrowLeft', '↑': 'ArrowUp',
  '↓': 'ArrowDown', '→': 'ArrowRight' };
const BAR_KEYS = { Enter: 'Enter', BS: 'BS', ESC: 'ESC', HELP: 'Help', '←': 'Left', '↑': 'Up', '↓': 'Down', '→': 'Right' };

class Page {
  static async open(browser, context, hash = '', viewport = { width: 1400, height: 900 }, tab = null) {
    const self = new Page();
    self.page = tab || await context.newPage();
    self.errors = [];
    self.page.on('pageerror', (e) => self.errors.push(e.message));
    // The question before leaving an unsaved drawing is answered yes, unless
    // a session looks at it itself.
    self.dialogs = [];
    self.keepOnLeaving = false;
    self.page.on('dialog', (d) => {
      self.dialogs.push(d.type());
      if (d.type() === 'beforeunload' && self.keepOnLeaving) d.dismiss();
      else d.accept();
    });
    await self.page.setViewport(viewport);
    self.cdp = await self.page.createCDPSession();
    await self.goto(hash);
    return self;
  }

  async goto(hash) {
    await this.page.goto(`${Page.base}index.html${hash}`);
    await this.settled(-1, 30000);
    const box = await this.page.$eval('#screen', (c) => {
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    this.box = box;
  }

  async reload() {
    await this.page.reload();
    await this.settled(-1, 30000);
  }

  epoch() { return this.page.evaluate(() => Module.rokuroProbe.idleEpoch); }

  // Until the program waits for input again with its latest picture shown.
  async settled(epoch, timeout) {
    try {
      await this.page.waitForFunction((e) => {
        const R = typeof Module !== 'undefined' && Module.rokuroProbe;
        return R && (R.ended !== null || (R.settled && R.idleEpoch > e));
      }, { timeout, polling: 5 }, epoch);
      return true;
    } catch (e) {
      if (timeout >= 10000) throw new Error('the page did not settle: ' + this.errors.join('; '));
      return false;  // still busy (the animation): go on
    }
  }

  // The plane dot (x, y) as a page position.
  at(x, y) {
    return { x: this.box.left + (x + 0.5) * this.box.width / W, y: this.box.top + (y + 0.5) * this.box.height / H };
  }

  async key(k, wait = true) {
    const epoch = await this.epoch();
    const send = async ([code, key, text, vk, shift], modifiers = 0) => {
      const common = { code, key, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk, modifiers: modifiers | (shift ? 8 : 0) };
      await this.cdp.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, unmodifiedText: text, ...common });
      await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
    };
    const scrollLock = ['ScrollLock', 'ScrollLock', '', 145];
    if (NAMED[k]) {
      await send(NAMED[k]);
    } else if (WITH_CTRL[k]) {
      await send(WITH_CTRL[k], 2);
    } else if (KANA[k]) {
      const [latin, shift] = KANA[k];
      await send(scrollLock);
      await send([...keyOf(latin).slice(0, 4), shift]);
      await send(scrollLock);
    } else if (keyOf(k)) {
      await send(keyOf(k));
    } else {
      // Anything else comes through the IME, as Japanese text does.
      await this.cdp.send('Input.imeSetComposition', { text: k, selectionStart: k.length, selectionEnd: k.length });
      await this.cdp.send('Input.insertText', { text: k });
    }
    if (wait) await this.settled(epoch, 400);
  }

  async mouse(type, x, y, button = 'none') {
    const epoch = await this.epoch();
    const p = this.at(x, y);
    await this.cdp.send('Input.dispatchMouseEvent', { type, x: p.x, y: p.y, button, clickCount: type === 'mouseMoved' ? 0 : 1 });
    await this.settled(epoch, 400);
  }

  async touch(x, y, holdMs) {
    const epoch = await this.epoch();
    const p = this.at(x, y);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y }] });
    if (holdMs) await new Promise((done) => setTimeout(done, holdMs));
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await this.settled(epoch, 400);
  }

  // A left click in the black beside the picture, level with plane row y.
  async beside(y) {
    const epoch = await this.epoch();
    const p = { x: this.box.left + this.box.width + 20, y: this.at(0, y).y };
    for (const type of ['mousePressed', 'mouseReleased']) {
      await this.cdp.send('Input.dispatchMouseEvent', { type, x: p.x, y: p.y, button: 'left', clickCount: 1 });
    }
    await this.settled(epoch, 400);
  }

  // A finger on a control of the page, at its middle, scrolled into view
  // first where it is not.
  async tapElement(selector) {
    const epoch = await this.epoch();
    const r = await this.page.$eval(selector, (e) => {
      let b = e.getBoundingClientRect();
      if (b.top < 0 || b.bottom > window.innerHeight) {
        e.scrollIntoView({ block: 'nearest' });
        b = e.getBoundingClientRect();
      }
      return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
    });
    this.box = await this.page.$eval('#screen', (c) => {
      const b = c.getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    await this.page.touchscreen.tap(r.x, r.y);
    await this.settled(epoch, 400);
  }

  // The mouse on a control of the page, at its middle.
  async clickElement(selector) {
    const epoch = await this.epoch();
    await this.page.click(selector);
    await this.settled(epoch, 400);
  }

  // A soft keyboard: every key comes as key code 229 without a code, the
  // letters as inserted text, Enter and Backspace as editing commands.
  // Some give Enter and Backspace as keys with a name but no code.
  async soft(text, command, named) {
    const epoch = await this.epoch();
    const key = named ? { key: named[1], code: '', windowsVirtualKeyCode: named[3], nativeVirtualKeyCode: named[3] }
      : { key: 'Unidentified', code: '', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 };
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key, ...(command ? { commands: [command] } : {}) });
    if (text) await this.cdp.send('Input.insertText', { text });
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    await this.settled(epoch, 400);
  }

  async canvas() {
    const base64 = await this.page.evaluate(() => {
      const c = document.getElementById('screen');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let s = '';
      for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return btoa(s);
    });
    return new Uint8Array(Buffer.from(base64, 'base64'));
  }

  async run(lines) {
    const shots = {};
    let position = { x: 0, y: 0 };
    for (const line of lines) {
      const [command, ...rest] = line.split(' ');
      const [x, y] = rest.map(Number);
      switch (command) {
        case 'key': await this.key(rest.join(' ')); break;
        case 'type': for (const c of line.slice(5)) await this.key(c); break;
        case 'move': position = { x, y }; await this.mouse('mouseMoved', x, y); break;
        case 'down': await this.mouse('mousePressed', position.x, position.y, rest[0]); break;
        case 'up': await this.mouse('mouseReleased', position.x, position.y, rest[0]); break;
        case 'click':
        case 'rclick':
          position = { x, y };
          await this.mouse('mouseMoved', x, y);
          await this.mouse('mousePressed', x, y, command === 'click' ? 'left' : 'right');
          await this.mouse('mouseReleased', x, y, command === 'click' ? 'left' : 'right');
          break;
        case 'tap': await this.touch(x, y, 0); break;
        case 'longpress': await this.touch(x, y, 800); break;
        case 'beside': await this.beside(x); break;
        case 'stripclick': await this.clickElement(`#keybar button[data-cap="${rest[0]}"]`); break;
        case 'bar': await this.tapElement(BAR_CODES[rest[0]] ? `#keybar button[data-code="${BAR_CODES[rest[0]]}"]`
          : `#keybar button[data-cap="${rest[0]}"]`); break;
        case 'tapfield': await this.tapElement('#line'); break;
        case 'soft': for (const c of line.slice(5)) await this.soft(c); break;
        case 'softkey': await this.soft(null, rest[0] === 'Enter' ? 'insertNewline' : 'deleteBackward'); break;
        case 'nocode': await this.soft(null, null, NAMED[rest[0]]); break;
        case 'idle': break;
        case 'screen':
          await this.settled(-1, 30000);
          shots[rest[0]] = await this.canvas();
          mkdirSync(OUTPUT, { recursive: true });
          await this.page.screenshot({ path: join(OUTPUT, `${rest[0]}-page.png`) });
          break;
        default: throw new Error('unknown script line: ' + line);
      }
    }
    return shots;
  }

  // The files of drive C:'s root as the page keeps them.
  files() {
    return this.page.evaluate(() => {
      const out = {};
      for (const name of FS.readdir('/rokuro')) {
        if (name === '.' || name === '..') continue;
        const path = '/rokuro/' + name;
        if (FS.isFile(FS.stat(path).mode)) out[name] = btoa(String.fromCharCode.apply(null, FS.readFile(path)));
      }
      return out;
    }).then((o) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, Buffer.from(v, 'base64')])));
  }

  // Until every change of the files is in IndexedDB.
  stored() {
    return this.page.waitForFunction(() => Module.rokuroProbe.stored, { timeout: 10000 });
  }
}

// Lets the context's downloads land in a fresh directory; `take` waits for
// the next one.
async function downloads(browser, context) {
  const dir = mkdtempSync(join(tmpdir(), 'rokuro-web-downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, browserContextId: context.id });
  const seen = new Set();
  return {
    async take() {
      for (let i = 0; i < 200; ++i) {
        const done = readdirSync(dir).filter((n) => !seen.has(n) && !n.endsWith('.crdownload'));
        if (done.length) {
          seen.add(done[0]);
          return { name: done[0], bytes: readFileSync(join(dir, done[0])) };
        }
        await new Promise((wait) => setTimeout(wait, 50));
      }
      throw new Error('no download');
    },
    remove() { rmSync(dir, { recursive: true, force: true }); },
  };
}

function comparePair(name, page, native) {
  for (const shot of Object.keys(native)) {
    const label = `${name}: ${shot}`;
    if (!page[shot]) {
      check(label, false, 'no picture from the page');
      continue;
    }
    const { differing, first } = comparePictures(`${name}-${shot}`, page[shot], native[shot]);
    check(label, differing === 0, `${differing} dots differ, the first at ${first} (pictures in ${OUTPUT})`);
  }
}

// ---- the sessions ---------------------------------------------------------

// A profile drawn with clicks and keys.
const PROFILE = ['click 300 80', 'click 230 110', 'click 200 170', 'key Left', 'key Left',
  'key Enter', 'click 240 240', 'click 290 310'];

const SCREENS = [
  ['start screen', ['screen start']],
  ['drawn profile', [...PROFILE, 'screen profile']],
  // A settings dialog drops keys typed before it is ready for them: the
  // headless runner gets there with `idle 1`, the page by waiting.
  ['grid dialog', ['key f', 'idle 1', 'key c', 'screen grid']],
  ['animation dialog', ['key a', 'idle 1', 'key e', 'idle 1', 'key m', 'screen animation-settings']],
  ['shading dialog', ['key y', 'idle 1', 'key b', 'idle 1', 'key x', 'screen shading-settings']],
  ['hint page', [...PROFILE, 'key Help', 'screen hint']],
  // [X] stops the animation once the revolution is complete. The headless
  // runner's polls count out the rest of the revolution with `idle`.
  ['stopped animation', [...PROFILE, 'key z', 'key x', 'idle 5000', 'screen animation']],
  ['kana keys', [...PROFILE, 'key ﾂ', 'key ｻ', 'idle 5000', 'screen animation-kana', 'key ｺ', 'screen back']],
  ['animation with sound', [...PROFILE, 'key a', 'idle 1', 'key m', 'idle 1', 'key q', 'key z', 'key x',
    'idle 5000', 'screen animation-sound']],
  ['shaded solid', [...PROFILE, 'key t', 'screen shaded']],
  ['measurement page', [...PROFILE, 'key i', 'screen measurement']],
  // The parser's message for a formula with a fault, the dialog still there.
  ['formula with a fault', ['key Q', 'key 2', 'type sqrt(x', 'key Enter', 'key Enter', 'screen formula-fault']],
  ['touch', ['tap 300 80', 'tap 230 110', 'tap 200 170', 'longpress 250 250', 'tap 260 300', 'screen touch']],
  ['presses beside the picture', [...PROFILE, 'beside 344', 'beside 392', 'screen beside']],
];

// The 500-vertex profile of the benchmarks (bench/bench_profile.h) as a
// figure file, worked out in single precision.
function benchFigure() {
  const f = Math.fround, lines = ['500'];
  const number = (v) => {
    let s = Number(v.toPrecision(7)).toString().toUpperCase();
    if (/E/.test(s)) s = Number(v).toExponential(6).replace(/\.?0+e/, 'E').replace(/E([+-])(\d)$/, 'E$10$2').toUpperCase();
    return s.replace(/^(-?)0\./, '$1.');
  };
  for (let i = 1; i <= 500; ++i) {
    const t = f(f(i - 1) / 499);
    const x = f(150 - f(150 * f(Math.cos(f(f(3 * f(3.14159265)) * t)))));
    const y = f(120 - f(240 * t));
    lines.push(`${number(x)},${number(y)},${i < 500 ? 1 : 0}`);
  }
  return lines.join('\r\n') + '\r\n';
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

async function processTimes(browser) {
  const session = await browser.target().createCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return new Map(processInfo.filter((p) => p.type === 'renderer').map((p) => [p.id, p.cpuTime]));
}

function launch() {
  // Chromium will not start as root inside its sandbox; anyone else keeps it.
  const asRoot = process.getuid?.() === 0;
  return puppeteer.launch({
    executablePath: process.env.ROKURO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // A Japanese browser: the page speaks the browser's language until the
    // panel's switch chooses another, and the sessions compare with the
    // program in Japanese.
    args: [...(asRoot ? ['--no-sandbox'] : []), '--headless=new', '--accept-lang=ja'],
  });
}

// The CPU use of an idle page, in a browser of its own so that its renderer
// processes serve this page alone: `lines` run first, then ten seconds for
// the browser to compile the wasm to optimised code in the background, then
// the renderers' CPU time over `seconds`.
async function idleCpu(hash, lines, seconds) {
  const browser = await launch();
  try {
    const page = await Page.open(browser, browser.defaultBrowserContext(), hash);
    await page.run(lines);
    await new Promise((done) => setTimeout(done, 10000));
    const sum = async () => [...(await processTimes(browser)).values()].reduce((a, b) => a + b, 0);
    const c0 = await sum(), t0 = performance.now();
    await new Promise((done) => setTimeout(done, seconds * 1000));
    const c1 = await sum(), t1 = performance.now();
    return 100 * (c1 - c0) / ((t1 - t0) / 1000);
  } finally {
    await browser.close();
  }
}

// The shaded display of the benchmark profile at 0.25 degrees, runs times:
// the longest stretch the program worked without polling input after [T].
// The page first keeps the processor busy for a moment, as the native
// benchmark's back-to-back repetitions do: on the shared virtual machine a
// display that follows a pause ran up to 1.6 times slower.
async function measureShaded(fresh, results, runs) {
  const { context, page } = await fresh('#fig=' + encodeURIComponent(benchFigure()));
  await page.run(['key y', 'key a', 'key q']);  // 0.25 degrees
  const times = [];
  for (let i = 0; i < runs; ++i) {
    await page.page.evaluate(() => {
      const start = performance.now();
      let x = 0;
      while (performance.now() - start < 300) x += Math.sqrt(x + 1);
      Module.rokuroProbe.longestWorkMs = 0;
      return x;
    });
    await page.run(['key t', 'screen bench']);
    times.push(await page.page.evaluate(() => Module.rokuroProbe.longestWorkMs));
    await page.run(['key b']);
  }
  const all = [...(results.shaded ? results.shaded.times : []), ...times];
  results.shaded = { min: Math.min(...all), median: median(all), times: all };
  console.log(`shaded display, 500 vertices at 0.25 degrees: ${times.map((t) => t.toFixed(1)).join(', ')} ms`);
  check('measurements: no page errors', page.errors.length === 0, page.errors.join('; '));
  await context.close();
}

// The browser and the native benchmark taken in turns, rounds times, so
// that both meet the same moments of a shared machine; the fastest of each.
async function shadedSideBySide(fresh, results, rounds) {
  const native = [];
  for (let round = 0; round < rounds; ++round) {
    await measureShaded(fresh, results, 5);
    const ms = nativeShadedMs();
    if (ms) native.push(ms);
  }
  results.native = native.length ? Math.min(...native) : null;
  console.log(`shaded display: browser ${results.shaded.min.toFixed(1)} ms fastest (median ${results.shaded.median.toFixed(1)}) ` +
    `of ${results.shaded.times.length}, native ${results.native ? results.native.toFixed(1) + ' ms' : 'not built'}` +
    (results.native ? `: ${(results.shaded.min / results.native).toFixed(2)}× native` : ''));
}

async function main() {
  const server = await startServer(WEB, 0);
  Page.base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const fresh = async (hash = '') => {
    const context = await browser.createBrowserContext();
    return { context, page: await Page.open(browser, context, hash) };
  };
  const results = {};
  try {
    if (SHADED_ONLY) {
      await shadedSideBySide(fresh, results, 4);
      return;
    }
    if (STRIP_ONLY) {
      const { context, page } = await fresh();
      const samples = await page.files();
      await context.close();
      await keyStrip(browser, samples);
      return;
    }
    if (CLASSROOM_ONLY) {
      const { context, page } = await fresh();
      const samples = await page.files();
      await context.close();
      await classroom(browser, fresh, samples, results);
      return;
    }
    // The size of what a page loads besides the font: either program.
    const size = (name) => statSync(join(WEB, name + '.wasm')).size + statSync(join(WEB, name + '.js')).size;
    const bytes = Math.max(size('rokuro'), size('rokuro-simd'));
    results.size = bytes;
    check(`wasm + js under 1 MB, with SIMD and without (${(size('rokuro-simd') / 1e6).toFixed(2)} and ` +
      `${(size('rokuro') / 1e6).toFixed(2)} MB)`, bytes < 1e6);

    // Chromium validates SIMD and takes that program; a browser without it
    // the plain one, which draws the same picture.
    {
      const { context, page } = await fresh('#fig=' + encodeURIComponent(benchFigure()));
      const chosen = await page.page.evaluate(() => rokuroProgram);
      const simdPicture = (await page.run(['key t', 'screen simd-shaded']))['simd-shaded'];
      await context.close();
      const plain = await browser.createBrowserContext();
      const tab = await plain.newPage();
      await tab.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
      const without = await Page.open(browser, plain, '#fig=' + encodeURIComponent(benchFigure()), undefined, tab);
      const taken = await without.page.evaluate(() => rokuroProgram);
      const plainPicture = (await without.run(['key t', 'screen plain-shaded']))['plain-shaded'];
      check('SIMD: chromium takes the program with SIMD', chosen === 'rokuro-simd', chosen);
      check('SIMD: without it the page takes the plain program', taken === 'rokuro', taken);
      check('SIMD: both draw the same shaded solid',
        Buffer.compare(Buffer.from(simdPicture), Buffer.from(plainPicture)) === 0);
      check('SIMD: no page errors', page.errors.length === 0 && without.errors.length === 0,
        [...page.errors, ...without.errors].join('; '));
      await plain.close();
    }

    // The page around the picture: the largest fit above the key strip, by
    // any factor; black around it; full screen, the kana marker, sound after
    // the first gesture.
    {
      const { context, page } = await fresh();
      for (const [width, height, scale] of [[1400, 900, 'fit'], [1000, 700, 'fit'], [2100, 1300, 'fit']]) {
        await page.page.setViewport({ width, height });
        await page.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const fit = await page.page.evaluate(() => {
          const c = document.getElementById('screen').getBoundingClientRect();
          const stage = document.getElementById('stage');
          const room = Math.min(stage.clientWidth / 640,
            (stage.clientHeight - 22 - document.getElementById('touch').offsetHeight) / 400);
          return { w: c.width, h: c.height, room, stage: getComputedStyle(stage).backgroundColor };
        });
        const ok = scale === 'fit' ? Math.abs(fit.w - 640 * fit.room) < 1 && Math.abs(fit.h - 400 * fit.room) < 1
          : fit.w === 640 * scale && fit.h === 400 * scale;
        check(`page ${width}x${height}: the picture at ${scale === 'fit' ? 'the fractional fit' : scale + 'x'} on black`,
          ok && fit.stage === 'rgb(0, 0, 0)', JSON.stringify(fit));
      }
      await page.page.setViewport({ width: 1400, height: 900 });
      check('sound waits for a gesture', await page.page.evaluate(() => Module.rokuroProbe.audioState()) === 'none');
      await page.run(['key Right']);
      check('sound starts with the first key',
        await page.page.waitForFunction(() => Module.rokuroProbe.audioUnlocked, { timeout: 5000 }).then(() => true, () => false));
      // And rests between notes: a running audio context costs CPU in silence.
      check('sound rests between notes',
        await page.page.waitForFunction(() => Module.rokuroProbe.audioState() === 'suspended', { timeout: 5000 }).then(() => true, () => false));
      const kana = () => page.page.$eval('#kana', (e) => getComputedStyle(e).visibility);
      const off = await kana();
      await page.cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'ScrollLock', key: 'ScrollLock', windowsVirtualKeyCode: 145 });
      await page.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'ScrollLock', key: 'ScrollLock', windowsVirtualKeyCode: 145 });
      check('the kana lock shows カナ beside the picture', off === 'hidden' && await kana() === 'visible');
      await page.page.click('#fullscreen');
      const full = await page.page.waitForFunction(() => document.fullscreenElement &&
        document.fullscreenElement.id === 'stage', { timeout: 5000 }).then(() => true, () => false);
      check('the full-screen button shows the picture alone', full);
      await context.close();
    }

    let samples = null;
    for (const [name, lines] of SCREENS) {
      const { context, page } = await fresh();
      if (!samples) samples = await page.files();
      comparePair(name, await page.run(lines), runHeadless(lines, samples).pictures);
      if (name === 'animation with sound') {
        check('animation with sound: notes played', await page.page.evaluate(() => Module.rokuroProbe.tonesPlayed) > 0);
      }
      check(`${name}: no page errors`, page.errors.length === 0, page.errors.join('; '));
      await context.close();
    }
    // The page in English: the panel's switch chooses it, the browser keeps
    // the choice for the next visit, and the program speaks it as
    // rokuro-headless --lang en does; the switch goes back to Japanese.
    {
      const { context, page } = await fresh();
      check('a Japanese browser: the page in Japanese', await page.page.evaluate(() => document.documentElement.lang) === 'ja');
      await page.page.click('#files-toggle');
      await Promise.all([page.page.waitForNavigation(), page.page.click('#language')]);
      await page.settled(-1, 30000);
      const english = await page.page.evaluate(() => ({
        lang: document.documentElement.lang, title: document.title,
        upload: document.getElementById('upload-button').textContent,
        switchTo: document.getElementById('language').textContent }));
      check('the switch: the page in English', english.lang === 'en' && english.title.startsWith('Mirafortenbergs') &&
        english.upload === 'Upload' && english.switchTo === '日本語', JSON.stringify(english));
      comparePair('in English', await page.run([...PROFILE, 'key i', 'screen english']),
        runHeadless([...PROFILE, 'key i', 'screen english'], await page.files(), null, { lang: 'en' }).pictures);
      await page.reload();
      check('the choice is kept', await page.page.evaluate(() => document.documentElement.lang) === 'en');
      await page.page.click('#files-toggle');
      await Promise.all([page.page.waitForNavigation(), page.page.click('#language')]);
      await page.settled(-1, 30000);
      check('the switch back: Japanese again', await page.page.evaluate(() => document.documentElement.lang) === 'ja');
      check('in English: no page errors', page.errors.length === 0, page.errors.join('; '));
      await context.close();
    }

    // A click or a tap on the picture while a prompt reads only keys ([W] and
    // [E] ask for a name, [D] for a number): the page goes on answering, the
    // prompt then takes typed text and Enter, and the click, still queued,
    // acts once the drawing screen reads the mouse again.
    for (const [command, reply] of [['w', 'clk'], ['e', 'clk'], ['d', '3']]) {
      for (const how of ['click', 'tap']) {
        const name = `[${command.toUpperCase()}] with a ${how} at its prompt`;
        const { context, page } = await fresh();
        await page.run([...PROFILE, `key ${command}`, `${how} 400 200`]);
        const answered = await Promise.race([page.page.evaluate(() => true),
          new Promise((done) => setTimeout(() => done(false), 1000))]);
        check(`${name}: the page answers within a second`, answered);
        if (answered) {
          const typed = [`type ${reply}`, 'key Enter', 'screen after'];
          const native = runHeadless([...PROFILE, `key ${command}`, ...typed.slice(0, 2), 'click 400 200', 'screen after'], samples);
          comparePair(name, await page.run(typed), native.pictures);
          check(`${name}: no page errors`, page.errors.length === 0, page.errors.join('; '));
        }
        await context.close();
      }
    }
    await classroom(browser, fresh, samples, results);
    await keyStrip(browser, samples);
    check('sample figures made on first start',
      ['BOWL.qzt', 'CONE.qzt', 'RING.qzt', 'VASE.qzt'].every((n) => samples[n] && samples[n].length > 10),
      Object.keys(samples).join(', '));

    // Save in the page (a Japanese data name through the IME), reload, load.
    {
      const { context, page } = await fresh();
      const save = [...PROFILE, 'key w', 'type tri', 'key 回', 'key Enter', 'screen saved'];
      const nativeSave = runHeadless(save, samples);
      comparePair('save', await page.run(save), nativeSave.pictures);
      await page.stored();
      const saved = Object.keys(nativeSave.files).find((n) => !samples[n]);
      const pageFiles = await page.files();
      check('save: the file the native program writes', saved && pageFiles[saved] &&
        Buffer.compare(pageFiles[saved], nativeSave.files[saved]) === 0, `native ${saved}, page ${Object.keys(pageFiles)}`);
      // The screenshot button: the picture as a PNG download.
      const got = await downloads(browser, context);
      await page.page.click('#screenshot');
      const shot = await got.take();
      const { differing } = comparePictures('screenshot', decodePng(shot.bytes).rgba, nativeSave.pictures.saved);
      check('screenshot button: a PNG of the picture', /^rokuro-\d{8}-\d{6}\.png$/.test(shot.name) && differing === 0,
        `${shot.name}, ${differing} dots differ`);
      // The panel: download the file as it is on disk, copy its link.
      await page.page.click('#files-toggle');
      const row = async (label) => page.page.evaluateHandle((name, label) => {
        for (const li of document.querySelectorAll('#file-list li')) {
          if (li.querySelector('.name').textContent === name) {
            return [...li.querySelectorAll('button')].find((b) => b.textContent === label);
          }
        }
        return null;
      }, saved, label);
      await (await row('ダウンロード')).click();
      const file = await got.take();
      check('panel: Download gives the file as on disk', file.name === saved &&
        Buffer.compare(file.bytes, nativeSave.files[saved]) === 0, file.name);
      got.remove();
      await context.overridePermissions(Page.base.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await (await row('リンクをコピー')).click();
      await page.page.waitForFunction(() => !document.getElementById('note').hidden, { timeout: 5000 });
      const link = await page.page.evaluate(() => navigator.clipboard.readText());
      check('panel: the copied link holds the file', link.startsWith(Page.base + 'index.html#fig=') &&
        decodeURIComponent(link.split('#fig=')[1]) === nativeSave.files[saved].toString('latin1'), link.slice(0, 80));
      await page.page.click('#files-toggle');

      await page.reload();
      const afterReload = await page.files();
      check('save: kept in IndexedDB across a reload', saved && afterReload[saved] &&
        Buffer.compare(afterReload[saved], nativeSave.files[saved]) === 0, Object.keys(afterReload).join(', '));
      // tri回 is listed after BOWL, CONE and RING: entry 5.
      const load = ['key r', 'screen list', 'type 5', 'key Enter', 'screen loaded'];
      comparePair('load after reload', await page.run(load), runHeadless(load, nativeSave.files).pictures);
      check('save and load: no page errors', page.errors.length === 0, page.errors.join('; '));

      // A bad file uploaded through the panel is refused when loaded.
      const bad = '3\r\n10,20,1\r\n30,abc,1\r\n';
      const badPath = join(mkdtempSync(join(tmpdir(), 'rokuro-web-')), 'BAD.qzt');
      writeFileSync(badPath, bad);
      await page.page.click('#files-toggle');
      const input = await page.page.$('#upload');
      await input.uploadFile(badPath);
      await page.page.waitForFunction(() => FS.readdir('/rokuro').includes('BAD.qzt'), { timeout: 5000 });
      await page.stored();
      const listed = await page.page.$$eval('#file-list .name', (els) => els.map((e) => e.textContent));
      check('upload: listed in the figure files panel', listed.includes('BAD.qzt'), listed.join(', '));
      // A worksheet (.HTM) prints from a frame that runs nothing of the file:
      // the script of an uploaded one does not touch the page.
      const sheetPath = join(dirname(badPath), 'SHEETW.HTM');
      writeFileSync(sheetPath, '<!DOCTYPE html><p>ワークシート</p><script>parent.document.title = "ran";</script>');
      await input.uploadFile(sheetPath);
      await page.page.waitForFunction(() => [...document.querySelectorAll('#file-list .name')]
        .some((e) => e.textContent === 'SHEETW.HTM'), { timeout: 5000 });
      const titleBefore = await page.page.title();
      await page.page.evaluate(() => {
        for (const li of document.querySelectorAll('#file-list li')) {
          if (li.querySelector('.name').textContent === 'SHEETW.HTM') {
            [...li.querySelectorAll('button')].find((b) => b.textContent === '印刷').click();
          }
        }
      });
      await page.page.waitForFunction(() => {
        const f = document.getElementById('print-frame');
        return f && f.contentDocument && f.contentDocument.body && f.contentDocument.body.textContent.includes('ワークシート');
      }, { timeout: 5000 });
      const frame = await page.page.$eval('#print-frame', (f) => f.getAttribute('sandbox'));
      check('panel: a worksheet prints from a frame without scripts',
        frame === 'allow-same-origin allow-modals' && (await page.page.title()) === titleBefore, `${frame}`);
      await page.page.evaluate(() => {
        FS.unlink('/rokuro/SHEETW.HTM');
        fsDirty = true;
      });
      await page.stored();
      const withBad = { ...nativeSave.files, 'BAD.qzt': Buffer.from(bad) };
      // BAD.qzt is listed first: entry 2.
      const refuse = ['key r', 'type 2', 'key Enter', 'screen refused'];
      await page.goto('');  // a fresh program with the uploaded file on C:
      comparePair('bad upload', await page.run(refuse), runHeadless(refuse, withBad).pictures);
      rmSync(dirname(badPath), { recursive: true, force: true });
      await context.close();

      // The copied link opens with the figure loaded; a bad one is refused.
      for (const [name, url, text] of [['link', link, nativeSave.files[saved].toString('latin1')],
        ['bad link', Page.base + 'index.html#fig=' + encodeURIComponent('x,y'), 'x,y']]) {
        const { context: c, page: p } = await fresh(url.slice(url.indexOf('#')));
        comparePair(name, await p.run(['screen link']), runHeadless(['screen link'], samples, text).pictures);
        await c.close();
      }
    }

    // Undo and redo in the page, as in the native program; the last drawing
    // kept in the browser's storage as the native one keeps it in its file,
    // and started with after a reload, from the figure files panel and from
    // the panel shown once the program has ended.
    {
      const { context, page } = await fresh();
      const state = mkdtempSync(join(tmpdir(), 'rokuro-web-state-'));
      const undo = [...PROFILE, 'key @', 'key CtrlZ', 'key BS', 'key CtrlZ', 'key CtrlY', 'key u', 'screen undo'];
      comparePair('undo', await page.run(undo), runHeadless(undo, samples, null, { stateDir: state }).pictures);
      const kept = readFileSync(join(state, 'rokuro', 'last.qzt'), 'latin1');
      check('last drawing: kept in the page as the native program keeps it',
        await page.page.evaluate(() => localStorage.getItem('rokuro-last')) === kept, kept.slice(0, 40));
      const restart = async (selector) => {
        await Promise.all([page.page.waitForNavigation(), page.page.click(selector)]);
        await page.settled(-1, 30000);
      };
      await page.reload();
      comparePair('last drawing: the start screen after a reload', await page.run(['screen reloaded']),
        runHeadless(['screen reloaded'], samples).pictures);
      await page.page.click('#files-toggle');
      await restart('#last-offer');
      const last = ['screen last'];
      const nativeLast = runHeadless(last, samples, null, { stateDir: state, last: true }).pictures;
      comparePair('last drawing: started with from the files panel', await page.run(last), nativeLast);
      await page.run(['key ESC']);
      check('last drawing: offered once the program has ended',
        await page.page.$eval('#ended-last', (b) => !b.hidden && b.offsetParent !== null));
      await restart('#ended-last');
      comparePair('last drawing: started with from the ended panel', await page.run(last), nativeLast);
      // A bad kept drawing is passed over: an empty start, one line on the console.
      const lines = [];
      page.page.on('console', (m) => lines.push(m.text()));
      await page.page.evaluate(() => localStorage.setItem('rokuro-last', 'x,y'));
      await page.run(['key ESC']);
      await restart('#ended-last');
      comparePair('last drawing: a bad one is passed over', await page.run(['screen bad-last']),
        runHeadless(['screen bad-last'], samples).pictures);
      check('last drawing: a bad one is told in one line', lines.filter((l) => l.startsWith('rokuro:')).length === 1,
        lines.join(' | '));
      check('last drawing: no page errors', page.errors.length === 0, page.errors.join('; '));
      rmSync(state, { recursive: true, force: true });
      await context.close();
    }

    // The ended panel's restart brings back the data name and the undo
    // history with the drawing: the session goes on as if it had not ended.
    // Only that restart: a later start with the kept drawing has no name.
    {
      const { context, page } = await fresh();
      const samples = await page.files();
      const restart = async (selector) => {
        await Promise.all([page.page.waitForNavigation(), page.page.click(selector)]);
        await page.settled(-1, 30000);
      };
      const before = [...PROFILE, 'key w', 'type ABC', 'key Enter', 'key u', 'key u', 'key j'];
      // With the name back, [W] asks whether to keep it; undo and redo go on.
      const after = ['key u', 'key w', 'type y', 'key Enter', 'key j', 'key j'];
      await page.run([...before, 'key ESC']);
      await restart('#ended-last');
      await page.run(['screen restarted', ...after, 'key w', 'type y', 'key Enter', 'screen restarted-end']);
      await page.stored();
      const native = runHeadless([...before, ...after, 'key w', 'type y', 'key Enter', 'screen restarted-end'],
        samples);
      const qzt = (files) => Object.entries(files).filter(([n]) => n.endsWith('.qzt'))
        .map(([n, b]) => n + ':' + b.toString('latin1')).sort().join('|');
      const pageFiles = await page.files();
      check('restart: the data name and the undo history come back with the drawing',
        qzt(pageFiles) === qzt(native.files), Object.keys(pageFiles).join(', '));
      await page.reload();
      await page.page.click('#files-toggle');
      await restart('#last-offer');
      await page.run(['key w', 'type ZZ', 'key Enter']);
      await page.stored();
      check('restart: a later start with the kept drawing has no data name', !!(await page.files())['ZZ.qzt'],
        Object.keys(await page.files()).join(', '));
      check('restart: no page errors', page.errors.length === 0, page.errors.join('; '));
      await context.close();
    }

    // Tabs open side by side on one drive C:: each save stores its own file
    // and removes none of the other tab's; of two saves of one name the later
    // wins, whole, and the other tab's copy follows it.
    {
      const context = await browser.createBrowserContext();
      const a = await Page.open(browser, context), b = await Page.open(browser, context);
      // A user saves in the tab in front; the other one stays open behind it.
      const save = async (page, name, profile) => {
        await page.page.bringToFront();
        await page.run([...profile, 'key w', `type ${name}`, 'key Enter']);
        await page.stored();
      };
      const other = ['click 250 100', 'click 200 200', 'click 260 300'];
      await save(a, 'taba', PROFILE);
      await save(b, 'tabb', other);
      const listed = async () => Object.keys(await (await Page.open(browser, context)).files());
      const third = await listed();
      check('two tabs: a third sees both saves', third.includes('taba.qzt') && third.includes('tabb.qzt'), third.join(', '));
      await a.run(['key @']);
      await save(a, 'tabc', PROFILE);
      const after = await listed();
      check('two tabs: a later save in the first keeps the second\'s file',
        ['taba.qzt', 'tabb.qzt', 'tabc.qzt'].every((n) => after.includes(n)), after.join(', '));
      await a.run(['key @']);
      await save(a, 'same', PROFILE);
      await b.run(['key @']);
      await save(b, 'same', other);
      const last = (await b.files())['same.qzt'];
      const seen = (await (await Page.open(browser, context)).files())['same.qzt'];
      const followed = await a.page.waitForFunction((want) => {
        try {
          return btoa(String.fromCharCode.apply(null, FS.readFile('/rokuro/same.qzt'))) === want;
        } catch (e) {
          return false;
        }
      }, { timeout: 5000, polling: 50 }, last.toString('base64')).then(() => true, () => false);
      check('two tabs: the same name saved in both: the later wins, whole',
        seen && Buffer.compare(seen, last) === 0 && followed, `stored ${seen}, first tab follows: ${followed}`);
      check('two tabs: no page errors', a.errors.length === 0 && b.errors.length === 0, [...a.errors, ...b.errors].join('; '));
      await context.close();
    }

    // The page's store, path by path: a large set of slices refused before
    // it is written, and the page answering at once; two windows saving a
    // few ms apart keep both figures; a file dropped while the stored files
    // are read in at the start is stored; the link button only for figures.
    {
      // The benchmark profile's solid at 0.25 degrees: an STL of some 72 MB,
      // more than the page keeps (64 MB).
      const { context, page } = await fresh('#fig=' + encodeURIComponent(benchFigure()));
      await page.run(['key y', 'key a', 'key q', 'key e', 'type BIG']);
      const t0 = Date.now();
      const answered = await page.run(['key Enter']).then(() => page.settled(-1, 10000)).then(() => true, () => false);
      const seconds = (Date.now() - t0) / 1000;
      const there = await page.page.evaluate(() => FS.analyzePath('/rokuro/BIG.STL').exists);
      check(`large model: refused within 10 s, nothing written (${seconds.toFixed(1)} s)`, answered && seconds < 10 && !there);
      await page.run(['key x']);
      await page.stored();
      // A model in the drive gets no link; a figure does.
      await page.page.evaluate(() => {
        FS.writeFile('/rokuro/M.STL', new Uint8Array(84));
        FS.writeFile('/rokuro/F.qzt', '2\r\n1,1,1\r\n2,2,0\r\n');
        Module.rokuroProbe.storeNow();
      });
      await page.stored();
      await page.page.click('#files-toggle');
      await page.page.waitForFunction(() => document.querySelectorAll('#file-list li').length > 0, { timeout: 5000 });
      const links = await page.page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#file-list li')].map(
        (li) => [li.querySelector('.name').textContent, [...li.querySelectorAll('button')].some((b) => b.textContent === 'リンクをコピー')])));
      check('panel: a link only for figures', links['F.qzt'] === true && links['M.STL'] === false, JSON.stringify(links));
      check('large model: no page errors', page.errors.length === 0, page.errors.join('; '));
      await context.close();
    }
    {
      // Two windows, both shown (two tabs of one window would leave one
      // hidden, its program asleep).
      const context = await browser.createBrowserContext();
      const session = await browser.target().createCDPSession();
      const windowPage = async (name) => {
        await session.send('Target.createTarget', { url: 'about:blank#' + name, newWindow: true, browserContextId: context.id });
        const target = await browser.waitForTarget((t) => t.url() === 'about:blank#' + name);
        return Page.open(browser, context, '', undefined, await target.page());
      };
      const a = await windowPage('a'), b = await windowPage('b');
      const other = ['click 250 100', 'click 200 200', 'click 260 300'];
      await a.run(PROFILE);
      await b.run(other);
      let kept = 0;
      const lost = [];
      for (let round = 0; round < 20; ++round) {
        const gap = round % 13;
        await a.run(['key w', ...(round ? ['type n', 'key Enter'] : []), `type A${round}`]);
        await b.run(['key w', ...(round ? ['type n', 'key Enter'] : []), `type B${round}`]);
        const first = a.key('Enter');
        await new Promise((done) => setTimeout(done, gap));
        await Promise.all([first, b.key('Enter')]);
        await a.stored();
        await b.stored();
        const third = await Page.open(browser, context);
        const names = Object.keys(await third.files());
        await third.page.close();
        if (names.includes(`A${round}.qzt`) && names.includes(`B${round}.qzt`)) ++kept;
        else lost.push(`${round} (${gap} ms)`);
      }
      check(`two windows saving 0-12 ms apart keep both figures (${kept} of 20)`, kept === 20, lost.join(', '));
      check('two windows: no page errors', a.errors.length === 0 && b.errors.length === 0, [...a.errors, ...b.errors].join('; '));
      await context.close();
    }
    {
      // A repeat visit (something stored), read in on a slowed machine, a
      // file dropped as soon as the drive is there, before the program runs.
      const context = await browser.createBrowserContext();
      const first = await Page.open(browser, context);
      await first.run([...PROFILE, 'key w', 'type KEEP', 'key Enter']);
      await first.stored();
      await first.page.close();
      const tab = await context.newPage();
      const errors = [];
      tab.on('pageerror', (e) => errors.push(e.message));
      const cdp = await tab.createCDPSession();
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 20 });
      await tab.evaluateOnNewDocument(() => {
        const t = setInterval(() => {
          const R = window.Module && Module.rokuroProbe;
          if (!R || !R.driveReady) return;
          clearInterval(t);
          window.droppedWhileReading = !R.running;
          R.drop([new File(['2\r\n5,5,1\r\n9,9,0\r\n'], 'DROP.qzt')]);
        }, 0);
      });
      await tab.goto(`${Page.base}index.html`);
      await tab.waitForFunction(() => Module.rokuroProbe && Module.rokuroProbe.settled, { timeout: 60000 });
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      const during = await tab.evaluate(() => window.droppedWhileReading === true);
      await tab.waitForFunction(() => Module.rokuroProbe.stored && FS.analyzePath('/rokuro/DROP.qzt').exists, { timeout: 10000 })
        .catch(() => {});
      await tab.close();
      const again = await Page.open(browser, context);
      const names = Object.keys(await again.files());
      check('a drop during the start-up read survives a reload', during && names.includes('DROP.qzt') && names.includes('KEEP.qzt'),
        `dropped during the read ${during}; ${names.join(', ')}`);
      check('drop during start-up: no page errors', errors.length === 0 && again.errors.length === 0, [...errors, ...again.errors].join('; '));
      await context.close();
    }

    // The shaded display of the benchmark profile at 0.25 degrees.
    if (MEASURE) await shadedSideBySide(fresh, results, 4);
    else await measureShaded(fresh, results, 3);

    // An idle page at the drawing screen with a drawn profile; when
    // measuring, also right after seven shaded displays of the benchmark.
    const seconds = MEASURE ? 60 : 5;
    results.idle = { seconds, drawn: await idleCpu('', [...PROFILE, 'screen idle'], seconds) };
    console.log(`idle page: ${results.idle.drawn.toFixed(2)} % of one core over ${seconds} s (renderer)`);
    if (MEASURE) {
      const bench = ['key y', 'key a', 'key q'];
      for (let i = 0; i < 7; ++i) bench.push('key t', 'screen bench', 'key b');
      results.idle.afterShading = await idleCpu('#fig=' + encodeURIComponent(benchFigure()), [...bench, 'screen idle'], seconds);
      console.log(`idle page after seven shaded displays: ${results.idle.afterShading.toFixed(2)} % of one core over ${seconds} s`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (MEASURE) writePerformance(results);
}

// ---- the page in a classroom: phones, tablets, a slow link, offline ---------

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const TABLET = { width: 1180, height: 820, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
// A vase drawn by taps.
const VASE = ['tap 300 320', 'tap 260 320', 'tap 240 290', 'tap 220 230', 'tap 230 180', 'tap 260 140',
  'tap 280 110', 'tap 270 80', 'tap 250 60'];
// The operation panel's [W] and [R] buttons; the listing's fifth cell.
const SAVE_BUTTON = 'tap 400 360', LOAD_BUTTON = 'tap 400 376', FIFTH_ENTRY = 'tap 572 8';

function box(page, selector) {
  return page.page.$$eval(selector, (els) => els.map((e) => {
    const r = e.getBoundingClientRect();
    return { w: r.width, h: r.height, top: r.top, bottom: r.bottom, left: r.left, right: r.right, shown: r.width > 0 };
  }));
}

// Every button, field and the picture with a name a screen reader can say.
function unnamedControls(page) {
  return page.page.evaluate(() => [...document.querySelectorAll('button, input, textarea, canvas')].filter((e) => {
    const labelled = e.getAttribute('aria-label') || (e.labels && [...e.labels].some((l) => l.textContent.trim()));
    return !labelled && !(e.tagName === 'BUTTON' && e.textContent.trim());
  }).map((e) => e.id || e.outerHTML.slice(0, 40)));
}

// ---- the key strip on every screen size -----------------------------------

// Sizes a page is used at: phones upright and on their side, in full screen
// and with the height cut by a soft keyboard, a tablet, a desktop; the
// narrowest picture each must show (CSS px).
const SIZES = [
  { name: 'phone 390x844', view: PHONE, minW: 380 },
  { name: 'phone 844x390', view: { ...PHONE, width: 844, height: 390 }, minW: 500 },
  { name: 'phone 844x390 full screen', view: { ...PHONE, width: 844, height: 390 }, minW: 560, full: true },
  { name: 'phone 360x640', view: { ...PHONE, width: 360, height: 640 }, minW: 350 },
  { name: 'phone 640x360', view: { ...PHONE, width: 640, height: 360 }, minW: 380 },
  { name: 'phone 390x844, keyboard up (390x420)', view: { ...PHONE, width: 390, height: 420 }, minW: 300, line: true },
  { name: 'phone 360x640, keyboard up (360x330)', view: { ...PHONE, width: 360, height: 330 }, minW: 260, line: true },
  { name: 'phone 844x390, keyboard up (844x200)', view: { ...PHONE, width: 844, height: 200 }, minW: 180, line: true },
  { name: 'tablet 1180x820', view: TABLET, minW: 760 },
  { name: 'tablet 820x1180', view: { ...TABLET, width: 820, height: 1180 }, minW: 800 },
  { name: 'desktop 1400x900', view: { width: 1400, height: 900 }, minW: 1200 },
];

// The drawing screen's keys: its buttons' and those it has none for.
const DRAWING_TWINS = ['HELP', 'W', 'Z', 'T', 'R', 'A', 'Y', 'ESC', 'G', 'C', 'F', 'X', 'D', 'V', 'B', 'H', '@'];
const DRAWING_EXTRAS = ['I', 'N', 'S', 'E', 'L', 'Q', 'U', 'J', '?'];
const TRIANGLE = ['tap 250 120', 'tap 200 250', 'tap 300 280'];

async function keyStrip(browser, samples) {
  for (const size of SIZES) {
    const context = await browser.createBrowserContext();
    const page = await Page.open(browser, context, '', size.view);
    if (size.full) {
      await page.page.click('#fullscreen');
      await page.page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 }).catch(() => {});
      await new Promise((done) => setTimeout(done, 300));
    }
    if (size.line) {
      // Two vertices and [W]: the name prompt opens the line field.
      await page.run(['tap 250 120', 'tap 200 250']);
      await page.tapElement('#keybar button[data-cap="W"]');
    }
    const [picture] = await box(page, '#screen');
    const inView = picture.top >= 0 && picture.bottom <= size.view.height + 0.5 && picture.right <= size.view.width + 0.5;
    check(`${size.name}: the picture at least ${size.minW} px wide${size.line ? '' : ', all of it in view'}`,
      picture.w >= size.minW && (size.line || inView), JSON.stringify(picture));
    if (size.view.hasTouch) {
      const keys = (await box(page, '#keybar button')).filter((k) => k.shown);
      const small = keys.filter((k) => k.w < 44 || k.h < 44);
      check(`${size.name}: every key of the strip at least 44 x 44 px`, keys.length >= 7 && small.length === 0,
        `${keys.length} keys, ${small.length} smaller`);
    }
    if (size.line) {
      const [field] = await box(page, '#line');
      const [label] = await box(page, '#line-label');
      const labelText = await page.page.$eval('#line-label', (e) => e.textContent);
      check(`${size.name}: the line field and its prompt in view`, field.h >= 44 && field.top >= 0 &&
        field.bottom <= size.view.height && label.top >= 0 && label.bottom <= size.view.height &&
        labelText.includes('データ名'), JSON.stringify({ field, label, labelText }));
    }
    await page.page.screenshot({ path: join(OUTPUT, `strip-${size.name.replace(/[^0-9a-z]+/g, '-')}.png`) });
    check(`${size.name}: no page errors`, page.errors.length === 0, page.errors.join('; '));
    await context.close();
  }

  // A phone: a twin of every button of the drawing screen and a key for
  // each command it has no button for; the quit key apart from all others;
  // a tap 1 mm (6 CSS px) beside any key does nothing.
  {
    const context = await browser.createBrowserContext();
    const page = await Page.open(browser, context, '', PHONE);
    const caps = await page.page.$$eval('#keybar button', (els) => els.map((e) => e.dataset.cap));
    const missing = [...DRAWING_TWINS, ...DRAWING_EXTRAS].filter((c) => !caps.includes(c));
    check('phone: a key for every button and command of the drawing screen', missing.length === 0, missing.join(' '));
    const all = await page.page.$$eval('#keybar button', (els) => els.map((e) => {
      const r = e.getBoundingClientRect();
      return { cap: e.dataset.cap, left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    }));
    const quit = all.find((k) => k.cap === 'ESC');
    const gap = (a, b) => Math.max(a.left - b.right, b.left - a.right, a.top - b.bottom, b.top - a.bottom);
    const nearest = Math.min(...all.filter((k) => k !== quit).map((k) => gap(k, quit)));
    check('phone: the quit key at least 20 px from every other key', nearest >= 20, `${nearest} px`);
    // Every key's name for screen readers holds what it shows.
    const names = await page.page.$$eval('#keybar button', (els) => els.map((e) => ({
      name: e.getAttribute('aria-label') || '', parts: [...e.querySelectorAll('.cap, small')].map((p) => p.textContent) })));
    const unsaid = names.filter((n) => !n.parts.every((p) => n.name.includes(p)));
    check('phone: every key\'s name holds its visible text', unsaid.length === 0, JSON.stringify(unsaid.slice(0, 3)));
    const arrows = await page.page.$$eval('#keybar button .arrow', (els) => els.map((e) => {
      const r = e.getBoundingClientRect();
      return [r.width, r.height];
    }));
    check('phone: the four arrows drawn the same size', arrows.length >= 4 &&
      arrows.every((a) => a[0] === arrows[0][0] && a[1] === arrows[0][1] && a[0] >= 20), JSON.stringify(arrows));

    // Each key of the strip is its key: taps on the drawing screen's and on
    // the pages' keys against the same keys in rokuro-headless.
    const lines = [...TRIANGLE, 'bar I', 'screen i', 'bar B', 'bar N', 'screen n', 'bar →', 'bar M', 'screen n2',
      'bar B', 'bar S', 'screen s', 'bar ↑', 'screen s2', 'bar B', 'bar ?', 'screen keys', 'bar B', 'bar U',
      'screen u', 'bar J', 'screen j', 'bar HELP', 'screen help', 'bar @', 'screen erased'];
    comparePair('phone strip', await page.run(lines), runHeadless(lines, samples).pictures);
    // Two fingers zoom the picture and click nothing.
    const before = await page.canvas();
    const p = page.at(320, 200);
    await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x - 20, y: p.y, id: 1 }, { x: p.x + 20, y: p.y, id: 2 }] });
    await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: p.x - 60, y: p.y, id: 1 }, { x: p.x + 60, y: p.y, id: 2 }] });
    await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.settled(-1, 2000);
    const zoom = await page.page.$eval('#screen', (c) => c.style.transform);
    const after = await page.canvas();
    check('phone: a pinch zooms the picture and clicks nothing', /scale\(3\)/.test(zoom) &&
      Buffer.compare(Buffer.from(before), Buffer.from(after)) === 0, zoom);
    // Last, each key's neighbourhood: 6 px beyond each edge, tapped (a tap
    // there may press that key, or nothing), the keys looked up anew after
    // each (a key may open another screen).
    let ended = false;
    for (let i = 0; i < all.length && !ended; ++i) {
      const keys = await page.page.$$eval('#keybar button', (els) => els.map((e) => {
        const r = e.getBoundingClientRect();
        return { cap: e.dataset.cap, left: r.left, right: r.right, top: r.top, bottom: r.bottom, shown: r.width > 0 };
      }));
      const k = keys[i];
      if (!k || !k.shown || k.cap === 'ESC') continue;
      const cx = (k.left + k.right) / 2, cy = (k.top + k.bottom) / 2;
      for (const [x, y] of [[cx, k.top - 6], [cx, k.bottom + 6], [k.left - 6, cy], [k.right + 6, cy]]) {
        const onKey = await page.page.evaluate((px, py) => {
          const e = document.elementFromPoint(px, py);
          return !!(e && (e.closest('button') || e.id === 'screen'));
        }, x, y);
        if (!onKey) await page.page.touchscreen.tap(x, y);
      }
      await page.settled(-1, 2000);
      ended = await page.page.evaluate(() => Module.rokuroProbe.ended !== null);
    }
    for (const [x, y] of [[(quit.left + quit.right) / 2, quit.top - 6], [quit.left - 6, (quit.top + quit.bottom) / 2]]) {
      await page.page.touchscreen.tap(x, y);
    }
    await page.settled(-1, 2000);
    ended = ended || await page.page.evaluate(() => Module.rokuroProbe.ended !== null);
    check('phone: a tap 1 mm beside any key never ends the program', !ended);
    check('phone strip: no page errors', page.errors.length === 0, page.errors.join('; '));
    await context.close();
  }

  // The kana lock turns romaji typed on a soft keyboard into kana.
  {
    const context = await browser.createBrowserContext();
    const page = await Page.open(browser, context, '', PHONE);
    await page.run(['tap 250 120', 'tap 200 250', 'bar カナ']);
    await page.tapElement('#keybar button[data-cap="W"]');
    await page.run(['tapfield', 'soft kasa', 'soft ppa']);
    const value = await page.page.$eval('#line', (e) => e.value);
    check('phone: romaji typed with the kana lock on becomes kana', value === 'ｶｻｯﾊﾟ', value);
    check('phone kana: no page errors', page.errors.length === 0, page.errors.join('; '));
    await context.close();
  }

  // [E] writes a model: the page says so, and where to find it.
  {
    const context = await browser.createBrowserContext();
    const page = await Page.open(browser, context, '', { width: 1400, height: 900 });
    await page.run([...TRIANGLE.map((t) => t.replace('tap', 'click')), 'key e', 'type cup', 'key Enter']);
    const note = await page.page.waitForFunction(() => {
      const n = document.getElementById('note');
      return !n.hidden && /cup\.stl/i.test(n.textContent) ? n.textContent : null;
    }, { timeout: 5000 }).then((h) => h.jsonValue(), () => null);
    check('[E]: the page says the model was written', note !== null, String(note));
    check('[E] note: no page errors', page.errors.length === 0, page.errors.join('; '));
    await context.close();
  }

  // A desktop: the strip under the picture holds the drawing screen's
  // commands without a button; a click on each is its key.
  {
    const context = await browser.createBrowserContext();
    const page = await Page.open(browser, context, '', { width: 1400, height: 900 });
    const caps = await page.page.$$eval('#keybar button', (els) => els.filter((e) => e.getBoundingClientRect().width > 0)
      .map((e) => e.dataset.cap));
    check('desktop: the strip holds the commands without a button, and HELP', JSON.stringify(caps) ===
      JSON.stringify(['I', 'N', 'S', 'E', 'L', 'Q', 'U', 'J', 'HELP', '?']), caps.join(' '));
    const lines = ['click 250 120', 'click 200 250', 'click 300 280', 'stripclick I', 'screen i', 'key b',
      'stripclick N', 'screen n', 'stripclick →', 'screen n2', 'stripclick B', 'stripclick ?', 'screen keys', 'key b',
      'stripclick U', 'screen u', 'stripclick J', 'screen j', 'stripclick HELP', 'screen help'];
    comparePair('desktop strip', await page.run(lines), runHeadless(lines, samples).pictures);
    // Hidden with the キー button, and still hidden after a reload.
    await page.page.click('#keybar-toggle');
    await page.reload();
    check('desktop: the strip hidden stays hidden', await page.page.$eval('#touch', (e) => e.hidden));
    await page.page.click('#keybar-toggle');
    await page.page.screenshot({ path: join(OUTPUT, 'strip-desktop-page.png') });
    check('desktop strip: no page errors', page.errors.length === 0, page.errors.join('; '));
    await context.close();
  }

  // Before the program runs: a loading indicator, and taps that do nothing
  // (no error); then no layout shift once it shows its first picture.
  {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    const errors = [];
    tab.on('pageerror', (e) => errors.push(e.message));
    await tab.setViewport(PHONE);
    await tab.evaluateOnNewDocument(() => {
      window.shifted = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) if (!e.hadRecentInput) window.shifted += e.value;
      }).observe({ type: 'layout-shift', buffered: true });
    });
    const cdp = await tab.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 100,
      downloadThroughput: 2000000 / 8, uploadThroughput: 2000000 / 8 });
    await tab.goto(`${Page.base}index.html`, { waitUntil: 'domcontentloaded' });
    await tab.waitForFunction(() => /MB/.test(document.getElementById('loading').textContent), { timeout: 30000 });
    const loading = await tab.$eval('#loading', (e) => e.textContent);
    const early = await tab.evaluate(() => !Module.rokuroProbe.framesShown);
    for (const selector of ['#keybar button[data-cap="カナ"]', '#keybar button[data-cap="Enter"]', '#screen']) {
      const b = await tab.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
      await tab.touchscreen.tap(b[0], b[1]);
    }
    await tab.waitForFunction(() => Module.rokuroProbe.framesShown > 0 && Module.rokuroProbe.settled, { timeout: 60000 });
    const gone = await tab.$eval('#loading', (e) => e.hidden);
    check('slow start: the bytes loaded shown until the first picture', early && /(読み込み中…|Loading…) [0-9.]+ MB/.test(loading) && gone,
      loading);
    check('slow start: taps before the program runs throw nothing', errors.length === 0, errors.join('; '));
    await new Promise((done) => setTimeout(done, 500));
    const shifted = await tab.evaluate(() => window.shifted);
    check(`start: no layout shift (${shifted.toFixed(3)})`, shifted < 0.01);
    await context.close();
  }
}

async function classroom(browser, fresh, samples, results) {
  // A phone, touch only: the picture across the screen, the key bar's
  // targets, a vase drawn and saved under a name typed on the soft keyboard,
  // [I] from the key bar, and the file loaded again after a reload.
  {
    const context = await browser.createBrowserContext();
    const page = await Page.open(browser, context, '', PHONE);
    const [picture] = await box(page, '#screen');
    check('phone: the picture at least 370 px wide', picture.w >= 370 && picture.w <= 390, JSON.stringify(picture));
    const keys = await box(page, '#keybar button');
    const small = keys.filter((k) => k.w < 44 || k.h < 44);
    check('phone: the key bar shown, every key at least 44 x 44 px', keys.length >= 16 && small.length === 0,
      `${keys.length} keys, ${small.length} smaller`);
    check('phone: the key bar below the picture', keys.every((k) => k.top >= picture.bottom));
    const header = await box(page, 'header button');
    check('phone: the header buttons at least 44 px high', header.every((b) => b.h >= 44), JSON.stringify(header.map((b) => b.h)));
    check('every control has a name', (await unnamedControls(page)).length === 0, (await unnamedControls(page)).join(', '));

    const drawn = [...VASE, 'screen vase'];
    comparePair('phone', await page.run(drawn), runHeadless(drawn, samples).pictures);
    // Leaving with the vase in no file asks first.
    page.keepOnLeaving = true;
    await page.page.evaluate(() => { window.stayed = true; location.reload(); });
    await new Promise((done) => setTimeout(done, 1000));
    check('unsaved drawing: leaving asks first', page.dialogs[0] === 'beforeunload' &&
      await page.page.evaluate(() => window.stayed === true), page.dialogs.join(', '));
    page.keepOnLeaving = false;

    const save = [SAVE_BUTTON, 'tapfield', 'soft potxy', 'softkey BS', 'nocode BS', 'softkey Enter', 'screen saved'];
    const field = async () => page.page.$eval('#line-row', (e) => !e.classList.contains('idle'));
    const unshot = (lines) => lines.filter((l) => !l.startsWith('screen'));
    const nativeSave = runHeadless([...unshot(drawn), ...save], samples);
    const shots = await page.run([SAVE_BUTTON]);
    const open = await field();
    const focused = await page.run(['tapfield']).then(() => page.page.evaluate(() => document.activeElement.id));
    Object.assign(shots, await page.run(save.slice(2)));
    comparePair('phone save', shots, nativeSave.pictures);
    check('phone: the line field opens with the prompt, takes the tap, closes after it',
      open && focused === 'line' && !await field(), `open ${open}, focus ${focused}`);
    await page.stored();
    const saved = Object.keys(nativeSave.files).find((n) => !samples[n]);
    const pageFiles = await page.files();
    check('phone: the name typed on the soft keyboard, both kinds of BS included', saved && pageFiles[saved] &&
      Buffer.compare(pageFiles[saved], nativeSave.files[saved]) === 0, `native ${saved}, page ${Object.keys(pageFiles)}`);

    const measure = ['bar I', 'screen measurement'];
    comparePair('phone [I] by the key bar', await page.run(measure), runHeadless([...unshot(drawn), ...unshot(save), ...measure], samples).pictures);

    page.dialogs.length = 0;
    await page.reload();
    check('saved drawing: leaving asks nothing', page.dialogs.length === 0, page.dialogs.join(', '));
    const load = [LOAD_BUTTON, FIFTH_ENTRY, 'screen loaded'];
    comparePair('phone load after reload', await page.run(load), runHeadless(load, nativeSave.files).pictures);

    // The files panel below the picture, the names exactly as they are.
    await page.page.evaluate(() => { FS.writeFile('/rokuro/up_BAD.qzt', '1\r\n'); });
    await page.tapElement('#files-toggle');
    const [panel] = await box(page, '#files');
    const [shownPicture] = await box(page, '#screen');
    const names = await page.page.$$eval('#file-list .name', (els) => els.map((e) => ({
      text: e.textContent, clipped: e.scrollHeight > e.clientHeight || e.scrollWidth > e.clientWidth })));
    const name = names.find((n) => n.text === 'up_BAD.qzt');
    check('phone: the files panel below the picture, the picture as large', panel.top >= shownPicture.bottom &&
      shownPicture.w === picture.w,
      JSON.stringify({ panel, shownPicture }));
    check('files panel: names shown exactly, nothing cut', name && !name.clipped, JSON.stringify(names));
    await page.page.screenshot({ path: join(OUTPUT, 'phone-panel-page.png') });
    check('phone: no page errors', page.errors.length === 0, page.errors.join('; '));
    await context.close();
  }

  // A tablet in landscape: the largest picture above the key bar.
  {
    const context = await browser.createBrowserContext();
    const page = await Page.open(browser, context, '', TABLET);
    const [picture] = await box(page, '#screen');
    const [bar] = await box(page, '#touch');
    const room = await page.page.evaluate(() => {
      const stage = document.getElementById('stage');
      return Math.min(stage.clientWidth / 640, (stage.clientHeight - 22 - document.getElementById('touch').offsetHeight) / 400);
    });
    check('tablet: the picture as large as fits above the key bar', picture.bottom <= bar.top &&
      picture.w >= 640 * room * 0.8 && picture.w <= 640 * room + 0.5, JSON.stringify({ picture, room }));
    const lines = [...VASE, 'bar I', 'screen measurement'];
    comparePair('tablet', await page.run(lines), runHeadless(lines, samples).pictures);
    await page.page.screenshot({ path: join(OUTPUT, 'tablet-page.png') });
    check('tablet: no page errors', page.errors.length === 0, page.errors.join('; '));
    await context.close();
  }

  // A first load over a slow school link: what crosses the wire, the time
  // to the first picture; then a reload without any network.
  {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    const cdp = await tab.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 400,
      downloadThroughput: 660000 / 8, uploadThroughput: 660000 / 8 });
    let bytes = 0;
    const missing = [];
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    cdp.on('Network.responseReceived', (e) => { if (e.response.status >= 400) missing.push(e.response.url); });
    const t0 = Date.now();
    await tab.goto(`${Page.base}index.html`);
    await tab.waitForFunction(() => window.Module && Module.rokuroProbe && Module.rokuroProbe.framesShown > 0,
      { timeout: 60000, polling: 20 });
    const firstPicture = (Date.now() - t0) / 1000;
    await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
    await new Promise((done) => setTimeout(done, 500));
    results.firstLoad = { bytes, seconds: firstPicture };
    console.log(`first load: ${(bytes / 1000).toFixed(0)} KB over the wire, first picture after ${firstPicture.toFixed(1)} s ` +
      'at 0.66 Mbit/s and 400 ms');
    check(`first load at most 400 KB over the wire (${(bytes / 1000).toFixed(0)} KB)`, bytes <= 400000);
    check('first load: every file there (favicon, manifest, icons)', missing.length === 0, missing.join(', '));
    await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await tab.setOfflineMode(true);
    const page = Object.assign(new Page(), { page: tab, errors: [], cdp });
    tab.on('pageerror', (e) => page.errors.push(e.message));
    const response = await tab.reload();
    await page.settled(-1, 30000);
    page.box = (await box(page, '#screen'))[0];
    comparePair('offline reload', await page.run(['screen start']), runHeadless(['screen start'], samples).pictures);
    check('offline reload: served by the service worker', response && response.fromServiceWorker());
    await context.close();
  }

  // A new build deployed where the page was kept: the page offers it, a tap
  // takes it, and the old build's copies are dropped; then two copies of the
  // page in two folders of one site.
  {
    const dir = mkdtempSync(join(tmpdir(), 'rokuro-web-deploy-'));
    for (const name of readdirSync(WEB)) {
      if (statSync(join(WEB, name)).isFile() && !/\.(gz|br)$/.test(name)) copyFileSync(join(WEB, name), join(dir, name));
    }
    const server = await startServer(dir, 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    const ready = () => tab.waitForFunction(() => window.Module && Module.rokuroProbe && Module.rokuroProbe.settled &&
      navigator.serviceWorker.controller !== null, { timeout: 30000 });
    await tab.goto(base + 'index.html');
    await ready();
    const before = await tab.evaluate(() => caches.keys());
    writeFileSync(join(dir, 'index.html'), readFileSync(join(dir, 'index.html'), 'utf8').replace('</body>', '<i id="new-build"></i></body>'));
    writeFileSync(join(dir, 'sw.js'), readFileSync(join(dir, 'sw.js'), 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
    // The browser looks for a new worker at a start and fetches it in the
    // background; the page then says a new version is ready, and a tap
    // takes it, keeping the drive's files.
    await tab.evaluate(() => {
      FS.writeFile('/rokuro/OLD.qzt', '2\r\n1,1,1\r\n2,2,0\r\n');
      Module.rokuroProbe.storeNow();
    });
    await tab.waitForFunction(() => Module.rokuroProbe.stored, { timeout: 10000 });
    let offered = false;
    for (let i = 0; i < 4 && !offered; ++i) {
      await tab.reload();
      await ready();
      offered = await tab.waitForSelector('#update', { timeout: 3000 }).then(() => true, () => false);
    }
    if (offered) {
      await Promise.all([tab.waitForNavigation({ timeout: 30000 }), tab.click('#update')]);
      await ready();
    }
    const updated = await tab.evaluate(() => document.getElementById('new-build') !== null);
    const after = await tab.evaluate(() => caches.keys());
    check('a new build: the page offers it and a tap takes it, the old copies dropped', offered && updated &&
      after.length === 1 && after[0] === 'rokuro-next@' + base && before.length === 1 && before[0] !== after[0],
      `offered ${offered}, updated ${updated}, caches ${before} -> ${after}`);
    // The new build at the same path starts offline, with the files it had.
    await tab.setOfflineMode(true);
    const response = await tab.reload();
    await ready();
    const kept = await tab.evaluate(() => FS.analyzePath('/rokuro/OLD.qzt').exists);
    check('a new build: starts offline with its own files', response && response.fromServiceWorker() && kept,
      `from the worker ${response && response.fromServiceWorker()}, OLD.qzt ${kept}`);
    await tab.setOfflineMode(false);
    await context.close();

    // Two copies on one site, /a/ and /b/: each has its own offline files,
    // drive C: and last drawing, and starts offline after the other came.
    for (const copy of ['a', 'b']) {
      mkdirSync(join(dir, copy));
      for (const name of readdirSync(WEB)) {
        if (statSync(join(WEB, name)).isFile() && !/\.(gz|br)$/.test(name)) copyFileSync(join(WEB, name), join(dir, copy, name));
      }
    }
    const copies = await browser.createBrowserContext();
    const tabs = {};
    for (const copy of ['a', 'b']) {
      const t = await copies.newPage();
      await t.goto(`${base}${copy}/index.html`);
      await t.waitForFunction(() => window.Module && Module.rokuroProbe && Module.rokuroProbe.settled &&
        navigator.serviceWorker.controller !== null, { timeout: 30000 });
      await t.evaluate((name, key) => {
        FS.writeFile('/rokuro/' + name + '.qzt', '2\r\n1,1,1\r\n2,2,0\r\n');
        localStorage.setItem(key, name);
        Module.rokuroProbe.storeNow();
      }, copy.toUpperCase(), `rokuro-last@/${copy}/`);
      await t.waitForFunction(() => Module.rokuroProbe.stored, { timeout: 10000 });
      tabs[copy] = t;
    }
    const seen = {};
    for (const copy of ['a', 'b']) {
      const t = tabs[copy];
      await t.bringToFront();  // a hidden tab's program sleeps
      await t.setOfflineMode(true);
      const response = await t.reload();
      await t.waitForFunction(() => window.Module && Module.rokuroProbe && Module.rokuroProbe.settled, { timeout: 30000 });
      seen[copy] = await t.evaluate((key) => ({
        files: FS.readdir('/rokuro').filter((n) => /^[AB]\.qzt$/.test(n)).join(','),
        last: localStorage.getItem(key),
      }), `rokuro-last@/${copy}/`);
      seen[copy].fromWorker = !!(response && response.fromServiceWorker());
    }
    check('two copies: each starts offline with its own files and last drawing',
      seen.a.fromWorker && seen.b.fromWorker && seen.a.files === 'A.qzt' && seen.b.files === 'B.qzt' &&
      seen.a.last === 'A' && seen.b.last === 'B', JSON.stringify(seen));
    await copies.close();

    // A file of the page missing: the page says which, and how to serve it.
    rmSync(join(dir, 'rokuro.font'));
    const bare = await browser.createBrowserContext();
    const lost = await bare.newPage();
    await lost.goto(base + 'index.html');
    const said = await lost.waitForFunction(() => !document.getElementById('failed').hidden, { timeout: 10000 })
      .then(() => lost.$eval('#failed', (e) => e.innerText), () => '');
    check('a missing file: the page names it and says how to serve the page', /rokuro\.font/.test(said) &&
      /serve this folder over HTTP/.test(said), said);
    await bare.close();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }

  // Opened as a file: a message, in Japanese and in one English line.
  {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    await tab.goto('file://' + join(WEB, 'index.html'));
    const failed = await tab.waitForFunction(() => !document.getElementById('failed').hidden, { timeout: 5000 })
      .then(() => tab.$eval('#failed', (e) => e.innerText), () => '');
    check('file:// says how to serve the page', /ファイル/.test(failed) && /serve this folder over HTTP/.test(failed), failed);
    await context.close();
  }

  // A hidden tab draws nothing and goes on where it was when shown again.
  {
    const { context, page } = await fresh();
    await page.run([...PROFILE, 'key z']);
    const frames = () => page.page.evaluate(() => Module.rokuroProbe.framesShown);
    const other = await context.newPage();
    await other.bringToFront();
    await page.page.waitForFunction(() => document.hidden, { timeout: 5000 });
    const hiddenAt = await frames();
    await new Promise((done) => setTimeout(done, 1500));
    const hiddenAfter = await frames();
    await page.page.bringToFront();
    await page.page.waitForFunction((n) => Module.rokuroProbe.framesShown > n + 2, { timeout: 5000 }, hiddenAfter)
      .catch(() => {});
    const shownAfter = await frames();
    check('hidden tab: no frames drawn, drawing again when shown', hiddenAfter === hiddenAt && shownAfter > hiddenAfter,
      `${hiddenAt} -> ${hiddenAfter} hidden, ${shownAfter} shown`);
    await context.close();
  }
}

// ---- docs/performance.md ----------------------------------------------------

function nativeShadedMs() {
  const bench = join(ROOT, 'build', 'rokuro_bench');
  const dir = mkdtempSync(join(tmpdir(), 'rokuro-web-bench-'));
  const out = join(dir, 'bench.json');
  const run = spawnSync(bench, ['--benchmark_filter=shaded_strong/ours_display$', '--benchmark_repetitions=5',
    `--benchmark_out=${out}`, '--benchmark_out_format=json'], { encoding: 'utf8', maxBuffer: 1 << 26 });
  let fastest = null;
  if (run.status === 0) {
    const runs = JSON.parse(readFileSync(out, 'utf8')).benchmarks.filter((b) => b.run_type === 'iteration');
    const ms = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
    fastest = Math.min(...runs.map((b) => b.real_time * ms[b.time_unit]));
  }
  rmSync(dir, { recursive: true, force: true });
  return fastest;
}

function writePerformance(results) {
  const native = results.native;
  const file = join(ROOT, 'docs', 'performance.md');
  let text = '';
  try { text = readFileSync(file, 'utf8'); } catch (e) { text = '# Performance\n'; }
  const ratio = native ? (results.shaded.min / native).toFixed(2) + '×' : 'n/a';
  const section = [
    '<!-- web: written by tools/web.sh measure -->',
    '## In the browser',
    '',
    `Measured by \`tools/web.sh measure\` in Debian's chromium (headless) on the machine of the`,
    'figures above, the page served from localhost:',
    '',
    '| Figure | browser | native | goal |',
    '|---|---|---|---|',
    `| Shaded display, 500-vertex profile at 0.25°, strong contrast (key to finished picture) | ${results.shaded.min.toFixed(1)} ms fastest, ${results.shaded.median.toFixed(1)} ms median | ${native ? native.toFixed(1) + ' ms' : 'not built'} (\`shaded_strong/ours_display\`) | within 1.3× native (${ratio}) and under 150 ms |`,
    `| Idle page at the drawing screen with a drawn profile, renderer process | ${results.idle.drawn.toFixed(2)} % of one core over ${results.idle.seconds} s | | under 2 % |`,
    `| The same right after seven shaded displays of the benchmark profile | ${results.idle.afterShading.toFixed(2)} % of one core over ${results.idle.seconds} s | | |`,
    `| rokuro.wasm + rokuro.js (the larger of the programs with SIMD and without) | ${(results.size / 1e6).toFixed(2)} MB | | under 1 MB (the font, 250 KB, not counted) |`,
    `| First load over an emulated 0.66 Mbit/s, 400 ms link (page, program, font, icons, service worker; brotli) | ${(results.firstLoad.bytes / 1000).toFixed(0)} KB over the wire, first picture after ${results.firstLoad.seconds.toFixed(1)} s | | at most 400 KB, 8 s |`,
    '',
    'The browser figure is the longest stretch the program worked without polling',
    'input after [T], read from the page (the page composes the picture once the',
    'program waits, not during the drawing, where nobody could see it). The',
    'browser and the native benchmark (which draws the same picture on one thread',
    'without a screen, five repetitions) are taken in turns, four rounds of five',
    'displays and one benchmark run, so that both meet the same moments of the',
    'shared machine; the table gives the fastest of each (and the median of the',
    'twenty displays). Before each display the page keeps the processor busy for',
    "0.3 s, as the benchmark's back-to-back repetitions do: on this shared virtual",
    'machine a display that follows a pause ran up to 1.6 times slower, which the',
    'median still shows. The idle figure',
    "is the CPU time of the renderer processes of a browser showing only this page, over the minute, after the",
    "page's first ten seconds, in which the browser compiles the wasm to optimised",
    'code in the background. The program itself then wakes once a second and the',
    'audio context rests between notes; most of what is left is the browser',
    'keeping the page: a static page with a focused text field and a canvas of',
    'the same size took 0.6 % in the same way. Figures taken while the shared',
    'machine is busy come out higher.',
    '<!-- /web -->',
  ].join('\n');
  const pattern = /<!-- web: [\s\S]*?<!-- \/web -->/;
  text = pattern.test(text) ? text.replace(pattern, section) : text.trimEnd() + '\n\n' + section + '\n';
  writeFileSync(file, text);
  console.log(`wrote ${file}`);
}

main().then(() => {
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}, (e) => {
  console.error(e);
  console.log(`browser: ${passed} passed, ${failed + 1} failed`);
  process.exitCode = 1;
});
