// Keeps a copy of the game for a phone without a network: every file of the build is cached
// at install, and answered from the cache first. scripts/web writes the build's fingerprint
// into the cache's name, so a new build installs afresh and the old copy is dropped.
"use strict";
const CACHE = "spoolhaven-@BUILD@";
const FILES = ["./", "index.html", "spoolhaven.js", "spoolhaven.wasm", "spoolhaven.data",
               "saves.js", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("spoolhaven-") && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page's address may carry a script in its query; the page itself is one file.
  const page = request.mode === "navigate" && /\/(index\.html)?$/.test(new URL(request.url).pathname);
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(page ? "index.html" : request, { ignoreSearch: page }).then((hit) => hit || fetch(request))));
});
