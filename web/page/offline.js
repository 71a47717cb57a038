// The page offline after one visit: the service worker (service-worker.js, made by the
// build) keeps every file of the site. Registered once the page has loaded, so that it
// never slows the first use; a page opened from the disk (file:) has none and works as
// before, online or not.
'use strict';

if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js').catch(() => {
      // No worker (a private window, storage off): the page works, online only.
    });
  });
}
