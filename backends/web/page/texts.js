// The page's own texts in each language the program speaks, by id: the
// elements that show one carry data-text (their text), data-text-label
// (aria-label) or both. The language is the one chosen with the panel's
// switch (kept in the browser's storage), else the browser's own: Japanese
// for a Japanese browser, English for any other. A value in a text is a
// slot, {1}.

const PAGE_TEXTS = {
  ja: {
    title: 'ミラフォルテンバーグス ― 回転体の学習',
    fullscreen: '全画面',
    screenshot: '画面を保存',
    files: '図形ファイル',
    keys: 'キー',
    kana: 'カナ',
    canvas: '回転体の学習の画面（640×400ドット）',
    line: '入力',
    place: '場所:',
    noFiles: 'ファイルはありません。',
    link: 'リンク',
    upload: 'アップロード',
    uploadFiles: 'アップロードするファイル',
    dropHint: 'ファイルをこのページにドロップしても、今のディレクトリに入ります。読み込みは [R] で。',
    keyInput: 'キー入力',
    ended: 'プログラムは終了しました。',
    restart: 'もう一度始める',
    exitStatus: '（終了コード {1}）',
    storageWriteFailed: 'ブラウザの保存領域に書き込めませんでした。',
    noStorageFigures: 'ブラウザの保存領域が使えません。図形はこのページを閉じると消えます。',
    noStorage: 'ブラウザの保存領域が使えません。',
    fontFailed: '文字のフォント（{1}）を読み込めませんでした。',
    wasmFailed: 'ページのファイル（rokuro.wasm）を読み込めませんでした。',
    crashed: 'プログラムが異常終了しました。ページを再読み込みしてください。',
    typeNumber: '数を入力',
    typeText: '文字を入力',
    orNo: '、いいえ',
    startWithLast: '前回の図形で始める',
    replaceWithLast: '今の図形は消えます。前回の図形で始めますか？',
    download: 'ダウンロード',
    copyLink: 'リンクをコピー',
    linkSelected: 'リンクを選択しました。コピーしてください。',
    linkCopied: 'リンクをコピーしました。',
    badName: 'このファイル名は使えません: {1}',
    tooLarge: 'ファイルが大きすぎます: {1}',
    overwrite: '{1} を上書きしますか？',
    writeFailed: '書き込めませんでした: {1}',
    driveNotReady: 'ドライブC:を準備しています。少し待ってからもう一度入れてください: {1}',
    updateReady: '新しい版があります（押すと切り替えます）',
    print: '印刷',
    otherLanguage: 'English',
    loading: '読み込み中…',
    modelWritten: '{1} を書き出しました。図形ファイルからダウンロードできます。',
  },
  en: {
    title: 'Mirafortenbergs: solids of revolution',
    fullscreen: 'Full screen',
    screenshot: 'Save picture',
    files: 'Figure files',
    keys: 'Keys',
    kana: 'Kana',
    canvas: 'The screen of the solids of revolution (640 × 400 dots)',
    line: 'Input',
    place: 'Folder:',
    noFiles: 'No files.',
    link: 'Link',
    upload: 'Upload',
    uploadFiles: 'Files to upload',
    dropHint: 'Files dropped on this page go into the current directory too. Load them with [R].',
    keyInput: 'Key input',
    ended: 'The program has ended.',
    restart: 'Start again',
    exitStatus: ' (exit status {1})',
    storageWriteFailed: 'Could not write to the browser\'s storage.',
    noStorageFigures: 'The browser\'s storage is not available: figures are lost when this page closes.',
    noStorage: 'The browser\'s storage is not available.',
    fontFailed: 'Could not load the font ({1}).',
    wasmFailed: 'Could not load the page\'s file (rokuro.wasm).',
    crashed: 'The program stopped unexpectedly. Please reload the page.',
    typeNumber: 'Type a number',
    typeText: 'Type text',
    orNo: ', no',
    startWithLast: 'Start with the last drawing',
    replaceWithLast: 'The current figure will be lost. Start with the last drawing?',
    download: 'Download',
    copyLink: 'Copy link',
    linkSelected: 'The link is selected: copy it.',
    linkCopied: 'Link copied.',
    badName: 'This file name cannot be used: {1}',
    tooLarge: 'The file is too large: {1}',
    overwrite: 'Overwrite {1}?',
    writeFailed: 'Could not write: {1}',
    driveNotReady: 'Drive C: is still being prepared. Please try again in a moment: {1}',
    updateReady: 'A new version is ready (tap to switch)',
    print: 'Print',
    otherLanguage: '日本語',
    loading: 'Loading…',
    modelWritten: '{1} written: download it from the figure files.',
  },
};

// The key bar's key names (its table holds the Japanese ones) in English.
const KEY_NAMES_EN = {
  '計測': 'Measure', '書出し': 'Export', '近似': 'Slices', '断面': 'Cut open', '回転軸': 'Axis', '式': 'Formula',
  '戻す': 'Undo', 'やり直し': 'Redo', 'はい': 'Yes', 'ヘルプ': 'Help', '左': 'Left', '上': 'Up', '下': 'Down',
  '右': 'Right', '1文字消す': 'Delete a character', 'エスケープ': 'Escape', 'エンター': 'Enter',
  'カナロック': 'Kana lock',
};

const LANGUAGE_KEY = 'rokuro-language';

function chosenLanguage() {
  let stored = null;
  try {
    stored = localStorage.getItem(LANGUAGE_KEY);
  } catch (e) {
    // no storage: the browser's language
  }
  if (stored === 'ja' || stored === 'en') return stored;
  return /^ja\b/i.test(navigator.language || '') ? 'ja' : 'en';
}

const pageLanguage = chosenLanguage();
// The program speaks it too (main.cpp asks at start).
Module.rokuroLanguage = pageLanguage;

// The text `id` in the page's language, its slots filled.
function pageText(id, ...values) {
  const text = PAGE_TEXTS[pageLanguage][id];
  return text.replace(/\{(\d)\}/g, (slot, n) => String(values[Number(n) - 1]));
}

function keyName(name) {
  return pageLanguage === 'en' ? KEY_NAMES_EN[name] || name : name;
}

// Every element's texts in the page's language; the switch to the other.
function applyPageTexts() {
  document.documentElement.lang = pageLanguage;
  document.title = pageText('title');
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = pageText(element.dataset.text);
  for (const element of document.querySelectorAll('[data-text-label]'))
    element.setAttribute('aria-label', pageText(element.dataset.textLabel));
  const other = document.getElementById('language');
  if (other) {
    other.lang = pageLanguage === 'ja' ? 'en' : 'ja';
    other.addEventListener('click', function () {
      try {
        localStorage.setItem(LANGUAGE_KEY, pageLanguage === 'ja' ? 'en' : 'ja');
      } catch (e) {
        return;  // no storage: nowhere to keep the choice
      }
      location.reload();
    });
  }
}
