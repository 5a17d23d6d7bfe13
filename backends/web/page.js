// The page around the program: the canvas and its scaling, keys, IME text,
// mouse and touch, notes, full screen and screenshots, drive C: in the
// browser's storage (IndexedDB), and the figure files panel. Built into
// rokuro.js ahead of the program (--pre-js), so it shares its scope with
// the runtime (FS, IDBFS, the exported _rokuro_* functions).
'use strict';

var Module = typeof Module != 'undefined' ? Module : {};

(function () {
  const W = 640, H = 400;
  const DRIVE_C = '/rokuro';
  const FONT_DIR = '/usr/share/unifont';
  const FONT_FILES = ['unifont_jp.hex', 'unifont.hex'];
  // The program reads no more of a figure file than this.
  const MAX_FILE_BYTES = 1 << 20;
  const LONG_PRESS_MS = 500;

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

  const R = {
    // For the page's tests: sleeps entered while waiting for input, and
    // whether the canvas then showed the program's latest picture.
    idleEpoch: 0,
    settled: false,
    // The longest stretch the program worked without polling input, in ms
    // (reset by whoever reads it).
    longestWorkMs: 0,
    lastPoll: 0,
    waker: null,
    ended: null,
    fsDirty: false,
    syncing: false,
    stored: true,
    storage: true,
    failure: null,
    audioUnlocked: false,
    tonesPlayed: 0,
  };
  Module.rokuro = R;

  let canvas, context, image, keys, kanaMarker, audio = null;

  // ---- the program's calls (library.js) -----------------------------------

  R.show = function (rgba) {
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
  };

  R.pointerVisible = function (visible) {
    canvas.style.cursor = visible ? 'default' : 'none';
  };

  R.poll = function () {
    const now = performance.now();
    R.longestWorkMs = Math.max(R.longestWorkMs, now - R.lastPoll);
    R.lastPoll = now;
  };

  R.sleep = function (ms, settled, wakeable, wakeUp) {
    let done = false;
    const finish = function () {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (R.waker === finish) R.waker = null;
      R.settled = false;
      R.lastPoll = performance.now();
      wakeUp();
    };
    const timer = setTimeout(finish, ms);
    if (wakeable) {
      R.waker = finish;
      R.settled = settled;
      ++R.idleEpoch;
      if (R.fsDirty) syncStorage();
    }
  };

  // A running AudioContext keeps the browser's audio thread busy even in
  // silence, so it is suspended a second after the last note.
  let audioIdleTimer = 0;
  function suspendAudioSoon(ms) {
    clearTimeout(audioIdleTimer);
    audioIdleTimer = setTimeout(function () {
      if (audio && audio.state === 'running') audio.suspend();
    }, ms);
  }

  R.tone = function (frequency, seconds) {
    if (!audio || !R.audioUnlocked || seconds <= 0) return;
    if (audio.state !== 'running') audio.resume();
    ++R.tonesPlayed;
    suspendAudioSoon(seconds * 1000 + 1000);
    const t = audio.currentTime;
    const oscillator = audio.createOscillator();
    // A soft square: its first odd harmonics only, as in the window.
    const real = new Float32Array(8), imag = new Float32Array(8);
    for (let k = 1; k < 8; k += 2) imag[k] = 1 / k;
    oscillator.setPeriodicWave(audio.createPeriodicWave(real, imag));
    oscillator.frequency.value = frequency;
    const gain = audio.createGain();
    const ramp = Math.min(0.005, seconds / 4);
    gain.gain.setValueAtTime(0, t);
    gain.gain.linearRampToValueAtTime(0.2, t + ramp);
    gain.gain.setValueAtTime(0.2, t + seconds - ramp);
    gain.gain.linearRampToValueAtTime(0, t + seconds);
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(t);
    oscillator.stop(t + seconds);
  };

  let currentDirectory = DRIVE_C;
  R.directory = function (hostPath) {
    currentDirectory = hostPath;
    refreshPanel();
  };
  R.currentDirectory = function () { return currentDirectory; };
  // For the page's tests.
  R.audioState = function () { return audio ? audio.state : 'none'; };

  Module.rokuroEnded = function (status) {
    R.ended = status;
    R.waker = null;
    document.getElementById('ended').hidden = false;
    document.getElementById('ended-status').textContent =
        (R.failure || '') + (status === 0 ? '' : '（終了コード ' + status + '）');
  };

  // ---- input ---------------------------------------------------------------

  function wake() {
    if (R.waker) R.waker();
  }

  // Browsers start sound only after a gesture on the page: the first one
  // unlocks it for the page's lifetime.
  function gesture() {
    if (R.audioUnlocked) return;
    try {
      if (!audio) audio = new (window.AudioContext || window.webkitAudioContext)();
      audio.resume().then(function () {
        R.audioUnlocked = true;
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
    kanaMarker.classList.toggle('on', _rokuro_kana_lock() !== 0);
  }

  let composedText = null;  // the IME's last result, not to be typed twice

  function onKeyDown(e) {
    gesture();
    if (e.isComposing || e.keyCode === 229) return;  // the IME's own keys
    composedText = null;
    const action = _rokuro_key_down(SCAN[e.code] || 0, modifiers(e), e.repeat ? 1 : 0);
    if (action) e.preventDefault();
    if (action === 2) toggleFullScreen();
    if (action === 3) saveScreenshot();
    updateKana();
    wake();
  }

  function typed(text) {
    if (text) withString(text, _rokuro_text);
    keys.value = '';
    wake();
  }

  function onInput(e) {
    if (e.isComposing) return;
    const text = e.data || '';
    if (composedText !== null && text === composedText) {
      composedText = null;
      keys.value = '';
      return;
    }
    composedText = null;
    if (e.inputType === 'insertText' || e.inputType === 'insertFromPaste' ||
        e.inputType === 'insertReplacementText') {
      typed(text);
    } else {
      keys.value = '';
    }
  }

  function onCompositionEnd(e) {
    composedText = e.data || '';
    typed(composedText);
  }

  function focusKeys() {
    if (document.activeElement !== keys) keys.focus({ preventScroll: true });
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
    if (e.button !== 0 && e.button !== 2) return;
    const d = dotAt(e.clientX, e.clientY);
    if (!d.inside) return;
    pressed[e.button] = true;
    _rokuro_button(d.x, d.y, e.button === 2 ? 1 : 0, 1);
    wake();
  }

  function onMouseUp(e) {
    if (e.button !== 0 && e.button !== 2) return;
    if (!pressed[e.button]) return;
    pressed[e.button] = false;
    const d = dotAt(e.clientX, e.clientY);
    _rokuro_button(d.x, d.y, e.button === 2 ? 1 : 0, 0);
    wake();
  }

  function onMouseMove(e) {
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

  function onTouchStart(e) {
    e.preventDefault();
    gesture();
    focusKeys();
    if (touch) return;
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
    const t = findTouch(e);
    if (!t) return;
    e.preventDefault();
    touch.dot = dotAt(t.clientX, t.clientY);
    if (Math.hypot(t.clientX - touch.x, t.clientY - touch.y) > 10) touch.moved = true;
    _rokuro_motion(touch.dot.x, touch.dot.y);
    wake();
  }

  function onTouchEnd(e) {
    const t = findTouch(e);
    if (!t) return;
    e.preventDefault();
    clearTimeout(touch.timer);
    const done = touch.done, d = touch.dot;
    touch = null;
    if (!done && e.type === 'touchend') click(d, false);
  }

  // ---- the picture ---------------------------------------------------------

  // The largest whole scale that fits, in device pixels; a page smaller than
  // the picture gets it shrunk to fit.
  function fitCanvas() {
    const stage = document.getElementById('stage');
    const ratio = window.devicePixelRatio || 1;
    const availW = stage.clientWidth * ratio;
    const availH = (stage.clientHeight - kanaMarker.parentElement.offsetHeight) * ratio;
    let scale = Math.floor(Math.min(availW / W, availH / H));
    if (scale < 1) scale = Math.max(Math.min(availW / W, availH / H), 0.1);
    canvas.style.width = (W * scale / ratio) + 'px';
    canvas.style.height = (H * scale / ratio) + 'px';
  }

  function toggleFullScreen() {
    const stage = document.getElementById('stage');
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  }

  function stamp() {
    const d = new Date(), two = function (n) { return String(n).padStart(2, '0'); };
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
        two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
  }

  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }

  function saveScreenshot() {
    canvas.toBlob(function (blob) {
      if (blob) download('rokuro-' + stamp() + '.png', blob);
    }, 'image/png');
  }

  // ---- drive C: ------------------------------------------------------------

  // Every change of a file or directory marks the storage for the next
  // sync: closing a file opened for writing, renaming, removing, making.
  function watchFileSystem() {
    for (const name of ['close', 'rename', 'unlink', 'rmdir', 'mkdir', 'truncate']) {
      const original = FS[name];
      FS[name] = function (stream) {
        if (name !== 'close' || (stream && (stream.flags & 3) !== 0)) {
          R.fsDirty = true;
          R.stored = false;
        }
        return original.apply(this, arguments);
      };
    }
  }

  function syncStorage() {
    if (R.syncing || !R.storage) {
      if (!R.storage) R.fsDirty = false;
      return;
    }
    R.syncing = true;
    R.fsDirty = false;
    FS.syncfs(false, function (error) {
      R.syncing = false;
      if (error) showNote('ブラウザの保存領域に書き込めませんでした。');
      if (R.fsDirty) {
        syncStorage();
      } else {
        R.stored = !error;
        refreshPanel();
      }
    });
  }

  function loadFonts() {
    FS.mkdirTree(FONT_DIR);
    return Promise.all(FONT_FILES.map(function (name) {
      return fetch(name + '.gz').then(function (response) {
        if (!response.ok) throw new Error(name + ': ' + response.status);
        const plain = response.body.pipeThrough(new DecompressionStream('gzip'));
        return new Response(plain).arrayBuffer();
      }).then(function (data) {
        FS.writeFile(FONT_DIR + '/' + name, new Uint8Array(data));
      });
    }));
  }

  Module.preRun = [function () {
    addRunDependency('rokuro-storage');
    FS.mkdir(DRIVE_C);
    FS.mount(IDBFS, {}, DRIVE_C);
    FS.syncfs(true, function (error) {
      if (error) {
        R.storage = false;
        showNote('ブラウザの保存領域が使えません。図形はこのページを閉じると消えます。');
      }
      watchFileSystem();
      removeRunDependency('rokuro-storage');
    });
    addRunDependency('rokuro-font');
    loadFonts().catch(function (error) {
      console.error('rokuro: font not loaded: ' + error.message);
      R.failure = '文字のフォント（unifont）を読み込めませんでした。';
    }).then(function () { removeRunDependency('rokuro-font'); });
  }];

  Module.onRuntimeInitialized = function () {
    attachInput();
    R.lastPoll = performance.now();
  };

  Module.onAbort = function () {
    showNote('プログラムが異常終了しました。ページを再読み込みしてください。');
  };

  // ---- the figure files panel ---------------------------------------------

  function isFile(path) {
    try {
      return FS.isFile(FS.stat(path).mode);
    } catch (e) {
      return false;
    }
  }

  function filesHere() {
    let names = [];
    try {
      names = FS.readdir(currentDirectory);
    } catch (e) {
      return [];
    }
    return names.filter(function (n) {
      return n[0] !== '.' && isFile(currentDirectory + '/' + n);
    }).sort();
  }

  function dosPath() {
    const rest = currentDirectory.slice(DRIVE_C.length).split('/').filter(Boolean);
    return 'C:\\' + rest.join('\\');
  }

  function linkTo(text) {
    return location.href.split('#')[0] + '#fig=' + encodeURIComponent(text);
  }

  let shownListing = null;

  function refreshPanel() {
    const list = document.getElementById('file-list');
    if (!list || typeof FS === 'undefined' || !FS.readdir) return;
    document.getElementById('file-dir').textContent = dosPath();
    const names = filesHere();
    // Rebuilt only when the listing changed, so that its buttons stay put.
    const listing = currentDirectory + '\n' + names.join('\n');
    if (listing === shownListing) return;
    shownListing = listing;
    list.textContent = '';
    for (const name of names) {
      const path = currentDirectory + '/' + name;
      const row = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      const get = document.createElement('button');
      get.textContent = 'ダウンロード';
      get.addEventListener('click', function () {
        download(name, new Blob([FS.readFile(path)], { type: 'application/octet-stream' }));
        focusKeys();
      });
      const link = document.createElement('button');
      link.textContent = 'リンクをコピー';
      link.addEventListener('click', function () {
        copyText(linkTo(new TextDecoder('latin1').decode(FS.readFile(path))));
      });
      row.append(label, get, link);
      list.appendChild(row);
    }
    document.getElementById('file-empty').hidden = list.children.length > 0;
  }

  // The clipboard when the browser lets the page write it; else the link
  // stands selected in the panel, to be copied by hand.
  function copyText(text) {
    const box = document.getElementById('link-box');
    const byHand = function () {
      box.hidden = false;
      box.value = text;
      box.select();
      showNote('リンクを選択しました。コピーしてください。');
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(function () {
        box.hidden = true;
        showNote('リンクをコピーしました。');
      }, byHand);
    } else {
      byHand();
    }
  }

  // An uploaded file goes into the current directory under its own name,
  // without any path; dot-files and names that are no plain name are refused.
  function safeName(name) {
    const base = String(name).split(/[\\/]/).pop();
    if (!base || base[0] === '.' || /[\x00-\x1f]/.test(base)) return null;
    return base;
  }

  function upload(files) {
    const list = Array.from(files || []);
    let pending = list.length;
    for (const file of list) {
      const name = safeName(file.name);
      if (!name) {
        showNote('このファイル名は使えません: ' + file.name);
        if (--pending === 0) focusKeys();
        continue;
      }
      if (file.size > MAX_FILE_BYTES) {
        showNote('ファイルが大きすぎます: ' + name);
        if (--pending === 0) focusKeys();
        continue;
      }
      const path = currentDirectory + '/' + name;
      file.arrayBuffer().then(function (data) {
        if (isFile(path) && !window.confirm(name + ' を上書きしますか？')) return;
        try {
          FS.writeFile(path, new Uint8Array(data));
        } catch (e) {
          showNote('書き込めませんでした: ' + name);
          return;
        }
        R.fsDirty = true;
        R.stored = false;
        syncStorage();
        refreshPanel();
      }).finally(function () {
        if (--pending === 0) focusKeys();
      });
    }
  }

  let noteTimer = 0;
  function showNote(text) {
    const note = document.getElementById('note');
    if (!note) return;
    note.textContent = text;
    note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { note.hidden = true; }, 4000);
  }

  // ---- wiring --------------------------------------------------------------

  // A link #fig=<the file's text> opens with that figure loaded.
  function startFigure() {
    const match = /^#fig=(.*)$/s.exec(location.hash);
    if (!match) return '';
    let text;
    try {
      text = decodeURIComponent(match[1]);
    } catch (e) {
      text = match[1];  // the program refuses it with its own message
    }
    // No more than the program reads of a file, cut after whole items as
    // its reader cuts a longer file.
    if (text.length <= MAX_FILE_BYTES) return text;
    const cut = text.slice(0, MAX_FILE_BYTES);
    return ',\r\n'.includes(text[MAX_FILE_BYTES]) ? cut : cut.slice(0, Math.max(cut.search(/[,\r\n][^,\r\n]*$/), -1) + 1);
  }

  function attachInput() {
    keys.addEventListener('keydown', onKeyDown);
    keys.addEventListener('keyup', function () { _rokuro_other_event(); });
    keys.addEventListener('input', onInput);
    keys.addEventListener('compositionend', onCompositionEnd);
    canvas.addEventListener('mousedown', onMouseDown);
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    window.addEventListener('mouseup', onMouseUp);
    window.addEventListener('mousemove', onMouseMove);
    canvas.addEventListener('touchstart', onTouchStart, { passive: false });
    canvas.addEventListener('touchmove', onTouchMove, { passive: false });
    canvas.addEventListener('touchend', onTouchEnd, { passive: false });
    canvas.addEventListener('touchcancel', onTouchEnd, { passive: false });
    // Keys typed while something else of the page has the focus (after a
    // click beside the picture) go to the program as well, unless that is a
    // control of the page's own; the key field takes the focus back.
    document.addEventListener('keydown', function (e) {
      if (e.target === keys) return;
      const tag = e.target && e.target.tagName;
      if (tag === 'BUTTON' || tag === 'INPUT' || tag === 'A' || tag === 'TEXTAREA') return;
      onKeyDown(e);
      if (!e.defaultPrevented && !e.isComposing && e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        typed(e.key);
      }
      focusKeys();
    }, true);
    refreshPanel();
    focusKeys();
  }

  function setUpPage() {
    canvas = document.getElementById('screen');
    context = canvas.getContext('2d', { alpha: false });
    image = context.createImageData(W, H);
    keys = document.getElementById('keys');
    kanaMarker = document.getElementById('kana');
    Module.rokuroStartFigure = startFigure();
    window.addEventListener('resize', fitCanvas);
    document.addEventListener('fullscreenchange', fitCanvas);
    fitCanvas();
    document.getElementById('fullscreen').addEventListener('click', function () {
      toggleFullScreen();
      focusKeys();
    });
    document.getElementById('screenshot').addEventListener('click', function () {
      saveScreenshot();
      focusKeys();
    });
    document.getElementById('files-toggle').addEventListener('click', function () {
      const panel = document.getElementById('files');
      panel.hidden = !panel.hidden;
      fitCanvas();
      refreshPanel();
      focusKeys();
    });
    const picker = document.getElementById('upload');
    picker.addEventListener('change', function () {
      upload(picker.files);
      picker.value = '';
    });
    for (const type of ['dragenter', 'dragover']) {
      document.addEventListener(type, function (e) {
        e.preventDefault();
        document.body.classList.add('dropping');
      });
    }
    document.addEventListener('dragleave', function () { document.body.classList.remove('dropping'); });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      document.body.classList.remove('dropping');
      if (e.dataTransfer) upload(e.dataTransfer.files);
    });
    document.getElementById('restart').addEventListener('click', function () {
      location.reload();
    });
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUpPage);
  } else {
    setUpPage();
  }
})();
