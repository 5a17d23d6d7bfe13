// What every part of the page shares: the picture's size, drive C:'s place,
// the page's elements and its live state, and the probes its tests read.

const W = 640, H = 400;
const DRIVE_C = '/rokuro';
// Each copy of the page on one web site (its folder: /, /a/, /b/) keeps its
// own drive, last drawing and offline files. The copy at the site's root
// keeps the names every earlier build used, so what they stored stays
// readable; any other adds its folder to them.
const COPY_FOLDER = new URL('.', location.href).pathname;
const COPY_SUFFIX = COPY_FOLDER === '/' ? '' : '@' + COPY_FOLDER;
// The compact font (the glyphs CP932 shows) and where the program looks
// for unifont.
const FONT_FILE = 'rokuro.font';
const FONT_PATH = '/usr/share/unifont/unifont_jp.hex';
// The program reads no more of a figure file than this.
const MAX_FILE_BYTES = 1 << 20;
const LONG_PRESS_MS = 500;
// Opened as a file (file://) the page can fetch neither its program nor the
// font, and starts nothing.
const openedAsFile = location.protocol === 'file:';

let canvas, context, image, keys, kanaMarker, audio = null;
// The text field offered while the program reads a line, and the key bar.
let lineField, lineRow, touchKeys;
// The key bar's kana lock button, which shows whether the lock is on.
let kanaKey = null;
// The program's current directory, as the files panel shows it.
let currentDirectory = DRIVE_C;

// The wait in progress that an event ends, if any.
let waker = null;
// The program's exit status once it has ended.
let ended = null;
// The time of the program's last look at its input.
let lastPoll = 0;
// Drive C: in IndexedDB: changes not yet written, a write under way, all
// written, and whether the browser gives the page storage at all.
let fsDirty = false, syncing = false, stored = true, storage = true;
// Drive C: mounted and its changes watched: files may be put there.
let driveReady = false;
// Why the program could not start properly, said when it ends.
let failure = null;
// Whether a gesture has allowed sound.
let audioUnlocked = false;
// Whether the runtime has started the program.
let running = false;
// A device whose main pointer is a finger: the key bar is shown from the start.
const touchDevice = (navigator.maxTouchPoints || 0) > 0 ||
    (window.matchMedia && matchMedia('(any-pointer: coarse)').matches);

// For the page's tests (Module.rokuroProbe), nothing else reads them.
const probe = {
  // Sleeps entered while waiting for input, and whether the canvas then
  // showed the program's latest picture.
  idleEpoch: 0,
  settled: false,
  // The longest stretch the program worked without polling input, in ms
  // (reset by whoever reads it).
  longestWorkMs: 0,
  tonesPlayed: 0,
  // Pictures put on the canvas.
  framesShown: 0,
  get ended() { return ended; },
  get audioUnlocked() { return audioUnlocked; },
  audioState() { return audio ? audio.state : 'none'; },
  // Every change of the files is in IndexedDB.
  get stored() { return stored && !syncing && !fsDirty; },
  // Drive C: mounted and watched, and the program started.
  get driveReady() { return driveReady; },
  get running() { return running; },
  // Files as a drop on the page puts them; the changes made from outside
  // the program stored now.
  drop(files) { upload(files); },
  storeNow() { if (fsDirty) syncStorage(); },
};
Module.rokuroProbe = probe;
