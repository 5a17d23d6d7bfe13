// The canvas's size on the page, full screen, and the picture as a PNG.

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
