// The canvas's size on the page, full screen, and the picture as a PNG.

// A narrow or portrait page puts the files panel below the picture.
function layOut() {
  document.body.classList.toggle('narrow', window.innerWidth < 900 || window.innerHeight > window.innerWidth);
  fitCanvas();
}

// The largest picture that fits beside the kana marker and the key bar, in
// CSS pixels: a whole number of device pixels per dot where that wastes no
// more than a fifth of the width, else the fractional fit (pixelated either
// way).
function fitCanvas() {
  const stage = document.getElementById('stage');
  const ratio = window.devicePixelRatio || 1;
  const below = touchKeys.hidden ? 0 : touchKeys.offsetHeight;
  // A narrow page scrolls down to the files panel, so the picture may take
  // the whole height below the header.
  const height = document.body.classList.contains('narrow')
    ? window.innerHeight - document.querySelector('header').offsetHeight : stage.clientHeight;
  const availW = stage.clientWidth;
  const availH = height - kanaMarker.parentElement.offsetHeight - below;
  const fit = Math.max(Math.min(availW / W, availH / H), 0.1);
  const whole = Math.floor(fit * ratio) / ratio;
  const scale = whole > 0 && (fit - whole) * W <= availW / 5 ? whole : fit;
  canvas.style.width = Math.floor(W * scale * ratio) / ratio + 'px';
  canvas.style.height = Math.floor(H * scale * ratio) / ratio + 'px';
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
