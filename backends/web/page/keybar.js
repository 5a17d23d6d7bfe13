// The key strip under the picture (beside it on a landscape phone): a
// button for each key of the screen that is up, as the program tells them
// (calls.screenKeys), and for touch screens the keys every screen reads
// (the cursor keys, BS, Enter, the kana lock) and the text field offered
// while the program reads a line, so that a soft keyboard can type it.

// The screen's keys as the program last told them: its name and, for each
// key, its printed name (cap), what it does (label) and whether the screen
// shows a button for it.
let screenKeys = { screen: '', keys: [] };

// The keys of touch screens after the screen's own: label, what it does
// (said by screen readers, after the label) and the keyboard key it stands
// for (KeyboardEvent.code). The arrows are drawn, one shape turned.
const FIXED_KEYS = [
  ['←', '左', 'ArrowLeft'],
  ['↑', '上', 'ArrowUp'],
  ['↓', '下', 'ArrowDown'],
  ['→', '右', 'ArrowRight'],
  ['BS', '1文字消す', 'Backspace'],
  ['Enter', 'エンター', 'Enter'],
  ['カナ', 'カナロック', 'ScrollLock'],
];
const ARROW_TURN = { '↑': 0, '→': 90, '↓': 180, '←': 270 };

// The program runs and has not ended: only then does a key reach it.
function programReady() { return running && ended === null; }

// A key of the bar as the keyboard gives it: down, its text, up.
function pressBarKey(code) {
  if (!programReady()) return;
  gesture();
  const action = keyDown(SCAN[code], 0, false);
  if (action && code === 'Backspace') takeBackLine();
  _rokuro_other_event();
  wake();
}

// A button of the screen's own keys: its key, queued as the window queues
// a click on its strip.
function pressScreenKey(index) {
  if (!programReady()) return;
  gesture();
  _rokuro_screen_key(index);
  _rokuro_other_event();
  wake();
}

// Which of the screen's keys the strip shows: on the drawing screen the
// keys it has no button for, on any other screen all of them; on touch
// screens every key (each button of the screen gets a twin here, its own is
// a text row high). A key listed twice is shown once.
function stripKeys() {
  const seen = new Set(), shown = [];
  screenKeys.keys.forEach(function (k, index) {
    if (!touchDevice && screenKeys.screen === 'drawing' && k.onScreen) return;
    if (seen.has(k.cap)) return;
    seen.add(k.cap);
    shown.push({ cap: k.cap, label: k.label, index: index });
  });
  return shown;
}

function arrowIcon(turn) {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  svg.classList.add('arrow');
  const path = document.createElementNS(ns, 'path');
  path.setAttribute('d', 'M12 3 L20 12 H15 V21 H9 V12 H4 Z');
  path.setAttribute('transform', 'rotate(' + turn + ' 12 12)');
  svg.appendChild(path);
  return svg;
}

// A button: its key in large type and what it does under it; its name for
// screen readers starts with what it shows.
function keyButton(cap, label, press) {
  const button = document.createElement('button');
  button.type = 'button';
  if (cap in ARROW_TURN) {
    button.appendChild(arrowIcon(ARROW_TURN[cap]));
  } else {
    const big = document.createElement('span');
    big.className = 'cap';
    big.textContent = cap;
    button.appendChild(big);
  }
  if (label) {
    const caption = document.createElement('small');
    caption.textContent = label;
    button.appendChild(caption);
  }
  button.setAttribute('aria-label', (cap in ARROW_TURN ? '' : cap + ' ') + label);
  button.dataset.cap = cap;
  // The focus stays where it is (the line field keeps its soft keyboard).
  button.addEventListener('mousedown', function (e) { e.preventDefault(); });
  button.addEventListener('click', function () {
    press();
    focusKeys();
  });
  return button;
}

