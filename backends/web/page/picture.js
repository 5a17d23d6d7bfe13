// The canvas's size on the page, full screen, the loading indicator, and
// the picture as a PNG.

// A narrow or portrait page puts the files panel below the picture; a
// landscape phone puts the key strip beside it.
function layOut() {
  const w = window.innerWidth, h = window.innerHeight;
  // (A soft keyboard cuts an upright phone's height too: a side strip is for
  // a page clearly wider than high.)
  const side = touchDevice && w >= 1.5 * h && h < 600;
  document.body.classList.toggle('side', side);
  document.body.classList.toggle('narrow', !side && (w < 900 || h > w));
  fitCanvas();
}

// The largest picture that fits beside the kana marker and the key strip,
// in CSS pixels, by whatever factor that takes (the dots stay sharp:
// nearest-neighbour). Beside the picture the strip takes what the picture
// leaves, at least three keys wide.
function fitCanvas() {
  const stage = document.getElementById('stage');
  const side = document.body.classList.contains('side');
  const stripShown = !touchKeys.hidden;
  const full = document.fullscreenElement === stage;
  // A narrow page scrolls down to the files panel, so the picture may take
  // the whole height below the header (in full screen the whole screen).
  const viewH = window.visualViewport ? window.visualViewport.height : window.innerHeight;
  const height = full || side ? stage.clientHeight
    : document.body.classList.contains('narrow') ? viewH - document.querySelector('header').offsetHeight
    : stage.clientHeight;
  let availW = stage.clientWidth, availH = height;
  if (side) {
    const stripW = stripShown ? Math.max(3 * 56 + 8, availW - availH * W / H) : 0;
    touchKeys.style.width = stripShown ? stripW + 'px' : '';
    availW -= stripW;
  } else {
    touchKeys.style.width = '';
    // A narrow page scrolls on to the strip: the picture keeps the width.
    const narrow = document.body.classList.contains('narrow');
    availH -= kanaMarker.parentElement.offsetHeight + (stripShown && !narrow ? touchKeys.offsetHeight : 0);
  }
  const fit = Math.max(Math.min(availW / W, availH / H), 0.1);
  const ratio = window.devicePixelRatio || 1;
  canvas.style.width = Math.floor(W * fit * ratio) / ratio + 'px';
  canvas.style.height = Math.floor(H * fit * ratio) / ratio + 'px';
  // With a soft keyboard up the line field stays in view.
  if (lineOpen() && window.visualViewport) lineRow.scrollIntoView({ block: 'nearest' });
}

// Until the first picture: how much of the program has arrived. The
// program's file is fetched here to count its bytes on the way.
function showLoading(received, total) {
  const mb = function (n) { return (n / 1e6).toFixed(1) + ' MB'; };
  document.getElementById('loading').textContent =
    pageText('loading') + ' ' + mb(received) + (total ? ' / ' + mb(total) : '');
  probe.loadedBytes = received;
  probe.totalBytes = total;
}

if (!openedAsFile && typeof fetch === 'function') {
  Module.instantiateWasm = function (imports, done) {
    // The program index.html chose: with SIMD or plain.
    const file = (typeof rokuroProgram === 'string' ? rokuroProgram : 'rokuro') + '.wasm';
    fetch(file).then(async function (response) {
      if (!response.ok) throw new Error(file + ': ' + response.status);
      // A compressed transfer counts other bytes than arrive: no total then.
      const total = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length')) || 0;
      const chunks = [];
      let received = 0;
      if (response.body && response.body.getReader) {
        const reader = response.body.getReader();
        for (;;) {
          const part = await reader.read();
          if (part.done) break;
          chunks.push(part.value);
          received += part.value.length;
          showLoading(received, total);
        }
      } else {
        chunks.push(new Uint8Array(await response.arrayBuffer()));
      }
      const bytes = new Uint8Array(chunks.reduce(function (n, c) { return n + c.length; }, 0));
      let at = 0;
      for (const c of chunks) {
        bytes.set(c, at);
        at += c.length;
      }
      const result = await WebAssembly.instantiate(bytes, imports);
      done(result.instance, result.module);
    }).catch(function (error) {
      console.error('rokuro: ' + error.message);
      failed(pageText('wasmFailed'));
    });
    return {};
  };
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
