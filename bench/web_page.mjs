#!/usr/bin/env node
// The phone page's figures in headless chromium at 390 x 844 CSS pixels, pixel ratio 3:
//   - the page's frame (one display frame's callback: the game step and the canvas drawing),
//     median and 99th percentile, on the walk (HUD, needle, next station's picture) and in a
//     conversation (a character, its speech bubble); goal 8 ms or less;
//   - what a first visit downloads, gzipped, the service worker's precache included (goal
//     4 MB or less for the demo with its voices);
//   - the time from opening the page to its first frame drawn.
//
//   node bench/web_page.mjs [--frames N] [--cpu-canvas] [--json FILE]      (the site: make web-demo)
import { writeFileSync, readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { serveSite, launchBrowser, phonePage, siteDir } from '../web/tests/support/browser.mjs';
import { passStartScreen, sensors, untilLog, walk, orient, stationPoints } from '../web/tests/lib/tour.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const frames = Number(option('--frames', 600));
const jsonFile = option('--json', null);
// --cpu-canvas: chromium draws canvases with its CPU rasteriser instead of the (emulated) GPU.
const cpuCanvas = args.includes('--cpu-canvas');
const site = siteDir();

// Each display frame's callback timed, from before the page's own scripts run.
function timeFrames() {
  const frameTimes = [];
  const flushTimes = [];
  let firstFrame = null;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((now) => {
    const t0 = performance.now();
    callback(now);
    const tc = performance.now();
    // With flush, a one-pixel read makes the canvas finish its drawing inside the frame, so the
    // figure holds the rasterising that chromium otherwise does after the callback.
    if (window.__benchFlush) document.getElementById('screen').getContext('2d').getImageData(0, 0, 1, 1);
    const t1 = performance.now();
    if (firstFrame === null) firstFrame = t1;
    frameTimes.push(t1 - t0);
    if (window.__benchFlush) flushTimes.push(t1 - tc);
  });
  window.__bench = { frameTimes, flushTimes, firstFrame: () => firstFrame };
}

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  const i = Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1));
  return sorted[i];
}

async function sampleFrames(page, count) {
  await page.evaluate(() => { window.__bench.frameTimes.length = 0; window.__bench.flushTimes.length = 0; });
  await page.waitForFunction((n) => window.__bench.frameTimes.length >= n, { timeout: count * 200 + 10000, polling: 200 }, count);
  const times = (await page.evaluate(() => window.__bench.frameTimes.slice())).sort((a, b) => a - b);
  const flush = (await page.evaluate(() => window.__bench.flushTimes.slice())).sort((a, b) => a - b);
  return { frames: times.length, median: percentile(times, 50), p99: percentile(times, 99), max: times[times.length - 1],
           finishMedian: percentile(flush, 50) };
}

// What the server sent, file by file, with each file's gzip size (as a server compressing
// with gzip's default level would send it).
function downloaded(sent) {
  let raw = 0;
  let gzipped = 0;
  let uniqueGzipped = 0;
  const files = [];
  for (const [path, bytes] of sent) {
    let file = join(site, path);
    if (statSync(file, { throwIfNoEntry: false })?.isDirectory()) file = join(file, 'index.html');
    const body = readFileSync(file);
    const times = body.length > 0 ? Math.round(bytes / body.length) : 1;
    const gz = gzipSync(body).length * times;
    raw += bytes;
    gzipped += gz;
    uniqueGzipped += gzipSync(body).length;
    files.push({ path, bytes, gzipped: gz });
  }
  files.sort((a, b) => b.gzipped - a.gzipped);
  return { raw, gzipped, uniqueGzipped, files };
}

