// The page offline: after one visit every file of the site is kept in a cache of this
// build's version and served from there, so a reload without the network shows the page
// and runs the tools. The build writes kVersion (a hash of every file of the site) and
// kFiles (the site's files, this one aside) into this file; a new build is therefore a
// new worker, which fills a cache of its own and, once active, drops the older ones.
// A new worker waits while a page of the older build is open (so that page never gets
// files of two builds) until the page asks it to take over ("take-over", offline.js).
'use strict';

const kVersion = '@VERSION@';
const kFiles = @FILES@;
const kCache = 'tevo-udtools-' + kVersion;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Past any HTTP cache: the cache holds this build's bytes, not an older build's.
    await cache.addAll(kFiles.map((file) => new Request(file, {cache: 'reload'})));
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('tevo-udtools-') && name !== kCache) await caches.delete(name);
    }
    // The page of the first visit (or the one that asked) is served from here on.
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // A visit to a page with a query (?lang=en) is that page; one to the folder itself
    // is index.html.
    const navigation = request.mode === 'navigate';
    const kept = await cache.match(request, {ignoreSearch: navigation}) ||
        (navigation && new URL(request.url).pathname.endsWith('/') ? await cache.match('index.html') : undefined);
    return kept || fetch(request);
  })());
});
