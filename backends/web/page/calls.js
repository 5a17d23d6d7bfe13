// The calls the program makes (library.js, Module.rokuro): the picture,
// the pointer's visibility, its waits and notes, the current directory, and
// its end.

const calls = {};
Module.rokuro = calls;

calls.show = function (rgba) {
  if (++probe.framesShown === 1) {
    document.getElementById('loading').hidden = true;
    document.body.classList.add('started');
  }
  image.data.set(rgba);
  context.putImageData(image, 0, 0);
};

calls.pointerVisible = function (visible) {
  canvas.style.cursor = visible ? 'default' : 'none';
};

calls.poll = function () {
  const now = performance.now();
  probe.longestWorkMs = Math.max(probe.longestWorkMs, now - lastPoll);
  lastPoll = now;
};

// A model the program has written ([E]) is said in a note: in the page it
// is no file beside the figures but one to download from the files panel.
// The program writes a file whole and then renames it into place, or
// writes it in place.
let modelsWatched = false;
function noteModel(path) {
  if (/\.stl$/i.test(String(path))) showNote(pageText('modelWritten', String(path).split('/').pop()));
}
function watchModels() {
  if (modelsWatched || typeof FS === 'undefined') return;
  modelsWatched = true;
  const rename = FS.rename, close = FS.close;
  FS.rename = function (from, to) {
    const result = rename.apply(this, arguments);
    noteModel(to);
    return result;
  };
  FS.close = function (stream) {
    const written = stream && (stream.flags & 3) !== 0 ? stream.path : null;
    const result = close.apply(this, arguments);
    if (written) noteModel(written);
    return result;
  };
}

calls.sleep = function (ms, settled, wakeable, wakeUp) {
  watchModels();
  let done = false;
  const finish = function () {
    if (done) return;
    done = true;
    clearTimeout(timer);
    if (waker === finish) waker = null;
    probe.settled = false;
    lastPoll = performance.now();
    wakeUp();
  };
  // In a hidden tab the program sleeps on until the page is shown again.
  const timer = setTimeout(function () { whenVisible(finish); }, ms);
  if (wakeable) {
    waker = finish;
    probe.settled = settled;
    ++probe.idleEpoch;
    if (fsDirty) syncStorage();
  }
};

let hiddenWaits = [];
function whenVisible(f) {
  if (document.hidden) hiddenWaits.push(f);
  else f();
}
document.addEventListener('visibilitychange', function () {
  if (document.hidden) return;
  const due = hiddenWaits;
  hiddenWaits = [];
  for (const f of due) f();
});

// A running AudioContext keeps the browser's audio thread busy even in
// silence, so it is suspended a second after the last note.
let audioIdleTimer = 0;
function suspendAudioSoon(ms) {
  clearTimeout(audioIdleTimer);
  audioIdleTimer = setTimeout(function () {
    if (audio && audio.state === 'running') audio.suspend();
  }, ms);
}

calls.tone = function (frequency, seconds) {
  if (!audio || !audioUnlocked || seconds <= 0) return;
  if (audio.state !== 'running') audio.resume();
  ++probe.tonesPlayed;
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

calls.lineInput = function (reading, number, room, prompt) {
  if (reading) openLine(number, room, prompt);
  else closeLine();
};

calls.directory = function (hostPath) {
  currentDirectory = hostPath;
  refreshPanel();
};

Module.rokuroEnded = function (status) {
  ended = status;
  waker = null;
  closeLine();
  showEndedLastOffer();
  document.getElementById('ended').hidden = false;
  document.getElementById('ended-status').textContent =
      (failure || '') + (status === 0 ? '' : pageText('exitStatus', status));
};
