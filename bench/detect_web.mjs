// The page's picture detector in headless chromium: time per 640 x 480 camera frame in the
// worker (web/src/detector-worker.js) with every picture of the demo tour learned, over rendered
// views with a picture (0.4 to 1.5 m, turned up to 45 degrees) and without one; the worker's own
// clock, so making the views and posting them are not counted. Goal: 40 ms a frame.
// Usage: node bench/detect_web.mjs [FRAMES] [WORKER] [CONFIG]   (default 60 frames; needs
// web/node_modules and chromium). WORKER, CONFIG: another worker script or thresholds file, their
// paths from the repository's root (for example an earlier version written next to the worker
// with git show; "-" for the usual one), to compare under the same load.
import { join } from 'node:path';
import { serveSite, launchBrowser, repoDir } from '../web/tests/support/browser.mjs';
import { tourPictures } from '../web/tests/support/pictures.mjs';

const frames = Number(process.argv[2] || 60);
const query = new URLSearchParams();
if (process.argv[3] && process.argv[3] !== '-') query.set('worker', `/${process.argv[3]}`);
if (process.argv[4] && process.argv[4] !== '-') query.set('config', `/${process.argv[4]}`);
const worker = query.size ? `?${query}` : '';
const server = await serveSite(repoDir);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}web/tests/fixtures/detector.html${worker}`);
  const pictures = (await tourPictures(join(repoDir, 'scenes', 'village'))).map((p) => ({
    ...p, url: `/scenes/village/${p.file}`,
  }));
  const ready = await page.evaluate((p) => fixture.learn(p), pictures);
  const runs = [];
  let found = 0;
  let withPicture = 0;
  for (let i = 0; i < frames + 5; i++) {
    // One view in four has no picture; the rest cycle through the pictures, distances and angles.
    const picture = i % 4 === 3 ? null : pictures[i % pictures.length];
    const options = { seed: i, distance: 0.4 + ((i * 0.37) % 1.1), angle: (i * 13) % 46, width: picture?.width };
    const result = await page.evaluate((u, o) => fixture.detect(u, o), picture?.url ?? null, options);
    if (i < 5) continue;  // the first frames warm the JIT up
    runs.push(result);
    if (picture) {
      withPicture++;
      if (result.found[0]?.name === picture.name) found++;
    }
  }
  const stat = (pick) => {
    const v = runs.map(pick).sort((a, b) => a - b);
    const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
    return `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, max ${v[v.length - 1].toFixed(1)} ms`;
  };
  console.log(`detect_web: ${ready.pictures.length} pictures learned in ${ready.ms.toFixed(0)} ms; ${runs.length} frames of 640 x 480`);
  console.log(`  per frame:  ${stat((r) => r.ms)}  (goal 40 ms)`);
  if (runs[0].stages.gray !== undefined) console.log(`  grey:       ${stat((r) => r.stages.gray)}`);
  console.log(`  features:   ${stat((r) => r.stages.features)}`);
  console.log(`  matching:   ${stat((r) => r.stages.matching)}`);
  console.log(`  homography: ${stat((r) => r.stages.fitting)}`);
  console.log(`  found ${found} of ${withPicture} views with a picture; ` +
              `${runs.filter((r, k) => (k + 5) % 4 === 3 && r.found.length).length} detections in views without one`);
} finally {
  await browser.close();
  await server.close();
}
