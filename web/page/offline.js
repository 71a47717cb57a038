// The page offline after one visit: the service worker (service-worker.js, made by the
// build) keeps every file of the site. Registered once the page has loaded, so that it
// never slows the first use; a page opened from the disk (file:) has none and works as
// before, online or not. When a newer build's worker is ready, the page says so and
// switches to it (a reload) only when asked, as a reload drops the files read so far.
'use strict';

if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  window.addEventListener('load', async () => {
    let registration;
    try {
      registration = await navigator.serviceWorker.register('service-worker.js');
    } catch (e) {
      return;  // no worker (a private window, storage off): the page works, online only
    }
    const bar = document.getElementById('update');
    if (!bar) return;
    let asked = false;
    const offer = (worker) => {
      bar.hidden = false;
      bar.querySelector('button').onclick = () => {
        asked = true;
        worker.postMessage('take-over');
      };
    };
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (asked) location.reload();
    });
    if (registration.waiting && navigator.serviceWorker.controller) offer(registration.waiting);
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
      });
    });
  });
}
