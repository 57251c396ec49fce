// The picture detector, off the page's thread: OpenCV's JavaScript build finds the tour's printed
// pictures in camera frames, with the desktop detector's algorithm (src/detect/PictureDetector.h)
// and the thresholds of its one JSON file (detector.json), so a picture found on the desktop is
// found on the phone. The brute-force Hamming matching is hamming.js (WebAssembly of its own:
// opencv-js's matcher is several times slower).
//
// Messages in:
//   {type: 'init', opencv: URL, config: URL or the file's parsed object,
//    pictures: [{name, bytes: ArrayBuffer (PNG or JPEG)}]}
//   {type: 'frame', id, bitmap: ImageBitmap}            (transferred; the worker closes it)
//   {type: 'frame', id, width, height, rgba: ArrayBuffer}
//   {type: 'stop'}                                      (frees OpenCV's memory and closes)
// Messages out:
//   {type: 'ready', pictures: [{name, width, height, features}], longSide, lostAfterFrames, ms}
//   {type: 'result', id, width, height, found: [{name, inliers, matches, corners, homography}], ms,
//    stages: {gray, features, matching, fitting} (ms)}
//   {type: 'error', during: 'init' or 'frame', id, message}
// corners: the picture's four corners (top left, top right, bottom right, bottom left) in the
// frame's pixels; homography: 3 x 3, row-major, from the reference picture's pixels to the frame's.
// Everything of ours stays in this function: opencv.js runs in the worker's global scope and
// looks up names such as `cv` there.
(() => {
'use strict';

let cv = null;
let config = null;
let orbFrame = null;
const references = [];

importScripts('hamming.js');

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'stop') {
    stop();
    return;
  }
  const run = message.type === 'init' ? init(message) : frame(message);
  run.catch((error) => self.postMessage({
    type: 'error', during: message.type, id: message.id, message: String(error && error.message ? error.message : error),
  }));
};

function stop() {
  if (cv) {
    for (const m of Object.values(work || {})) m.delete();
    for (const r of references) r.descriptors.delete();
    orbFrame?.delete();
  }
  work = null;
  references.length = 0;
  self.close();
}

// Resolves with nothing: the module object is a thenable whose `then` calls back with itself, so
// a promise resolved with it never settles.
async function loadOpenCV(url) {
  importScripts(url);
  const module = self.cv;
  // The build instantiates its inlined wasm asynchronously; Mat exists once it has.
  if (!module.Mat) await new Promise((ready) => (module.onRuntimeInitialized = () => ready()));
  cv = module;
}

async function settingsFrom(config) {
  if (typeof config !== 'string') return config;
  const response = await fetch(config);
  if (!response.ok) throw new Error(`${config}: ${response.status} ${response.statusText}`);
  return response.json();
}

async function init({ opencv, config: configUrl, pictures }) {
  const started = performance.now();
  const [, settings] = await Promise.all([loadOpenCV(opencv), settingsFrom(configUrl)]);
  config = settings;
  const f = config.features;
  if (f.kind !== 'ORB') throw new Error(`detector.json: features.kind "${f.kind}": the page's detector knows ORB only`);
  orbFrame = new cv.ORB(f.frameFeatures, f.scaleFactor, f.levels, f.edgeThreshold, 0, 2, cv.ORB_HARRIS_SCORE,
                        f.patchSize, f.fastThreshold);
  const orbReference = new cv.ORB(f.referenceFeatures, f.scaleFactor, f.referenceLevels, f.edgeThreshold, 0, 2,
                                  cv.ORB_HARRIS_SCORE, f.patchSize, f.fastThreshold);
  try {
    for (const picture of pictures) references.push(await learn(picture, orbReference, f.referenceLongSide));
  } finally {
    orbReference.delete();
  }
  stack();
  self.postMessage({
    type: 'ready',
    pictures: references.map((r) => ({ name: r.name, width: r.width, height: r.height, features: r.keypoints.length / 2 })),
    longSide: config.frame.longSide,
    lostAfterFrames: config.tracking.lostAfterFrames,
    ms: performance.now() - started,
  });
}

