// Drive C: in the browser's storage (IndexedDB), the font, and the
// runtime's start.

// Every change of a file or directory marks the storage for the next
// sync: closing a file opened for writing, renaming, removing, making.
function watchFileSystem() {
  for (const name of ['close', 'rename', 'unlink', 'rmdir', 'mkdir', 'truncate']) {
    const original = FS[name];
    FS[name] = function (stream) {
      if (name !== 'close' || (stream && (stream.flags & 3) !== 0)) {
        fsDirty = true;
        stored = false;
      }
      return original.apply(this, arguments);
    };
  }
}

function syncStorage() {
  if (syncing || !storage) {
    if (!storage) fsDirty = false;
    return;
  }
  syncing = true;
  fsDirty = false;
  FS.syncfs(false, function (error) {
    syncing = false;
    if (error) showNote('ブラウザの保存領域に書き込めませんでした。');
    if (fsDirty) {
      syncStorage();
    } else {
      stored = !error;
      refreshPanel();
    }
  });
}

// The compact font: after "RKF1", for each character its code point (two
// bytes, high first), the size of its bitmap (16 or 32) and the bitmap. The
// program reads it as the unifont hex file it knows.
function fontAsHex(data) {
  const bytes = new Uint8Array(data);
  if (bytes.length < 4 || String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== 'RKF1') {
    throw new Error('not a font file');
  }
  const hex = [];
  for (let i = 0; i < 256; ++i) hex.push((i < 16 ? '0' : '') + i.toString(16).toUpperCase());
  const lines = [];
  let pos = 4;
  while (pos + 3 <= bytes.length) {
    const cp = bytes[pos] << 8 | bytes[pos + 1], size = bytes[pos + 2];
    pos += 3;
    if ((size !== 16 && size !== 32) || pos + size > bytes.length) throw new Error('a broken font file');
    let line = hex[cp >> 8] + hex[cp & 255] + ':';
    for (let k = 0; k < size; ++k) line += hex[bytes[pos + k]];
    lines.push(line);
    pos += size;
  }
  return lines.join('\n') + '\n';
}

// Fetched as soon as the page runs, beside the program's own file.
const fontLoad = location.protocol === 'file:' ? null : fetch(FONT_FILE).then(function (response) {
  if (!response.ok) throw new Error(FONT_FILE + ': ' + response.status);
  return response.arrayBuffer();
}).then(fontAsHex);

Module.preRun = [function () {
  addRunDependency('rokuro-storage');
  FS.mkdir(DRIVE_C);
  FS.mount(IDBFS, {}, DRIVE_C);
  FS.syncfs(true, function (error) {
    if (error) {
      storage = false;
      showNote('ブラウザの保存領域が使えません。図形はこのページを閉じると消えます。');
    }
    watchFileSystem();
    removeRunDependency('rokuro-storage');
  });
  addRunDependency('rokuro-font');
  fontLoad.then(function (text) {
    FS.mkdirTree(FONT_PATH.slice(0, FONT_PATH.lastIndexOf('/')));
    FS.writeFile(FONT_PATH, text);
  }).catch(function (error) {
    console.error('rokuro: font not loaded: ' + error.message);
    failure = '文字のフォント（' + FONT_FILE + '）を読み込めませんでした。';
    failed(failure);
  }).then(function () { removeRunDependency('rokuro-font'); });
}];

Module.onRuntimeInitialized = function () {
  running = true;
  attachInput();
  lastPoll = performance.now();
  registerWorker();
};

Module.onAbort = function () {
  if (!running) failed('ページのファイル（rokuro.wasm）を読み込めませんでした。');
  else showNote('プログラムが異常終了しました。ページを再読み込みしてください。');
};

// The page's failure message (index.html), with what went wrong.
function failed(what) {
  if (typeof rokuroFailed === 'function') rokuroFailed(what);
}

// Opened as a file the page cannot fetch its program: it says so and starts
// nothing.
if (location.protocol === 'file:') {
  Module.instantiateWasm = function () { return {}; };
  Module.preRun = [];
}
