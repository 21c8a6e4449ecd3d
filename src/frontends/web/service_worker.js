// The site kept for visits without a network: every file of it, fetched once
// when this worker is installed, under a cache named by the site's version (a
// hash of its files, written here at build time by
// tools/write_service_worker.py), and served from that cache first. A changed
// site is a changed worker with a new cache name, which the page asks for as
// it opens (daywell.js). It keeps the new files whole, then takes over at once
// from the worker of the page on screen, without waiting for that page to go:
// the page goes on as it is, and the next visit is served the new version.
// Once it is active the older caches are deleted. The page registers it over
// http(s) only.
"use strict";

const VERSION = "@DAYWELL_SITE_VERSION@";
const FILES = @DAYWELL_SITE_FILES@;
const PREFIX = "daywell-";
const CACHE = PREFIX + VERSION;
// The folder the site is served from; asked for itself, it is its index.html.
const SCOPE = new URL("./", self.location.href).href;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Straight from the server, not from the browser's own cache, so that the
    // files are this version's.
    await cache.addAll(FILES.map((name) => new Request(new URL(name, SCOPE), { cache: "reload" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || !url.href.startsWith(SCOPE)) {
    return;
  }
  url.search = "";
  url.hash = "";
  const key = url.href === SCOPE ? SCOPE + "index.html" : url.href;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(key)) || fetch(event.request);
  })());
});
