// The page's start: a figure from the link, the events attached, the
// header's buttons, the question before leaving unsaved work, and the
// service worker that keeps the page for offline use.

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
  for (const field of [keys, lineField]) {
    field.addEventListener('keydown', onKeyDown);
    field.addEventListener('keyup', function () { if (programReady()) _rokuro_other_event(); });
    field.addEventListener('beforeinput', onBeforeInput);
    field.addEventListener('input', onInput);
    field.addEventListener('compositionend', onCompositionEnd);
  }
  lineRow.addEventListener('submit', function (e) { e.preventDefault(); });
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
      typed(e.key, keys);
    }
    focusKeys();
  }, true);
  // Leaving or reloading asks first while the drawing is in no file.
  window.addEventListener('beforeunload', function (e) {
    if (!running || ended !== null || _rokuro_drawing_kept()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  refreshPanel();
  focusKeys();
}

// The page's files kept by the browser for offline use (sw.js), asked for
// once the program runs, so that the worker's copies come from the
// browser's cache rather than over the network again. A new build's worker
// takes over at once; a page still loading when that happens starts again,
// so that it does not mix two builds' files.
const workers = 'serviceWorker' in navigator && !openedAsFile ? navigator.serviceWorker : null;
if (workers) {
  const hadWorker = !!workers.controller;
  workers.addEventListener('controllerchange', function () {
    if (hadWorker && !running) location.reload();
  });
}

function registerWorker() {
  if (!workers) return;
  workers.register('sw.js').then(function (registration) {
    // A new version installed while an old one runs this page waits; the
    // page says so and takes it on a tap.
    const offer = function () {
      if (registration.waiting && workers.controller) offerUpdate(registration);
    };
    offer();
    registration.addEventListener('updatefound', function () {
      const installing = registration.installing;
      if (installing) installing.addEventListener('statechange', function () {
        if (installing.state === 'installed') offer();
      });
    });
  }).catch(function (error) {
    console.warn('rokuro: no offline copy: ' + error.message);
  });
}

// "A new version is ready": on a tap, once every figure is in the browser's
// storage, the new version takes over and the page starts again with the
// drawing of this run (kept as the last drawing), so nothing is lost.
function offerUpdate(registration) {
  if (document.getElementById('update')) return;
  const button = document.createElement('button');
  button.id = 'update';
  button.type = 'button';
  button.textContent = pageText('updateReady');
  button.addEventListener('click', function () {
    button.disabled = true;
    const takeOver = function () {
      if (!probe.stored) {
        if (fsDirty && !syncing) syncStorage();
        setTimeout(takeOver, 50);
        return;
      }
      workers.addEventListener('controllerchange', function () {
        if (keptThisRun) {
          try {
            sessionStorage.setItem(START_WITH_LAST_KEY, '1');
          } catch (e) {
            // Started empty: the drawing stays offered as the last one.
          }
        }
        location.reload();
      });
      if (registration.waiting) registration.waiting.postMessage('take-over');
      else location.reload();
    };
    takeOver();
  });
  document.body.append(button);
}

function setUpPage() {
  applyPageTexts();
  canvas = document.getElementById('screen');
  context = canvas.getContext('2d', { alpha: false });
  image = context.createImageData(W, H);
  keys = document.getElementById('keys');
  kanaMarker = document.getElementById('kana');
  lineField = document.getElementById('line');
  lineRow = document.getElementById('line-row');
  touchKeys = document.getElementById('touch');
  Module.rokuroStartFigure = startFigure();
  document.body.classList.toggle('touch', touchDevice);
  buildFixedKeys();
  buildKeyBar();
  window.addEventListener('resize', layOut);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', fitCanvas);
  showKeyBar(stripSettingShown());
  layOut();
  document.getElementById('keybar-toggle').addEventListener('click', function () {
    showKeyBar(touchKeys.hidden);
    focusKeys();
  });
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
    this.setAttribute('aria-expanded', String(!panel.hidden));
    fitCanvas();
    if (!panel.hidden && document.body.classList.contains('narrow')) panel.scrollIntoView({ block: 'nearest' });
    refreshPanel();
    focusKeys();
  });
  const picker = document.getElementById('upload');
  document.getElementById('upload-button').addEventListener('click', function () { picker.click(); });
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
  setUpLastOffers();
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', setUpPage);
} else {
  setUpPage();
}