// A reference picture is learned once: scaled so its long side is `longSide` pixels (up or down), its ORB
// features kept with their positions in the original picture's pixels.
async function learn({ name, bytes }, orb, longSide) {
  const bitmap = await createImageBitmap(new Blob([bytes]));
  const { width, height } = bitmap;
  const scale = longSide / Math.max(width, height);
  // As the desktop learns it: grey at the picture's own size, then scaled, averaging areas
  // down or interpolating up.
  const full = grayOf(bitmap, width, height);
  bitmap.close();
  const gray = new cv.Mat();
  cv.resize(full, gray, new cv.Size(0, 0), scale, scale, scale < 1 ? cv.INTER_AREA : cv.INTER_LINEAR);
  full.delete();
  const keypoints = new cv.KeyPointVector();
  const descriptors = new cv.Mat();
  const none = new cv.Mat();
  try {
    orb.detectAndCompute(gray, none, keypoints, descriptors);
    const points = new Float32Array(keypoints.size() * 2);
    for (let i = 0; i < keypoints.size(); i++) {
      const { pt } = keypoints.get(i);
      points[2 * i] = pt.x / scale;
      points[2 * i + 1] = pt.y / scale;
    }
    return { name, width, height, keypoints: points, descriptors };
  } finally {
    gray.delete();
    none.delete();
    keypoints.delete();
  }
}

let canvas = null;
let context = null;

// Draws the picture at the given size and returns its RGBA pixels.
function pixelsOf(source, width, height) {
  if (!canvas) {
    canvas = new OffscreenCanvas(width, height);
    context = canvas.getContext('2d', { willReadFrequently: true });
  }
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  context.drawImage(source, 0, 0, width, height);
  return context.getImageData(0, 0, width, height).data;
}

// A new grey Mat of the picture drawn at the given size (learning: once a picture).
function grayOf(source, width, height) {
  const rgba = new cv.Mat(height, width, cv.CV_8UC4);
  rgba.data.set(pixelsOf(source, width, height));
  const gray = new cv.Mat();
  cv.cvtColor(rgba, gray, cv.COLOR_RGBA2GRAY);
  rgba.delete();
  return gray;
}

// The Mats a frame goes through, made at the first frame and kept, so that a frame allocates
// nothing in OpenCV's heap; deleted when the page stops the detector.
let work = null;

function workMats() {
  if (!work) {
    work = { rgba: new cv.Mat(), full: new cv.Mat(), gray: new cv.Mat(), none: new cv.Mat(),
             keypoints: new cv.KeyPointVector(), descriptors: new cv.Mat() };
  }
  return work;
}

// RGBA bytes into work.rgba, reallocated only when the frame's size changes.
function intoRgba(bytes, width, height) {
  const { rgba } = work;
  if (rgba.cols !== width || rgba.rows !== height) rgba.create(height, width, cv.CV_8UC4);
  rgba.data.set(bytes);
}

// The frame in grey with its long side at most `longSide` pixels, in work.gray. A bitmap comes
// scaled already (the page has it drawn at that size); raw RGBA is scaled here as the desktop
// scales: grey first, then area averaging.
function frameGray(message, longSide) {
  const width = message.bitmap ? message.bitmap.width : message.width;
  const height = message.bitmap ? message.bitmap.height : message.height;
  const scale = Math.min(1, longSide / Math.max(width, height));
  const w = Math.round(width * scale);
  const h = Math.round(height * scale);
  const { rgba, full, gray } = workMats();
  if (message.bitmap) {
    intoRgba(pixelsOf(message.bitmap, w, h), w, h);
    message.bitmap.close();
    cv.cvtColor(rgba, gray, cv.COLOR_RGBA2GRAY);
  } else {
    intoRgba(new Uint8Array(message.rgba), width, height);
    if (scale === 1) {
      cv.cvtColor(rgba, gray, cv.COLOR_RGBA2GRAY);
    } else {
      cv.cvtColor(rgba, full, cv.COLOR_RGBA2GRAY);
      cv.resize(full, gray, new cv.Size(w, h), 0, 0, cv.INTER_AREA);
    }
  }
  return { width, height, scale };
}

async function frame(message) {
  if (!cv) throw new Error('a frame came before the detector was initialised');
  const started = performance.now();
  const stages = { gray: 0, features: 0, matching: 0, fitting: 0 };
  const { width, height, scale } = frameGray(message, config.frame.longSide);
  const { gray, none, keypoints, descriptors } = work;
  const grayed = performance.now();
  stages.gray = grayed - started;
  orbFrame.detectAndCompute(gray, none, keypoints, descriptors);
  const count = keypoints.size();
  const points = new Float32Array(count * 2);
  const responses = new Float32Array(count);
  for (let i = 0; i < count; i++) {
    const { pt, response } = keypoints.get(i);
    points[2 * i] = pt.x;
    points[2 * i + 1] = pt.y;
    responses[i] = response;
  }
  stages.features = performance.now() - grayed;
  const found = descriptors.rows >= 2 && matcher
    ? matchAll(descriptors, points, responses, gray.cols, gray.rows, scale, stages) : [];
  const ms = performance.now() - started;
  self.postMessage({ type: 'result', id: message.id, width, height, found, ms, stages });
}