// The strip for the screen now up.
function buildKeyBar() {
  const own = document.getElementById('screen-keys');
  const quit = document.getElementById('quit-keys');
  own.replaceChildren();
  quit.replaceChildren();
  for (const k of stripKeys()) {
    // The quit key stands apart from every other, never beside BS or Enter.
    const place = k.cap === 'ESC' ? quit : own;
    place.appendChild(keyButton(k.cap, k.label, function () { pressScreenKey(k.index); }));
  }
  quit.hidden = !quit.firstChild;
  fitCanvas();
}

function buildFixedKeys() {
  const fixed = document.getElementById('fixed-keys');
  for (const key of FIXED_KEYS) {
    const label = key[0], name = keyName(key[1]), code = key[2];
    const button = keyButton(label, name, function () { pressBarKey(code); });
    button.dataset.code = code;
    if (code === 'ScrollLock') {
      button.setAttribute('aria-pressed', 'false');
      kanaKey = button;
    }
    fixed.appendChild(button);
  }
  fixed.hidden = !touchDevice;
}

calls.screenKeys = function (keys) {
  screenKeys = keys;
  buildKeyBar();
};

// Shown unless hidden with the header's キー button (or Ctrl+K), kept.
const STRIP_SETTING = 'rokuro-strip';
function stripSettingShown() {
  try {
    return localStorage.getItem(STRIP_SETTING) !== 'off';
  } catch (e) {
    return true;
  }
}

function showKeyBar(shown) {
  touchKeys.hidden = !shown;
  try {
    localStorage.setItem(STRIP_SETTING, shown ? 'on' : 'off');
  } catch (e) {}
  const toggle = document.getElementById('keybar-toggle');
  toggle.setAttribute('aria-expanded', String(shown));
  fitCanvas();
}

// ---- the line field --------------------------------------------------------

// While the program reads a line: the room it has (in CP932 bytes: a
// full-width character takes two) and the characters typed so far.
let lineRoom = 0, lineTyped = null;

function lineOpen() { return lineTyped !== null && touchDevice && !touchKeys.hidden; }

function cp932Width(ch) {
  const c = ch.codePointAt(0);
  return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
}

function used() {
  let n = 0;
  for (const ch of lineTyped) n += cp932Width(ch);
  return n;
}

// `prompt`: the text of the row the reply is typed on, shown as the
// field's label (with a soft keyboard up the picture may be too small to
// read it).
function openLine(number, room, prompt) {
  lineTyped = [];
  romaji = '';
  lineRoom = Math.max(room, 1);
  lineField.setAttribute('inputmode', number ? 'decimal' : 'text');
  const label = document.getElementById('line-label');
  label.textContent = (prompt || '').trim() || pageText('line');
  lineField.setAttribute('aria-label', pageText(number ? 'typeNumber' : 'typeText') + ': ' + label.textContent);
  lineRow.classList.remove('idle');
  showLine();
  fitCanvas();
  // A tap on the picture that asked for the line brings the soft keyboard
  // where the browser allows; else the user taps the field.
  if (lineOpen()) lineField.focus({ preventScroll: true });
}

function closeLine() {
  if (lineTyped === null) return;
  const hadFocus = document.activeElement === lineField;
  lineTyped = null;
  romaji = '';
  lineField.value = '';
  lineRow.classList.add('idle');
  fitCanvas();
  if (hadFocus) {
    lineField.blur();
    focusKeys();
  }
}

function showLine() {
  const text = lineTyped ? lineTyped.join('') + romaji : '';
  if (lineField.value !== text) lineField.value = text;
}

// What of `text` still fits on the line; the rest is dropped.
function fitLine(text) {
  if (lineTyped === null) return text;
  let kept = '', n = used();
  for (const ch of text) {
    if (n + cp932Width(ch) > lineRoom) break;
    n += cp932Width(ch);
    kept += ch;
    lineTyped.push(ch);
  }
  return kept;
}

function takeBackLine() {
  if (romaji) romaji = romaji.slice(0, -1);
  else if (lineTyped && lineTyped.length) lineTyped.pop();
  showLine();
}

// ---- romaji to kana ----------------------------------------------------------

