#!/usr/bin/env node
// The phone page's picture detector from a player's first visit, in headless chromium against
// the built demo site (make web-demo):
//   - what the first visit downloads, gzipped as a server compressing at gzip's default level
//     would send it, the service worker's precache included, and how much of it is opencv.js;
//   - from opening the page to its first frame, and to the detector being ready (OpenCV loaded,
//     the tour's pictures learned);
//   - the same two times on a second visit, everything from the service worker's cache.
// Medians over RUNS fresh browser profiles (default 3).
//
//   node bench/web_detector_start.mjs [RUNS]
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { serveSite, launchBrowser, phonePage, siteDir } from '../web/tests/support/browser.mjs';
import { sensors } from '../web/tests/lib/tour.mjs';

const runs = Number(process.argv[2] || 3);
const site = siteDir();
const gzipped = new Map();
const gzipSize = (path) => {
  if (!gzipped.has(path)) gzipped.set(path, gzipSync(readFileSync(join(site, path === '/' ? 'index.html' : path))).length);
  return gzipped.get(path);
};

// Opening to the game's first frame drawn (rada.ready) and to the detector's 'ready', in ms.
async function open(page, url) {
  await page.evaluateOnNewDocument(() => {
    window.__firstFrame = null;
    // window.rada is there as soon as the page's script runs, long before the game's first frame.
    const watch = () => {
      if (window.rada?.ready) window.rada.ready.then(() => (window.__firstFrame = performance.now()));
      else requestAnimationFrame(watch);
    };
    watch();
  });
  await page.goto(url);
  await page.waitForFunction(() => window.__firstFrame !== null && !!window.rada, { timeout: 60000 });
  await page.waitForFunction(() => window.rada.detector?.status.state === 'ready', { timeout: 120000, polling: 20 });
  const ready = await page.evaluate(() => performance.now());
  return { firstFrame: await page.evaluate(() => window.__firstFrame), ready };
}

const server = await serveSite(site);
const figures = [];
try {
  for (let run = 0; run < runs; run++) {
    const browser = await launchBrowser();
    try {
      const context = await browser.createBrowserContext();
      await context.overridePermissions(new URL(server.url).origin, ['geolocation', ...sensors]);
      server.sent.clear();
      const page = await phonePage(context, null);
      const first = await open(page, server.url);
      await page.waitForNetworkIdle({ idleTime: 1000, timeout: 120000 });
      let bytes = 0;
      for (const [path, sent] of server.sent) bytes += Math.round((gzipSize(path) * sent) / readFileSync(join(site, path === '/' ? 'index.html' : path)).length);
      const opencv = Math.round((gzipSize('/opencv.js') * (server.sent.get('/opencv.js') || 0)) / readFileSync(join(site, 'opencv.js')).length);
      const again = await phonePage(context, null);
      await page.close();
      const second = await open(again, server.url);
      figures.push({ bytes, opencv, first, second });
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}

const median = (pick) => {
  const v = figures.map(pick).sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
};
const mb = (v) => `${(v / 1e6).toFixed(2)} MB`;
const ms = (v) => `${Math.round(v)} ms`;
console.log(`web_detector_start: medians of ${figures.length} fresh profiles`);
console.log(`  first visit downloads ${mb(median((f) => f.bytes))} gzipped, of which opencv.js ${mb(median((f) => f.opencv))}`);
console.log(`  first visit:  first frame ${ms(median((f) => f.first.firstFrame))}, detector ready ${ms(median((f) => f.first.ready))}`);
console.log(`  second visit: first frame ${ms(median((f) => f.second.firstFrame))}, detector ready ${ms(median((f) => f.second.ready))}`);