// Every picture's descriptors for brute-force matching (hamming.js).
let matcher = null;

function stack() {
  if (references.every((r) => r.descriptors.rows === 0)) return;
  matcher = new HammingMatcher(references.map((r) => r.descriptors.data));
}

// The frame's features against each picture: a feature's two nearest in that picture, kept for
// it when the nearest is close enough and well ahead of the second; then per picture a robust
// homography, its inliers and the shape it gives the picture, in the scaled frame's pixels.
function matchAll(frameDescriptors, framePoints, responses, frameWidth, frameHeight, scale, stages) {
  const started = performance.now();
  const { ratio, minMatches, maxDistance, screenFeatures = 0, screenMatches = 0 } = config.match;
  // As the desktop compares them: in 32-bit floats.
  const ratio32 = Math.fround(ratio);
  // Distances from here on cannot change whether a match is kept (the nearest must be within
  // maxDistance, the second beyond it over the ratio), so the matcher need not tell them apart.
  const cap = Math.floor(maxDistance / ratio32) + 2;
  const rows = frameDescriptors.rows;
  matcher.setFrame(frameDescriptors.data);
  // Strongest first; equal responses keep the frame's order (the desktop's stable sort).
  const order = Array.from(responses.keys()).sort((a, b) => responses[b] - responses[a] || a - b);
  const screened = Math.min(rows, screenFeatures);
  const byPicture = [];
  const match = (p, from, to, out) => {
    for (let i = from; i < to; i++) {
      const q = order[i];
      const [best, second, r] = matcher.nearestTwo(q, p, cap);
      if (best <= maxDistance && best < Math.fround(ratio32 * second)) out.push([q, r]);
    }
  };
  // Screening: the frame's screenFeatures strongest features against each picture first; only
  // a picture with screenMatches good matches among them is matched with the rest.
  for (let p = 0; p < references.length; p++) {
    const pairs = [];
    byPicture.push(pairs);
    if (references[p].descriptors.rows < 2) continue;
    match(p, 0, screened, pairs);
    if (pairs.length < screenMatches) continue;
    match(p, screened, rows, pairs);
    // In the frame's own feature order, as the desktop hands them to the homography.
    pairs.sort((a, b) => a[0] - b[0]);
  }
  const matched = performance.now();
  stages.matching = matched - started;
  // A picture with fewer matches than the inliers it needs cannot pass: no robust fit for it.
  const needed = Math.max(minMatches, config.homography.minInliers);
  const found = [];
  byPicture.forEach((pairs, p) => {
    if (pairs.length >= needed) {
      const hit = fit(references[p], pairs, framePoints, frameWidth * frameHeight, 1 / scale);
      if (hit) found.push(hit);
    }
  });
  stages.fitting = performance.now() - matched;
  found.sort((a, b) => b.inliers - a.inliers);
  // Two pictures over one place: the weaker is the stronger's features taken for its own.
  const kept = [];
  for (const hit of found) {
    if (!kept.some((k) => overlap(hit.corners, k.corners) > 0.5 * Math.min(area(hit.corners), area(k.corners)))) {
      kept.push(hit);
    }
  }
  return kept;
}

function fit(reference, pairs, framePoints, frameArea, unscale) {
  const h = config.homography;
  const count = pairs.length;
  const from = new cv.Mat(count, 1, cv.CV_32FC2);
  const to = new cv.Mat(count, 1, cv.CV_32FC2);
  for (let i = 0; i < count; i++) {
    const [q, r] = pairs[i];
    from.data32F[2 * i] = reference.keypoints[2 * r];
    from.data32F[2 * i + 1] = reference.keypoints[2 * r + 1];
    to.data32F[2 * i] = framePoints[2 * q];
    to.data32F[2 * i + 1] = framePoints[2 * q + 1];
  }
  const mask = new cv.Mat();
  let H = null;
  let inliers = 0;
  try {
    const method = h.method === 'RANSAC' ? cv.RANSAC : cv.RHO;
    const found = cv.findHomography(from, to, method, h.ransacPixels, mask, h.maxIterations, h.confidence);
    if (found.rows === 3) {
      H = Array.from(found.data64F);
      inliers = cv.countNonZero(mask);
      // The robust fit only tells the inliers from the rest; all inliers together (least
      // squares) give the homography the pose is read from.
      const refined = refine(from, to, mask, inliers);
      if (refined) H = refined;
    }
    found.delete();
  } finally {
    from.delete();
    to.delete();
    mask.delete();
  }
  if (!H || inliers < h.minInliers || inliers < h.minInlierRatio * count) return null;
  if (!saneShape(cornersOf(H, reference), frameArea)) return null;
  // Back to the pixels of the frame as it came.
  const homography = [H[0] * unscale, H[1] * unscale, H[2] * unscale, H[3] * unscale, H[4] * unscale, H[5] * unscale,
                      H[6], H[7], H[8]];
  return { name: reference.name, inliers, matches: count, corners: cornersOf(homography, reference), homography };
}

