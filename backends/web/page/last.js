// The last drawing: the program hands it over whenever it changes and the
// page keeps it in the browser's storage (localStorage, outside drive C:),
// so that a closed tab loses nothing. The figure files panel and the panel
// shown when the program has ended offer to start with it; the page then
// starts again with it loaded, as a #fig= link does. The ended panel's
// restart brings back the data name and the undo history as well, when the
// program ended with the drawing kept: they are left in this tab's own
// storage for that one reload.

const LAST_KEY = 'rokuro-last' + COPY_SUFFIX;
// Set for the one reload that is to start with the kept drawing.
const START_WITH_LAST_KEY = 'rokuro-start-with-last' + COPY_SUFFIX;
// For that reload from the ended panel: { figure, carried }, what the
// program carries over with the figure it ended with.
const CARRY_KEY = 'rokuro-carry' + COPY_SUFFIX;

function keptLast() {
  try {
    return localStorage.getItem(LAST_KEY);
  } catch (e) {
    return null;
  }
}

// The drawing kept before this page started: what the figure files panel
// offers, even once this run keeps drawings of its own.
const lastBefore = keptLast();
let keptThisRun = false;
let startWithLast = false;
let carriedIn = null;
try {
  startWithLast = sessionStorage.getItem(START_WITH_LAST_KEY) !== null;
  sessionStorage.removeItem(START_WITH_LAST_KEY);
  carriedIn = JSON.parse(sessionStorage.getItem(CARRY_KEY));
  sessionStorage.removeItem(CARRY_KEY);
} catch (e) {
  carriedIn = null;
}
// What the program ended with, when that is the drawing kept.
let carriedOut = null;

Module.rokuroLast = {
  keep(text) {
    try {
      localStorage.setItem(LAST_KEY, text);
    } catch (e) {
      return false;
    }
    keptThisRun = true;
    return true;
  },
  // The drawing to start with when this page was asked to, else null.
  toStart() { return startWithLast ? (keptLast() || '') : null; },
  // What comes back with it: the carried text when it goes with that
  // drawing, else ''.
  carried() {
    const start = this.toStart();
    return start && carriedIn && carriedIn.figure === start && typeof carriedIn.carried === 'string'
      ? carriedIn.carried : '';
  },
  ended(figure, carried) {
    carriedOut = figure && figure === keptLast() ? { figure: figure, carried: carried } : null;
  },
};

// `carry`: also bring back what the program ended with (the ended panel's).
function startWithLastDrawing(text, carry) {
  if (keptThisRun && ended === null && !window.confirm(pageText('replaceWithLast'))) return;
  try {
    localStorage.setItem(LAST_KEY, text);
    sessionStorage.setItem(START_WITH_LAST_KEY, '1');
  } catch (e) {
    showNote(pageText('noStorage'));
    return;
  }
  if (carry && carriedOut && carriedOut.figure === text) {
    // A history too large for the tab's storage stays behind; the drawing
    // comes back all the same.
    try {
      sessionStorage.setItem(CARRY_KEY, JSON.stringify(carriedOut));
    } catch (e) {
      console.warn('rokuro: the undo history is too large to keep; starting with the drawing alone');
    }
  }
  location.reload();
}

function offerButton(id, text, carry) {
  const button = document.createElement('button');
  button.id = id;
  button.type = 'button';
  button.textContent = pageText('startWithLast');
  button.addEventListener('click', function () { startWithLastDrawing(text(), carry); });
  return button;
}

function setUpLastOffers() {
  if (lastBefore) {
    const row = document.createElement('p');
    row.append(offerButton('last-offer', function () { return lastBefore; }));
    document.getElementById('file-dir').parentElement.after(row);
  }
  const ended = document.getElementById('restart');
  const offer = offerButton('ended-last', function () { return keptLast(); }, true);
  offer.hidden = true;
  ended.after(offer);
}

// Shown with the ended panel when a drawing is kept.
function showEndedLastOffer() {
  document.getElementById('ended-last').hidden = !keptLast();
}
