// The figure files panel: the current directory's files to download or
// hand out as a link, uploads, and the page's short notes.

function isFile(path) {
  try {
    return FS.isFile(FS.stat(path).mode);
  } catch (e) {
    return false;
  }
}

function filesHere() {
  let names = [];
  try {
    names = FS.readdir(currentDirectory);
  } catch (e) {
    return [];
  }
  return names.filter(function (n) {
    return n[0] !== '.' && isFile(currentDirectory + '/' + n);
  }).sort();
}

function dosPath() {
  const rest = currentDirectory.slice(DRIVE_C.length).split('/').filter(Boolean);
  return 'C:\\' + rest.join('\\');
}

function linkTo(text) {
  return location.href.split('#')[0] + '#fig=' + encodeURIComponent(text);
}

let shownListing = null;

function refreshPanel() {
  const list = document.getElementById('file-list');
  if (!list || typeof FS === 'undefined' || !FS.readdir) return;
  document.getElementById('file-dir').textContent = dosPath();
  const names = filesHere();
  // Rebuilt only when the listing changed, so that its buttons stay put.
  const listing = currentDirectory + '\n' + names.join('\n');
  if (listing === shownListing) return;
  shownListing = listing;
  list.textContent = '';
  for (const name of names) {
    const path = currentDirectory + '/' + name;
    const row = document.createElement('li');
    const label = document.createElement('span');
    label.className = 'name';
    label.textContent = name;
    const get = document.createElement('button');
    get.textContent = pageText('download');
    get.addEventListener('click', function () {
      download(name, new Blob([FS.readFile(path)], { type: 'application/octet-stream' }));
      focusKeys();
    });
    row.append(label, get);
    // A link opens a figure: only a figure file gets one.
    if (/\.qzt$/i.test(name)) {
      const link = document.createElement('button');
      link.textContent = pageText('copyLink');
      link.addEventListener('click', function () {
        copyText(linkTo(new TextDecoder('latin1').decode(FS.readFile(path))));
      });
      row.append(link);
    }
    if (/\.htm$/i.test(name)) {
      // A worksheet ([W] on the approximation page): the browser's print of
      // it, in a frame that runs nothing of what the file may hold.
      const print = document.createElement('button');
      print.textContent = pageText('print');
      print.addEventListener('click', function () {
        printPage(FS.readFile(path));
        focusKeys();
      });
      row.appendChild(print);
    }
    list.appendChild(row);
  }
  document.getElementById('file-empty').hidden = list.children.length > 0;
}

// Prints an HTML file through a hidden frame: sandboxed without scripts, so
// that a file uploaded under a .HTM name cannot act in the page.
function printPage(bytes) {
  const old = document.getElementById('print-frame');
  if (old) old.remove();
  const frame = document.createElement('iframe');
  frame.id = 'print-frame';
  frame.setAttribute('sandbox', 'allow-same-origin allow-modals');
  frame.style.position = 'fixed';
  frame.style.width = '0';
  frame.style.height = '0';
  frame.style.border = '0';
  frame.addEventListener('load', function () {
    frame.contentWindow.focus();
    frame.contentWindow.print();
  });
  frame.srcdoc = new TextDecoder('utf-8').decode(bytes);
  document.body.appendChild(frame);
}

// The clipboard when the browser lets the page write it; else the link
// stands selected in the panel, to be copied by hand.
function copyText(text) {
  const box = document.getElementById('link-box');
  const byHand = function () {
    box.hidden = false;
    box.value = text;
    box.select();
    showNote(pageText('linkSelected'));
  };
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).then(function () {
      box.hidden = true;
      showNote(pageText('linkCopied'));
    }, byHand);
  } else {
    byHand();
  }
}

// An uploaded file goes into the current directory under its own name,
// without any path; dot-files and names that are no plain name are refused.
function safeName(name) {
  const base = String(name).split(/[\\/]/).pop();
  if (!base || base[0] === '.' || /[\x00-\x1f]/.test(base)) return null;
  return base;
}

function upload(files) {
  const list = Array.from(files || []);
  let pending = list.length;
  for (const file of list) {
    const name = safeName(file.name);
    if (!name) {
      showNote(pageText('badName', file.name));
      if (--pending === 0) focusKeys();
      continue;
    }
    if (file.size > MAX_FILE_BYTES) {
      showNote(pageText('tooLarge', name));
      if (--pending === 0) focusKeys();
      continue;
    }
    if (!driveReady) {
      showNote(pageText('driveNotReady', name));
      if (--pending === 0) focusKeys();
      continue;
    }
    const path = currentDirectory + '/' + name;
    file.arrayBuffer().then(function (data) {
      if (isFile(path) && !window.confirm(pageText('overwrite', name))) return;
      try {
        FS.writeFile(path, new Uint8Array(data));
      } catch (e) {
        showNote(pageText('writeFailed', name));
        return;
      }
      fsDirty = true;
      stored = false;
      syncStorage();
      refreshPanel();
    }).finally(function () {
      if (--pending === 0) focusKeys();
    });
  }
}

let noteTimer = 0;
function showNote(text) {
  const note = document.getElementById('note');
  if (!note) return;
  note.textContent = text;
  note.hidden = false;
  clearTimeout(noteTimer);
  noteTimer = setTimeout(function () { note.hidden = true; }, 4000);
}