function refine(from, to, mask, inliers) {
  const a = new cv.Mat(inliers, 1, cv.CV_32FC2);
  const b = new cv.Mat(inliers, 1, cv.CV_32FC2);
  for (let i = 0, k = 0; i < mask.rows; i++) {
    if (!mask.data[i]) continue;
    a.data32F.set(from.data32F.subarray(2 * i, 2 * i + 2), 2 * k);
    b.data32F.set(to.data32F.subarray(2 * i, 2 * i + 2), 2 * k);
    k++;
  }
  const H = cv.findHomography(a, b, 0);
  const out = H.rows === 3 ? Array.from(H.data64F) : null;
  [a, b, H].forEach((m) => m.delete());
  return out;
}

// The picture's corners through H: top left, top right, bottom right, bottom left.
function cornersOf(H, { width, height }) {
  const out = [];
  for (const [x, y] of [[0, 0], [width, 0], [width, height], [0, height]]) {
    const w = H[6] * x + H[7] * y + H[8];
    const z = Math.abs(w) < 1e-12 ? 1e-12 : w;
    out.push((H[0] * x + H[1] * y + H[2]) / z, (H[3] * x + H[4] * y + H[5]) / z);
  }
  return out;
}

function cross(c, o, a, b) {
  return (c[2 * a] - c[2 * o]) * (c[2 * b + 1] - c[2 * o + 1]) - (c[2 * a + 1] - c[2 * o + 1]) * (c[2 * b] - c[2 * o]);
}

function area(c) {
  let twice = 0;
  for (let i = 0; i < c.length / 2; i++) {
    const j = (i + 1) % (c.length / 2);
    twice += c[2 * i] * c[2 * j + 1] - c[2 * j] * c[2 * i + 1];
  }
  return twice / 2;
}

// Convex in the picture's own turning order (clockwise on the screen, y down: not folded, not
// mirrored), an area within bounds of the frame's, no side much longer than another, no corner
// nearly flat or nearly closed.
function saneShape(c, frameArea) {
  const s = config.shape;
  for (let i = 0; i < 4; i++) if (!(cross(c, i, (i + 1) % 4, (i + 2) % 4) > 0)) return false;
  const a = area(c);
  if (a < s.minAreaFraction * frameArea || a > s.maxAreaFraction * frameArea) return false;
  let shortest = Infinity;
  let longest = 0;
  for (let i = 0; i < 4; i++) {
    const [p, q] = [(i + 3) % 4, (i + 1) % 4];
    const [ax, ay, bx, by] = [c[2 * p] - c[2 * i], c[2 * p + 1] - c[2 * i + 1], c[2 * q] - c[2 * i], c[2 * q + 1] - c[2 * i + 1]];
    const [la, lb] = [Math.hypot(ax, ay), Math.hypot(bx, by)];
    shortest = Math.min(shortest, lb);
    longest = Math.max(longest, lb);
    if (la <= 0 || lb <= 0) return false;
    if (Math.abs((ax * bx + ay * by) / (la * lb)) > s.maxCornerCosine) return false;
  }
  return longest <= s.maxSideRatio * shortest;
}

// The area two convex quadrilaterals share: the first clipped by each edge of the second.
function overlap(a, b) {
  let poly = a;
  const turn = Math.sign(area(b)) || 1;
  for (let i = 0; i < 4 && poly.length; i++) {
    const [ex, ey, fx, fy] = [b[2 * i], b[2 * i + 1], b[(2 * i + 2) % 8], b[(2 * i + 3) % 8]];
    const side = (x, y) => turn * ((fx - ex) * (y - ey) - (fy - ey) * (x - ex));
    const out = [];
    const n = poly.length / 2;
    for (let j = 0; j < n; j++) {
      const [px, py, qx, qy] = [poly[2 * j], poly[2 * j + 1], poly[(2 * j + 2) % (2 * n)], poly[(2 * j + 3) % (2 * n)]];
      const [sp, sq] = [side(px, py), side(qx, qy)];
      if (sp >= 0) out.push(px, py);
      if ((sp >= 0) !== (sq >= 0)) {
        const t = sp / (sp - sq);
        out.push(px + t * (qx - px), py + t * (qy - py));
      }
    }
    poly = out;
  }
  return poly.length >= 6 ? Math.abs(area(poly)) : 0;
}
})();