// With the kana lock on, letters typed in the line field become half-width
// katakana as they would on a kana keyboard: romaji, spelled as the
// Hepburn and the Kunrei tables spell them.
const KANA_VOWELS = { a: 'ｱ', i: 'ｲ', u: 'ｳ', e: 'ｴ', o: 'ｵ' };
const KANA_ROWS = {
  k: 'ｶｷｸｹｺ', s: 'ｻｼｽｾｿ', t: 'ﾀﾁﾂﾃﾄ', n: 'ﾅﾆﾇﾈﾉ', h: 'ﾊﾋﾌﾍﾎ', m: 'ﾏﾐﾑﾒﾓ', r: 'ﾗﾘﾙﾚﾛ',
  g: 'ｶﾞｷﾞｸﾞｹﾞｺﾞ', z: 'ｻﾞｼﾞｽﾞｾﾞｿﾞ', d: 'ﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ', b: 'ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ', p: 'ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ',
};
const KANA_SPECIAL = {
  ya: 'ﾔ', yu: 'ﾕ', yo: 'ﾖ', wa: 'ﾜ', wo: 'ｦ', nn: 'ﾝ', "n'": 'ﾝ', shi: 'ｼ', chi: 'ﾁ', tsu: 'ﾂ', fu: 'ﾌ',
  ji: 'ｼﾞ', '-': 'ｰ', xa: 'ｧ', xi: 'ｨ', xu: 'ｩ', xe: 'ｪ', xo: 'ｫ', xtu: 'ｯ', xya: 'ｬ', xyu: 'ｭ', xyo: 'ｮ',
  sha: 'ｼｬ', shu: 'ｼｭ', sho: 'ｼｮ', cha: 'ﾁｬ', chu: 'ﾁｭ', cho: 'ﾁｮ', ja: 'ｼﾞｬ', ju: 'ｼﾞｭ', jo: 'ｼﾞｮ',
};
// The kana of a whole syllable, or null.
function kanaOf(s) {
  if (KANA_SPECIAL[s]) return KANA_SPECIAL[s];
  if (s.length === 1 && KANA_VOWELS[s]) return KANA_VOWELS[s];
  const v = 'aiueo'.indexOf(s[s.length - 1]);
  if (v < 0) return null;
  const row = KANA_ROWS[s[0]];
  if (!row) return null;
  const voiced = row.length === 10;
  const base = voiced ? row.slice(2 * v, 2 * v + 2) : row[v];
  if (s.length === 2) return base;
  // kya, sha ... : the i-column kana and a small ya, yu, yo.
  if (s.length === 3 && s[1] === 'y' && 'auo'.includes(s[2])) {
    const i = voiced ? row.slice(2, 4) : row[1];
    return i + { a: 'ｬ', u: 'ｭ', o: 'ｮ' }[s[2]];
  }
  return null;
}
let romaji = '';  // letters typed that make no kana yet

// The text to type for `text` while the kana lock is on: letters turned
// into kana, what makes no kana yet kept back.
function romajiToKana(text) {
  let out = '';
  for (const ch of text) {
    const c = ch.toLowerCase();
    if (!/[a-z'-]/.test(c)) {
      if (romaji === 'n') out += 'ﾝ';
      out += romaji === 'n' ? '' : romaji;
      romaji = '';
      out += ch;
      continue;
    }
    romaji += c;
    // A doubled consonant is a small tsu; n before a consonant is ﾝ.
    if (romaji.length === 2 && romaji[0] === romaji[1] && romaji[0] !== 'n' && !'aiueo'.includes(romaji[0])) {
      out += 'ｯ';
      romaji = romaji[1];
      continue;
    }
    if (romaji.length === 2 && romaji[0] === 'n' && !'aiueoyn\''.includes(romaji[1])) {
      out += 'ﾝ';
      romaji = romaji[1];
    }
    const kana = kanaOf(romaji);
    if (kana) {
      out += kana;
      romaji = '';
    } else if (romaji.length >= 3 && !KANA_SPECIAL[romaji] && !Object.keys(KANA_SPECIAL).some(function (k) { return k.startsWith(romaji); })) {
      // No syllable starts so: the letters go as they are.
      out += romaji;
      romaji = '';
    }
  }
  return out;
}
