// For touch screens: the key bar, with the keys that have no button on the
// program's screens, and the text field offered while the program reads a
// line (a name, a number), so that a soft keyboard can type it.

// One row for each key of the bar: its label, what it does (shown under a
// letter, and said by screen readers) and the keyboard key it stands for
// (KeyboardEvent.code). A letter's key types that letter in lower case.
const KEY_BAR = [
  ['I', '計測', 'KeyI'],
  ['E', '書出し', 'KeyE'],
  ['N', '近似', 'KeyN'],
  ['S', '断面', 'KeyS'],
  ['L', '回転軸', 'KeyL'],
  ['Q', '式', 'KeyQ'],
  ['U', '戻す', 'KeyU'],
  ['J', 'やり直し', 'KeyJ'],
  ['Y', 'はい', 'KeyY'],
  ['HELP', 'ヘルプ', 'End'],
  ['←', '左', 'ArrowLeft'],
  ['↑', '上', 'ArrowUp'],
  ['↓', '下', 'ArrowDown'],
  ['→', '右', 'ArrowRight'],
  ['BS', '1文字消す', 'Backspace'],
  ['ESC', 'エスケープ', 'Escape'],
  ['Enter', 'エンター', 'Enter'],
  ['カナ', 'カナロック', 'ScrollLock'],
];

// A key of the bar as the keyboard gives it: down, its text, up.
function pressBarKey(code, text) {
  gesture();
  const action = keyDown(SCAN[code], 0, false);
  if (text && !action) typed(text, keys);
  if (action && code === 'Backspace') takeBackLine();
  _rokuro_other_event();
  wake();
}

function buildKeyBar() {
  const bar = document.getElementById('keybar');
  for (const key of KEY_BAR) {
    const label = key[0], name = key[1], code = key[2];
    const letter = label.length === 1 && label >= 'A' && label <= 'Z';
    const text = letter ? label.toLowerCase() : '';
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    if (letter) {
      // A letter's command under it; N is also the answer no, Y yes.
      const caption = document.createElement('small');
      caption.textContent = name;
      button.appendChild(caption);
      button.setAttribute('aria-label', name + ' [' + label + ']' + (label === 'N' ? '、いいえ' : ''));
    } else {
      button.setAttribute('aria-label', name);
    }
    button.dataset.code = code;
    if (code === 'ScrollLock') {
      button.setAttribute('aria-pressed', 'false');
      kanaKey = button;
    }
    // The focus stays where it is (the line field keeps its soft keyboard).
    button.addEventListener('mousedown', function (e) { e.preventDefault(); });
    button.addEventListener('click', function () {
      pressBarKey(code, text);
      focusKeys();
    });
    bar.appendChild(button);
  }
}

function showKeyBar(shown) {
  touchKeys.hidden = !shown;
  const toggle = document.getElementById('keybar-toggle');
  toggle.setAttribute('aria-expanded', String(shown));
  fitCanvas();
}

// ---- the line field --------------------------------------------------------

// While the program reads a line: the room it has (in CP932 bytes: a
// full-width character takes two) and the characters typed so far.
let lineRoom = 0, lineTyped = null;

function lineOpen() { return lineTyped !== null && !touchKeys.hidden; }

function cp932Width(ch) {
  const c = ch.codePointAt(0);
  return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
}

function used() {
  let n = 0;
  for (const ch of lineTyped) n += cp932Width(ch);
  return n;
}

function openLine(number, room) {
  lineTyped = [];
  lineRoom = Math.max(room, 1);
  lineField.setAttribute('inputmode', number ? 'decimal' : 'text');
  lineField.setAttribute('aria-label', number ? '数を入力' : '文字を入力');
  lineRow.classList.remove('idle');
  showLine();
  // A tap on the picture that asked for the line brings the soft keyboard
  // where the browser allows; else the user taps the field.
  if (!touchKeys.hidden) lineField.focus({ preventScroll: true });
}

function closeLine() {
  if (lineTyped === null) return;
  const hadFocus = document.activeElement === lineField;
  lineTyped = null;
  lineField.value = '';
  lineRow.classList.add('idle');
  if (hadFocus) {
    lineField.blur();
    focusKeys();
  }
}

function showLine() {
  const text = lineTyped ? lineTyped.join('') : '';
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
  if (lineTyped && lineTyped.length) lineTyped.pop();
  showLine();
}
