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
      storage = false;
      showNote('ブラウザの保存領域が使えません。図形はこのページを閉じると消えます。');
    }
    watchFileSystem();
    removeRunDependency('rokuro-storage');
  });
  addRunDependency('rokuro-font');
  loadFonts().catch(function (error) {
    console.error('rokuro: font not loaded: ' + error.message);
    failure = '文字のフォント（unifont）を読み込めませんでした。';
  }).then(function () { removeRunDependency('rokuro-font'); });
}];

Module.onRuntimeInitialized = function () {
  attachInput();
  lastPoll = performance.now();
};

Module.onAbort = function () {
  showNote('プログラムが異常終了しました。ページを再読み込みしてください。');
};
