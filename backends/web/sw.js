// The page's service worker: keeps the page's files so that it starts
// without a network after its first visit. Each build writes its own
// version below; a new one fetches the new files, takes over, and drops the
// old ones.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'rokuro-' + VERSION;
const FILES = ['./', 'index.html', 'rokuro.js', 'rokuro.wasm', 'rokuro.font',
  'manifest.webmanifest', 'favicon.ico', 'icon-32.png', 'icon-180.png', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.startsWith('rokuro-') && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page's own files from the cache (the page with any #fig= link is the
// same file), everything else from the network.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
