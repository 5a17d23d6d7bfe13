// The page's keys, pointer and touch, and the IME's text, handed to the
// program; the first gesture unlocks sound.

// DOM KeyboardEvent.code -> USB HID usage id, the window's scan codes.
const SCAN = {
  Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
  BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52,
  Backquote: 53, Comma: 54, Period: 55, Slash: 56, ScrollLock: 71, Insert: 73, Home: 74,
  PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79, ArrowLeft: 80,
  ArrowDown: 81, ArrowUp: 82, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86,
  NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, NumpadEqual: 103,
  Help: 117, NumpadComma: 133, IntlRo: 135, KanaMode: 136, IntlYen: 137, Lang3: 146,
  Lang4: 147,
};
for (let i = 0; i < 26; ++i) SCAN['Key' + String.fromCharCode(65 + i)] = 4 + i;
for (let i = 1; i <= 9; ++i) SCAN['Digit' + i] = 29 + i;
SCAN.Digit0 = 39;
for (let i = 1; i <= 9; ++i) SCAN['Numpad' + i] = 88 + i;
for (let i = 1; i <= 12; ++i) SCAN['F' + i] = 57 + i;

function wake() {
  if (waker) waker();
}

// Browsers start sound only after a gesture on the page: the first one
// unlocks it for the page's lifetime.
function gesture() {
  if (audioUnlocked) return;
  try {
    if (!audio) audio = new (window.AudioContext || window.webkitAudioContext)();
    audio.resume().then(function () {
      audioUnlocked = true;
      suspendAudioSoon(1000);
    }, function () {});
  } catch (e) {
    audio = null;
  }
}

function withString(s, f) {
  const n = lengthBytesUTF8(s) + 1;
  const p = _malloc(n);
  stringToUTF8(s, p, n);
  f(p);
  _free(p);
}

function modifiers(e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
}

function updateKana() {
  const on = _rokuro_kana_lock() !== 0;
  kanaMarker.classList.toggle('on', on);
  if (kanaKey) kanaKey.setAttribute('aria-pressed', String(on));
}

let composedText = null;  // the IME's last result, not to be typed twice

// A key of the keyboard (its KeyboardEvent.code as a scan code) to the
// program; what the page does with it: 0 nothing, 1 the key is the
// program's, 2 full screen, 3 a screenshot, 4 the key strip shown or hidden.
function keyDown(scan, mods, repeat) {
  if (!programReady()) return 0;
  const action = _rokuro_key_down(scan, mods, repeat ? 1 : 0);
  if (action === 2) toggleFullScreen();
  if (action === 3) saveScreenshot();
  if (action === 4) showKeyBar(touchKeys.hidden);
  updateKana();
  wake();
  return action;
}

// Soft keyboards leave `code` empty; their Enter and Backspace are known by
// `key`.
const SCAN_BY_KEY = { Enter: 40, Backspace: 42, Escape: 41 };

function onKeyDown(e) {
  gesture();
  if (e.isComposing || e.keyCode === 229) return;  // the IME's own keys
  composedText = null;
  const scan = SCAN[e.code] || (!e.code && SCAN_BY_KEY[e.key]) || 0;
  const action = keyDown(scan, modifiers(e), e.repeat);
  if (action) e.preventDefault();
  if (action && scan === SCAN.Backspace) takeBackLine();
}

// Text for the program; while it reads a line no more than the line has
// room for, and the line field shows it.
function typed(text, field) {
  if (!programReady()) return clearField(field);
  if (field === lineField && _rokuro_kana_lock() !== 0) text = romajiToKana(text);
  text = fitLine(text);
  if (text) withString(text, _rokuro_text);
  clearField(field);
  wake();
}

function clearField(field) {
  if (field === lineField) showLine();
  else keys.value = '';
}

function onInput(e) {
  if (e.isComposing) return;
  const text = e.data || '';
  if (composedText !== null && text === composedText) {
    composedText = null;
    clearField(e.target);
    return;
  }
  composedText = null;
  if (e.inputType === 'insertText' || e.inputType === 'insertFromPaste' ||
      e.inputType === 'insertReplacementText') {
    typed(text, e.target);
  } else {
    clearField(e.target);
  }
}

// A soft keyboard's Enter and Backspace, which come with key code 229.
function onBeforeInput(e) {
  if (!programReady()) return;
  if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
    e.preventDefault();
    keyDown(SCAN.Enter, 0, false);
    _rokuro_other_event();
  } else if (e.inputType === 'deleteContentBackward') {
    e.preventDefault();
    keyDown(SCAN.Backspace, 0, false);
    _rokuro_other_event();
    takeBackLine();
  }
}

function onCompositionEnd(e) {
  composedText = e.data || '';
  typed(composedText, e.target);
}

// The key field, or the line field while it is offered.
function focusKeys() {
  const target = lineOpen() ? lineField : keys;
  if (document.activeElement !== target) target.focus({ preventScroll: true });
}

