// Drive C: in the browser's storage (IndexedDB), the font, and the
// runtime's start.

// Drive C: lives in IndexedDB, one record a path in emscripten's IDBFS
// layout (so what earlier builds stored stays readable). A tab stores only
// the paths it changed itself, never its whole copy of the drive: two tabs
// open at once must not remove each other's figures. Each store is told to
// the other tabs, which read those paths back; of two writes of one path
// the later wins, whole.
const changed = new Map();  // path -> when it changed here, not yet stored
let takingOthers = false;   // writing another tab's change into ours
const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel('rokuro-drive-c' + COPY_SUFFIX) : null;

function onDriveC(path) {
  return path === DRIVE_C || path.startsWith(DRIVE_C + '/');
}

function noteChange(path) {
  if (takingOthers || typeof path !== 'string') return;
  path = PATH_FS.resolve(path);
  if (!onDriveC(path)) return;
  changed.set(path, Date.now());
  fsDirty = true;
  stored = false;
}

// Every change of a file or directory marks its path: closing a file
// opened for writing, renaming (both names), removing, making, cutting.
function watchFileSystem() {
  for (const name of ['close', 'rename', 'unlink', 'rmdir', 'mkdir', 'truncate']) {
    const original = FS[name];
    FS[name] = function (target, other) {
      if (name === 'close') {
        if (target && (target.flags & 3) !== 0) noteChange(target.path);
      } else {
        noteChange(target);
        if (name === 'rename') noteChange(other);
      }
      return original.apply(this, arguments);
    };
  }
}

function localStat(path) {
  try {
    return FS.stat(path);
  } catch (e) {
    return null;
  }
}

// One changed path into the store: what is here now, unless the store
// holds a later version; gone here, it goes from the store too unless it
// was written there after it went here. A directory brings what it holds.
function storePath(store, path, when, told) {
  const stat = localStat(path);
  const request = store.get(path);
  request.onsuccess = function () {
    const there = request.result;
    const storedAt = there ? there.timestamp.getTime() : -Infinity;
    if (!stat) {
      if (there && storedAt <= when) {
        store.delete(path);
        told.push(path);
      }
      return;
    }
    IDBFS.loadLocalEntry(path, function (error, entry) {
      if (error || entry.timestamp.getTime() < storedAt) return;
      store.put(entry, path);
      told.push(path);
    });
    if (FS.isDir(stat.mode)) {
      for (const name of FS.readdir(path)) {
        if (name !== '.' && name !== '..') storePath(store, path + '/' + name, when, told);
      }
    }
  };
}

function syncStorage() {
  if (!storage) {
    changed.clear();
    fsDirty = false;
    return;
  }
  if (syncing) return;
  const batch = new Map(changed);
  changed.clear();
  fsDirty = false;
  syncing = true;
  let over = false;
  const told = [];
  const end = function (error) {
    if (over) return;
    over = true;
    syncing = false;
    if (error) {
      showNote(pageText('storageWriteFailed'));
    } else if (tabs && told.length) {
      tabs.postMessage(told);
    }
    if (changed.size) {
      fsDirty = true;
      syncStorage();
    } else {
      stored = !error;
      refreshPanel();
    }
  };
  IDBFS.getDB(DRIVE_C, function (error, db) {
    if (error) return end(error);
    let transaction;
    try {
      transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      return end(e);
    }
    const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    batch.forEach(function (when, path) { storePath(store, path, when, told); });
    transaction.oncomplete = function () { end(null); };
    transaction.onerror = transaction.onabort = function () { end(transaction.error || new Error('IndexedDB')); };
  });
}

// Another tab stored these paths: take what it wrote (unless ours is
// later and not stored yet) and drop what it removed.
function takeOthersChanges(paths) {
  if (!storage || !Array.isArray(paths)) return;
  IDBFS.getDB(DRIVE_C, function (error, db) {
    if (error) return;
    const store = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME);
    let left = paths.length;
    const done = function () { if (--left === 0) refreshPanel(); };
    for (const path of paths) {
      if (typeof path !== 'string' || !onDriveC(path) || changed.has(path)) {
        done();
        continue;
      }
      const request = store.get(path);
      request.onsuccess = function () {
        const entry = request.result;
        const stat = localStat(path);
        takingOthers = true;
        try {
          if (entry && (!stat || stat.mtime.getTime() < entry.timestamp.getTime())) {
            FS.mkdirTree(PATH.dirname(path));
            IDBFS.storeLocalEntry(path, entry, function () {});
          } else if (!entry && stat) {
            IDBFS.removeLocalEntry(path, function () {});
          }
        } catch (e) {
          // A path that cannot be taken stays as this tab has it.
        } finally {
          takingOthers = false;
        }
        done();
      };
      request.onerror = done;
    }
  });
}
if (tabs) tabs.onmessage = function (event) { takeOthersChanges(event.data); };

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
const fontLoad = openedAsFile ? null : fetch(FONT_FILE).then(function (response) {
  if (!response.ok) throw new Error(FONT_FILE + ': ' + response.status);
  return response.arrayBuffer();
}).then(fontAsHex);

// Opened as a file the page says so (index.html) and starts nothing.
if (openedAsFile) {
  Module.instantiateWasm = function () { return {}; };
} else {
  Module.preRun = [function () {
    addRunDependency('rokuro-storage');
    // This copy's own database for drive C: (the runtime names it after the
    // mount point).
    const getDB = IDBFS.getDB;
    IDBFS.getDB = function (name, callback) {
      return getDB.call(this, name === DRIVE_C ? DRIVE_C + COPY_SUFFIX : name, callback);
    };
    FS.mkdir(DRIVE_C);
    FS.mount(IDBFS, {}, DRIVE_C);
    // Watched before anything is read in, so that a file dropped while the
    // stored files are still coming in is stored too; what comes in from
    // the store is no change of this tab's.
    watchFileSystem();
    for (const name of ['storeLocalEntry', 'removeLocalEntry']) {
      const original = IDBFS[name];
      IDBFS[name] = function (path, entryOrCallback, callback) {
        // A file changed here since (dropped in while the store was read)
        // is newer than the store's.
        if (changed.has(path)) {
          (typeof entryOrCallback === 'function' ? entryOrCallback : callback)(null);
          return;
        }
        const before = takingOthers;
        takingOthers = true;
        try {
          return original.apply(this, arguments);
        } finally {
          takingOthers = before;
        }
      };
    }
    driveReady = true;
    // Reading the stored files in (the one whole-drive pass, at the start):
    // a file put here meanwhile is not in the store and so is left alone.
    FS.syncfs(true, function (error) {
      if (error) {
        storage = false;
        showNote(pageText('noStorageFigures'));
      }
      removeRunDependency('rokuro-storage');
      if (changed.size) syncStorage();
    });
    addRunDependency('rokuro-font');
    fontLoad.then(function (text) {
      FS.mkdirTree(PATH.dirname(FONT_PATH));
      FS.writeFile(FONT_PATH, text);
    }).catch(function (error) {
      console.error('rokuro: font not loaded: ' + error.message);
      failure = pageText('fontFailed', FONT_FILE);
      failed(failure);
    }).then(function () { removeRunDependency('rokuro-font'); });
  }];
}

Module.onRuntimeInitialized = function () {
  running = true;
  attachInput();
  lastPoll = performance.now();
  registerWorker();
};

Module.onAbort = function () {
  if (!running) failed(pageText('wasmFailed'));
  else showNote(pageText('crashed'));
};

// The page's failure message (index.html), with what went wrong.
function failed(what) {
  if (typeof rokuroFailed === 'function') rokuroFailed(what);
}