const server = await serveSite(site);
const browser = await launchBrowser({ args: cpuCanvas ? ['--disable-accelerated-2d-canvas', '--disable-gpu'] : [] });
const result = {};
try {
  const context = await browser.createBrowserContext();
  await context.overridePermissions(new URL(server.url).origin, ['geolocation', ...sensors]);
  const points = stationPoints();
  const algus = points.get('Algus')[0];
  const page = await phonePage(context, null);
  await page.evaluateOnNewDocument(timeFrames);
  await page.setGeolocation({ latitude: algus[0], longitude: algus[1], accuracy: 5 });
  await page.goto(server.url);
  await page.waitForFunction(() => window.__bench.firstFrame() !== null, { timeout: 60000 });
  result.firstFrameMs = await page.evaluate(() => window.__bench.firstFrame());

  // The first visit: the page, the tour's files and the service worker's precache.
  await page.evaluate(async () => {
    if (!('serviceWorker' in navigator)) return;
    await navigator.serviceWorker.ready;
  });
  await page.waitForNetworkIdle({ idleTime: 1000, timeout: 120000 });
  const visit = downloaded(server.sent);
  result.firstVisit = { raw: visit.raw, gzipped: visit.gzipped, uniqueGzipped: visit.uniqueGzipped, largest: visit.files.slice(0, 8) };

  // The game as the player sees it, then the two screens measured in real display frames.
  page.__cdp = await page.createCDPSession();
  await page.__cdp.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 90, gamma: 0 });
  await passStartScreen(page);
  await page.evaluate(() => window.rada.setHeading(120, 10));
  await untilLog(page, 'Reached destination Algus', 30, { from: 0 });
  await page.evaluate(() => window.rada.showPicture('init'));
  await untilLog(page, 'Detected a marker. Gameplay enabled: False', 5);
  await page.evaluate(() => window.rada.hidePicture());
  await walk(page, algus, [points.get('Koolimaja')[0].map((v, i) => (v + algus[i]) / 2)]);
  result.walk = await sampleFrames(page, frames);

  await walk(page, points.get('Koolimaja')[0].map((v, i) => (v + algus[i]) / 2), points.get('Koolimaja'));
  await untilLog(page, 'Reached destination Koolimaja', 60);
  await orient(page, 35);
  await page.evaluate(() => window.rada.showPicture('Koolimaja'));
  await untilLog(page, 'Spawning prefab Köster on plane', 10);
  await page.evaluate(() => window.rada.hidePicture());
  await orient(page, 30);
  await untilLog(page, 'Located gameObject Köster', 5);
  result.conversation = await sampleFrames(page, frames);
  await page.evaluate(() => { window.__benchFlush = true; });
  result.conversationDrawn = await sampleFrames(page, frames);
} finally {
  await browser.close();
  await server.close();
}

const ms = (v) => `${v.toFixed(2)} ms`;
const mb = (v) => `${(v / 1e6).toFixed(2)} MB`;
console.log(`page frame, walking:       median ${ms(result.walk.median)}, 99th percentile ${ms(result.walk.p99)} (${result.walk.frames} frames; goal <= 8 ms)`);
console.log(`page frame, conversation:  median ${ms(result.conversation.median)}, 99th percentile ${ms(result.conversation.p99)} (${result.conversation.frames} frames; goal <= 8 ms)`);
console.log(`  the same, canvas drawn:  median ${ms(result.conversationDrawn.median)}, 99th percentile ${ms(result.conversationDrawn.p99)} (${result.conversationDrawn.frames} frames), of which finishing the drawing ${ms(result.conversationDrawn.finishMedian)}`);
console.log(`first visit downloads:     ${mb(result.firstVisit.gzipped)} gzipped, ${mb(result.firstVisit.raw)} as sent (goal <= 4 MB gzipped);` +
            ` ${mb(result.firstVisit.uniqueGzipped)} gzipped without the service worker's second fetch of each file`);
for (const f of result.firstVisit.largest) console.log(`    ${mb(f.gzipped).padStart(9)}  ${f.path}`);
console.log(`opening to first frame:    ${ms(result.firstFrameMs)}`);
if (jsonFile) writeFileSync(jsonFile, JSON.stringify(result, null, 2) + '\n');