// A page position as a plane dot, and whether it lies on the picture.
function dotAt(clientX, clientY) {
  const r = canvas.getBoundingClientRect();
  const x = Math.floor((clientX - r.left) * W / r.width);
  const y = Math.floor((clientY - r.top) * H / r.height);
  return {
    x: Math.min(Math.max(x, 0), W - 1),
    y: Math.min(Math.max(y, 0), H - 1),
    inside: x >= 0 && x < W && y >= 0 && y < H,
  };
}

// Buttons pressed on the picture; only their releases are reported, at
// the picture's edge when they happen beside it.
const pressed = { 0: false, 2: false };

function onMouseDown(e) {
  gesture();
  focusKeys();
  e.preventDefault();
  if (!programReady()) return;
  if (e.button !== 0 && e.button !== 2) return;
  const d = dotAt(e.clientX, e.clientY);
  if (!d.inside) return;
  pressed[e.button] = true;
  _rokuro_button(d.x, d.y, e.button === 2 ? 1 : 0, 1);
  wake();
}

function onMouseUp(e) {
  if (!programReady()) return;
  if (e.button !== 0 && e.button !== 2) return;
  if (!pressed[e.button]) return;
  pressed[e.button] = false;
  const d = dotAt(e.clientX, e.clientY);
  _rokuro_button(d.x, d.y, e.button === 2 ? 1 : 0, 0);
  wake();
}

function onMouseMove(e) {
  if (!programReady()) return;
  const d = dotAt(e.clientX, e.clientY);
  if (!d.inside && !pressed[0] && !pressed[2]) return;
  _rokuro_motion(d.x, d.y);
  wake();
}

// Touch: a tap is a left click, a long press a right click; a finger that
// moves drags the pointer and clicks where it is lifted.
let touch = null;

function click(d, right) {
  _rokuro_button(d.x, d.y, right ? 1 : 0, 1);
  _rokuro_button(d.x, d.y, right ? 1 : 0, 0);
  wake();
}

// Two fingers zoom the picture (1 to 4 times, about the point between
// them where they went down); a pinch is no click.
let pinch = null, zoom = 1;

function fingersApart(e) {
  const a = e.touches[0], b = e.touches[1];
  return Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY);
}

function setZoom(z, originX, originY) {
  zoom = Math.min(Math.max(z, 1), 4);
  if (originX !== undefined) canvas.style.transformOrigin = originX + 'px ' + originY + 'px';
  canvas.style.transform = zoom === 1 ? '' : 'scale(' + zoom + ')';
}

function startPinch(e) {
  if (touch) {
    clearTimeout(touch.timer);
    touch = null;
  }
  const r = canvas.getBoundingClientRect();
  const mx = (e.touches[0].clientX + e.touches[1].clientX) / 2, my = (e.touches[0].clientY + e.touches[1].clientY) / 2;
  // The origin in the canvas's own (unscaled) pixels.
  const ox = (mx - r.left) / zoom, oy = (my - r.top) / zoom;
  pinch = { apart: fingersApart(e), zoom: zoom };
  setZoom(zoom, zoom === 1 ? ox : undefined, zoom === 1 ? oy : undefined);
}

function onTouchStart(e) {
  e.preventDefault();
  gesture();
  focusKeys();
  if (!programReady()) return;
  if (e.touches.length === 2) return startPinch(e);
  if (touch || pinch) return;
  const t = e.changedTouches[0];
  const d = dotAt(t.clientX, t.clientY);
  if (!d.inside) return;
  touch = { id: t.identifier, x: t.clientX, y: t.clientY, dot: d, moved: false, timer: 0 };
  touch.timer = setTimeout(function () {
    if (!touch || touch.moved) return;
    touch.done = true;
    click(touch.dot, true);
  }, LONG_PRESS_MS);
  _rokuro_motion(d.x, d.y);
}

function findTouch(e) {
  if (!touch) return null;
  for (const t of e.changedTouches) if (t.identifier === touch.id) return t;
  return null;
}

function onTouchMove(e) {
  if (pinch) {
    e.preventDefault();
    if (e.touches.length === 2) setZoom(pinch.zoom * fingersApart(e) / pinch.apart);
    return;
  }
  const t = findTouch(e);
  if (!t) return;
  e.preventDefault();
  touch.dot = dotAt(t.clientX, t.clientY);
  if (Math.hypot(t.clientX - touch.x, t.clientY - touch.y) > 10) touch.moved = true;
  _rokuro_motion(touch.dot.x, touch.dot.y);
  wake();
}

function onTouchEnd(e) {
  if (pinch) {
    e.preventDefault();
    if (e.touches.length === 0) pinch = null;
    return;
  }
  const t = findTouch(e);
  if (!t) return;
  e.preventDefault();
  clearTimeout(touch.timer);
  const done = touch.done, d = touch.dot;
  touch = null;
  if (!done && e.type === 'touchend') click(d, false);
}
