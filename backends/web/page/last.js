// The last drawing: the program hands it over whenever it changes and the
// page keeps it in the browser's storage (localStorage, outside drive C:),
// so that a closed tab loses nothing. The figure files panel and the panel
// shown when the program has ended offer to start with it; the page then
// starts again with it loaded, as a #fig= link does.

const LAST_KEY = 'rokuro-last' + COPY_SUFFIX;
// Set for the one reload that is to start with the kept drawing.
const START_WITH_LAST_KEY = 'rokuro-start-with-last' + COPY_SUFFIX;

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
try {
  startWithLast = sessionStorage.getItem(START_WITH_LAST_KEY) !== null;
  sessionStorage.removeItem(START_WITH_LAST_KEY);
} catch (e) {
  startWithLast = false;
}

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
};

function startWithLastDrawing(text) {
  if (keptThisRun && ended === null && !window.confirm(pageText('replaceWithLast'))) return;
  try {
    localStorage.setItem(LAST_KEY, text);
    sessionStorage.setItem(START_WITH_LAST_KEY, '1');
  } catch (e) {
    showNote(pageText('noStorage'));
    return;
  }
  location.reload();
}

function offerButton(id, text) {
  const button = document.createElement('button');
  button.id = id;
  button.type = 'button';
  button.textContent = pageText('startWithLast');
  button.addEventListener('click', function () { startWithLastDrawing(text()); });
  return button;
}

function setUpLastOffers() {
  if (lastBefore) {
    const row = document.createElement('p');
    row.append(offerButton('last-offer', function () { return lastBefore; }));
    document.getElementById('file-dir').parentElement.after(row);
  }
  const ended = document.getElementById('restart');
  const offer = offerButton('ended-last', function () { return keptLast(); });
  offer.hidden = true;
  ended.after(offer);
}

// Shown with the ended panel when a drawing is kept.
function showEndedLastOffer() {
  document.getElementById('ended-last').hidden = !keptLast();
}
