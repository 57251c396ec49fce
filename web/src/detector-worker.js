// The picture detector, off the page's thread: OpenCV's JavaScript build finds the tour's printed
// pictures in camera frames, with the desktop detector's algorithm (src/detect/PictureDetector.h)
// and the thresholds of its one JSON file (detector.json), so a picture found on the desktop is
// found on the phone. The brute-force Hamming matching is hamming.js (WebAssembly of its own:
// opencv-js's matcher is several times slower).
//
// Messages in:
//   {type: 'init', opencv: URL, config: URL or the file's parsed object,
//    pictures: [{name, bytes: ArrayBuffer (PNG or JPEG)}], matchers: helper workers (optional;
//    by default the cores to spare, at most 3; 0 or 1: none)}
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
let orbZoom = null;
const references = [];

importScripts('hamming.js');

// One message at a time: a frame waits on its matching helpers, and the next frame or a stop
// must not reuse or free its Mats meanwhile.
let queue = Promise.resolve();

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'stop') {
    queue = queue.then(stop, stop);
    return;
  }
  const run = (queue = queue.then(() => (message.type === 'init' ? init(message) : frame(message))));
  queue = queue.catch(() => {});
  run.catch((error) => self.postMessage({
    type: 'error', during: message.type, id: message.id, message: String(error && error.message ? error.message : error),
  }));
};

function stop() {
  if (cv) {
    for (const m of Object.values(work || {})) m.delete();
    orbFrame?.delete();
    orbZoom?.delete();
  }
  work = null;
  references.length = 0;
  helpers.forEach((h) => h.worker.postMessage({ type: 'stop' }));
  helpers = [];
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

// The desktop's defaults for a key the file leaves out (src/detect/DetectorSettings.h).
const DEFAULTS = {
  frame: { longSide: 640 },
  features: { kind: 'ORB', frameFeatures: 600, referenceFeatures: 1000, referenceLongSide: 512, scaleFactor: 1.2,
              levels: 3, referenceLevels: 12, referenceOctaves: 1, referenceSmallestSide: 48, referenceTurn: 0,
              edgeThreshold: 15, patchSize: 15, fastThreshold: 12 },
  match: { ratio: 0.8, maxDistance: 64, screenFeatures: 150, screenMatches: 2, minMatches: 10 },
  homography: { method: 'RHO', ransacPixels: 4, maxIterations: 2000, confidence: 0.995, minInliers: 12,
                minInlierRatio: 0.3, refinePixels: 0 },
  zoom: { factor: 0, matches: 4, crop: 1.6, features: 500, maxSide: 200 },
  shape: { minAreaFraction: 0.003, maxAreaFraction: 4, maxSideRatio: 6, maxCornerCosine: 0.94 },
  tracking: { lostAfterFrames: 10 },
};

async function settingsFrom(config) {
  let file = config;
  if (typeof config === 'string') {
    const response = await fetch(config);
    if (!response.ok) throw new Error(`${config}: ${response.status} ${response.statusText}`);
    file = await response.json();
  }
  // A threshold this worker does not know is a step of the desktop's it does not take: refused,
  // so the two detectors cannot drift apart unnoticed. "check" is the designer's check's alone.
  for (const [section, values] of Object.entries(file)) {
    if (section === 'version' || section === 'check') continue;
    const known = DEFAULTS[section];
    if (!known) throw new Error(`detector.json: "${section}": the page's detector does not know it`);
    for (const key of Object.keys(values)) {
      if (!(key in known)) throw new Error(`detector.json: ${section}.${key}: the page's detector does not know it`);
    }
  }
  const out = {};
  for (const [section, values] of Object.entries(DEFAULTS)) out[section] = { ...values, ...(file[section] || {}) };
  return out;
}

async function init({ opencv, config: configUrl, pictures, matchers }) {
  const started = performance.now();
  const [, settings] = await Promise.all([loadOpenCV(opencv), settingsFrom(configUrl)]);
  config = settings;
  const f = config.features;
  if (f.kind !== 'ORB') throw new Error(`detector.json: features.kind "${f.kind}": the page's detector knows ORB only`);
  orbFrame = new cv.ORB(f.frameFeatures, f.scaleFactor, f.levels, f.edgeThreshold, 0, 2, cv.ORB_HARRIS_SCORE,
                        f.patchSize, f.fastThreshold);
  orbZoom = new cv.ORB(config.zoom.features, f.scaleFactor, f.levels, f.edgeThreshold, 0, 2, cv.ORB_HARRIS_SCORE,
                       f.patchSize, f.fastThreshold);
  const orbReference = new cv.ORB(f.referenceFeatures, f.scaleFactor, f.referenceLevels, f.edgeThreshold, 0, 2,
                                  cv.ORB_HARRIS_SCORE, f.patchSize, f.fastThreshold);
  try {
    for (const picture of pictures) references.push(await learn(picture, orbReference));
  } finally {
    orbReference.delete();
  }
  await stack(matchers ?? Math.min(3, Math.max(0, (navigator.hardwareConcurrency || 1) - 2)));
  self.postMessage({
    type: 'ready',
    pictures: references.map((r) => ({ name: r.name, width: r.width, height: r.height, features: r.rows })),
    longSide: config.frame.longSide,
    lostAfterFrames: config.tracking.lostAfterFrames,
    ms: performance.now() - started,
  });
}

// A reference picture is learned once, as the desktop learns it: in grey, scaled so its long
// side is features.referenceLongSide pixels; seen head-on and (features.referenceTurn > 0) turned
// that far about its vertical axis, narrowed by the turn's cosine; each view in octaves (itself,
// a half, a quarter ... down to features.referenceSmallestSide), each octave with a border of its
// own edge pixels and an ORB run of its own. Keypoints are kept in the picture's own pixels with
// their size and the view they were learned in; the descriptors of every view and octave together.
async function learn({ name, bytes }, orb) {
  const f = config.features;
  const bitmap = await createImageBitmap(new Blob([bytes]));
  const { width, height } = bitmap;
  const scale = f.referenceLongSide / Math.max(width, height);
  const full = grayOf(bitmap, width, height);
  bitmap.close();
  const scaled = new cv.Mat();
  if (Math.abs(scale - 1) > 1e-6) {
    cv.resize(full, scaled, new cv.Size(0, 0), scale, scale, scale < 1 ? cv.INTER_AREA : cv.INTER_LINEAR);
  } else {
    full.copyTo(scaled);
  }
  full.delete();
  const squeezes = f.referenceTurn > 0 ? [1, Math.cos((f.referenceTurn * Math.PI) / 180)] : [1];
  const pad = f.edgeThreshold;
  const view = new cv.Mat(), octave = new cv.Mat(), padded = new cv.Mat(), d = new cv.Mat(), none = new cv.Mat();
  const keypoints = new cv.KeyPointVector();
  const points = [], sizes = [], views = [], parts = [];
  try {
    squeezes.forEach((squeeze, v) => {
      if (squeeze < 1) cv.resize(scaled, view, new cv.Size(0, 0), squeeze, 1, cv.INTER_AREA);
      else scaled.copyTo(view);
      for (let o = 0; o < f.referenceOctaves; o++) {
        const shrink = 2 ** -o;
        if (o === 0) view.copyTo(octave);
        else cv.resize(view, octave, new cv.Size(0, 0), shrink, shrink, cv.INTER_AREA);
        if (Math.max(octave.cols, octave.rows) < f.referenceSmallestSide) break;
        cv.copyMakeBorder(octave, padded, pad, pad, pad, pad, cv.BORDER_REPLICATE);
        orb.detectAndCompute(padded, none, keypoints, d);
        const sx = view.cols / octave.cols / squeeze / scale;
        const sy = view.rows / octave.rows / scale;
        for (let i = 0; i < keypoints.size(); i++) {
          const k = keypoints.get(i);
          points.push(Math.fround((k.pt.x - pad) * sx), Math.fround((k.pt.y - pad) * sy));
          sizes.push(Math.fround(k.size * sy));
          views.push(v);
        }
        if (d.rows > 0) parts.push(d.data.slice());
      }
    });
  } finally {
    [scaled, view, octave, padded, d, none, keypoints].forEach((m) => m.delete());
  }
  const descriptors = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
  parts.reduce((at, part) => (descriptors.set(part, at), at + part.length), 0);
  return { name, width, height, keypoints: Float32Array.from(points), sizes: Float32Array.from(sizes),
           views: Uint8Array.from(views), descriptors, rows: descriptors.length / 32 };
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
             keypoints: new cv.KeyPointVector(), descriptors: new cv.Mat(), zoomed: new cv.Mat(),
             zoomKeypoints: new cv.KeyPointVector(), zoomDescriptors: new cv.Mat() };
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

// A KeyPointVector's positions, sizes and corner responses as typed arrays.
function keypointsOf(vector) {
  const count = vector.size();
  const points = new Float32Array(count * 2);
  const sizes = new Float32Array(count);
  const responses = new Float32Array(count);
  for (let i = 0; i < count; i++) {
    const { pt, size, response } = vector.get(i);
    points[2 * i] = pt.x;
    points[2 * i + 1] = pt.y;
    sizes[i] = size;
    responses[i] = response;
  }
  return { points, sizes, responses };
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
  const features = keypointsOf(keypoints);
  stages.features = performance.now() - grayed;
  const found = descriptors.rows >= 2 && matcher ? await matchAll(descriptors, features, gray, scale, stages) : [];
  const ms = performance.now() - started;
  self.postMessage({ type: 'result', id: message.id, width, height, found, ms, stages });
}

// Every picture's descriptors for brute-force matching (hamming.js).
let matcher = null;
// Helper workers (detector-matcher.js), each holding every picture's descriptors, that match a
// share of the frame's descriptors at the same time: matching is most of a frame's time, and a
// phone has cores to spare. None: this worker matches alone.
let helpers = [];
let nextMatch = 1;

async function stack(helperCount) {
  if (references.every((r) => r.rows === 0)) return;
  matcher = new HammingMatcher(references.map((r) => r.descriptors));
  if (helperCount < 2 || typeof Worker === 'undefined') return;
  try {
    helpers = await Promise.all(Array.from({ length: helperCount }, () => new Promise((ready, fail) => {
      const worker = new Worker('detector-matcher.js');
      const helper = { worker, waiting: new Map() };
      worker.onerror = (event) => fail(new Error(event.message || 'a matching helper failed'));
      worker.onmessage = ({ data }) => {
        if (data.type === 'ready') {
          ready(helper);
        } else {
          helper.waiting.get(data.id)?.(data.pairs);
          helper.waiting.delete(data.id);
        }
      };
      worker.postMessage({ type: 'init', match: config.match, descriptors: references.map((r) => r.descriptors.slice()) });
    })));
  } catch {
    helpers.forEach((h) => h.worker.terminate());
    helpers = [];
  }
}

// The frame's descriptors `queries` against `pictures`, the queries dealt out to the helpers in
// runs of about equal length; pairs appended to byPicture in the queries' order.
async function matchShared(queries, pictures, byPicture, descriptors) {
  const id = nextMatch++;
  const per = Math.ceil(queries.length / helpers.length);
  const parts = await Promise.all(helpers.map((helper, h) => new Promise((done) => {
    helper.waiting.set(id, done);
    helper.worker.postMessage({ type: 'match', id, descriptors, queries: queries.slice(h * per, (h + 1) * per),
                                pictures: Int32Array.from(pictures) });
  })));
  for (const part of parts) {
    part.forEach((flat, i) => {
      const out = byPicture[pictures[i]];
      for (let k = 0; k < flat.length; k += 2) out.push([flat[k], flat[k + 1]]);
    });
  }
}

// Every picture's screened matches (as HammingMatcher.screenedMatches), from the helpers: the
// strongest features first against every picture, then the rest against the pictures that
// passed the screening.
async function matchInHelpers(descriptors, order) {
  const { screenFeatures, screenMatches } = config.match;
  const screened = Math.min(order.length, screenFeatures);
  const byPicture = references.map(() => []);
  const all = references.map((r, p) => p).filter((p) => references[p].rows >= 2);
  await matchShared(order.subarray(0, screened), all, byPicture, descriptors.slice());
  const passed = all.filter((p) => byPicture[p].length >= screenMatches);
  if (passed.length && screened < order.length) await matchShared(order.subarray(screened), passed, byPicture, null);
  for (const p of passed) byPicture[p].sort((a, b) => a[0] - b[0]);
  return byPicture;
}

// The frame's features against each picture, screened; then per picture with enough matches a
// robust homography, its inliers and the shape it gives the picture, in the scaled frame's
// pixels; then a second look at the likeliest picture not found, in an enlarged crop.
async function matchAll(frameDescriptors, features, gray, scale, stages) {
  const started = performance.now();
  const { minMatches } = config.match;
  const { responses } = features;
  // Strongest first; equal responses keep the frame's order (the desktop's stable sort).
  const order = Int32Array.from(responses.keys()).sort((a, b) => responses[b] - responses[a] || a - b);
  let byPicture;
  if (helpers.length) {
    byPicture = await matchInHelpers(frameDescriptors.data, order);
  } else {
    matcher.setFrame(frameDescriptors.data);
    byPicture = references.map((_, p) => matcher.screenedMatches(p, order, config.match));
  }
  const matched = performance.now();
  stages.matching = matched - started;
  // A picture with fewer matches than the inliers it needs cannot pass: no robust fit for it.
  const needed = Math.max(minMatches, config.homography.minInliers);
  const input = { width: gray.cols, height: gray.rows };
  const unscale = [1 / scale, 0, 0, 0, 1 / scale, 0, 0, 0, 1];
  const found = [];
  let zoomPicture = -1;
  let zoomMatches = 0;
  byPicture.forEach((pairs, p) => {
    const hit = pairs.length >= needed ? fit(p, pairs, features, IDENTITY, input, unscale) : null;
    if (hit) {
      found.push(hit);
    } else if (pairs.length > zoomMatches) {
      zoomPicture = p;
      zoomMatches = pairs.length;
    }
  });
  const z = config.zoom;
  if (z.factor > 1 && zoomPicture >= 0 && zoomMatches >= z.matches) {
    const hit = zoom(zoomPicture, byPicture[zoomPicture], features, gray, unscale);
    if (hit) found.push(hit);
  }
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

// The element at the middle of the sorted values (at index n / 2, rounded down).
function middle(values) {
  const sorted = Float32Array.from(values).sort();
  return sorted[sorted.length >> 1];
}

// Picture p looked for again in a crop of the working frame around its matches, enlarged
// zoom.factor times: a far picture is too small for its corners there.
function zoom(p, pairs, features, gray, toFrame) {
  const z = config.zoom;
  const reference = references[p];
  // Where the picture may be: the middle of its matched frame features; how large: the middle
  // ratio of a matched frame feature's size to its picture feature's.
  const xs = pairs.map(([q]) => features.points[2 * q]);
  const ys = pairs.map(([q]) => features.points[2 * q + 1]);
  const ratios = pairs.map(([q, r]) => Math.fround(features.sizes[q] / Math.max(Math.fround(1e-3), reference.sizes[r])));
  const cx = middle(xs), cy = middle(ys), ratio = middle(ratios);
  const limit = Math.min(gray.cols, gray.rows);
  if (limit < 32) return null;  // a frame too small for a crop
  // In 32-bit floats, as the desktop computes it, so both crop the same pixels.
  const wanted = Math.fround(Math.fround(Math.fround(z.crop) * ratio) * Math.max(reference.width, reference.height));
  const side = Math.min(Math.max(Math.trunc(wanted), 32), limit);
  if (side > z.maxSide) return null;  // a picture that large has corners enough
  const x0 = Math.min(Math.max(Math.trunc(cx) - (side >> 1), 0), gray.cols - side);
  const y0 = Math.min(Math.max(Math.trunc(cy) - (side >> 1), 0), gray.rows - side);
  const { zoomed, none, zoomKeypoints, zoomDescriptors } = work;
  const crop = gray.roi(new cv.Rect(x0, y0, side, side));
  cv.resize(crop, zoomed, new cv.Size(0, 0), z.factor, z.factor, cv.INTER_LINEAR);
  crop.delete();
  orbZoom.detectAndCompute(zoomed, none, zoomKeypoints, zoomDescriptors);
  const { minMatches } = config.match;
  if (zoomDescriptors.rows < minMatches) return null;
  matcher.setFrame(zoomDescriptors.data);
  const order = Int32Array.from({ length: zoomDescriptors.rows }, (_, i) => i);
  const zoomPairs = matcher.matches(p, order, 0, order.length, config.match, []);
  if (zoomPairs.length < minMatches) return null;
  const f = z.factor;
  const toInput = [1 / f, 0, x0, 0, 1 / f, y0, 0, 0, 1];
  return fit(p, zoomPairs, keypointsOf(zoomKeypoints), toInput, { width: gray.cols, height: gray.rows }, toFrame);
}

const IDENTITY = [1, 0, 0, 0, 1, 0, 0, 0, 1];

function multiply(a, b) {
  const out = new Array(9);
  for (let i = 0; i < 3; i++) {
    for (let j = 0; j < 3; j++) out[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
  }
  return out;
}

// A least-squares homography (method 0) through the point pairs; null when there is none.
function leastSquares(from, to) {
  const a = cv.matFromArray(from.length / 2, 1, cv.CV_32FC2, from);
  const b = cv.matFromArray(to.length / 2, 1, cv.CV_32FC2, to);
  const H = cv.findHomography(a, b, 0);
  const out = H.rows === 3 ? Array.from(H.data64F) : null;
  [a, b, H].forEach((m) => m.delete());
  return out;
}

// The view (0 head-on, 1 turned) whose narrowing is nearest the picture's under H: at its centre,
// the mapped length of a step along x over that of a step along y.
function nearestView(H, { width, height }) {
  const turn = config.features.referenceTurn;
  if (!(turn > 0)) return 0;
  const at = (x, y) => {
    const w = H[6] * x + H[7] * y + H[8];
    return [(H[0] * x + H[1] * y + H[2]) / w, (H[3] * x + H[4] * y + H[5]) / w];
  };
  const [cx, cy] = [width / 2, height / 2];
  const c = at(cx, cy), dx = at(cx + 1, cy), dy = at(cx, cy + 1);
  const ly = Math.hypot(dy[0] - c[0], dy[1] - c[1]);
  if (!(ly > 0)) return 0;
  const narrow = Math.hypot(dx[0] - c[0], dx[1] - c[1]) / ly;
  const turned = Math.cos((turn * Math.PI) / 180);
  return Math.abs(narrow - turned) < Math.abs(narrow - 1) ? 1 : 0;
}

// Picture p from its matches [feature, picture keypoint] with `features` (whose pixels toInput
// maps to the working frame's, of `input` size, and toFrame that to the frame's as given): the
// robust fit, its inliers, the least-squares refits and the shape test, as the desktop does them.
function fit(p, pairs, features, toInput, input, toFrame) {
  const h = config.homography;
  const reference = references[p];
  const count = pairs.length;
  const from = new cv.Mat(count, 1, cv.CV_32FC2);
  const to = new cv.Mat(count, 1, cv.CV_32FC2);
  for (let i = 0; i < count; i++) {
    const [q, r] = pairs[i];
    from.data32F[2 * i] = reference.keypoints[2 * r];
    from.data32F[2 * i + 1] = reference.keypoints[2 * r + 1];
    to.data32F[2 * i] = features.points[2 * q];
    to.data32F[2 * i + 1] = features.points[2 * q + 1];
  }
  const mask = new cv.Mat();
  let robust = null;
  let inside = null;
  try {
    const method = h.method === 'RANSAC' ? cv.RANSAC : cv.RHO;
    const found = cv.findHomography(from, to, method, h.ransacPixels, mask, h.maxIterations, h.confidence);
    if (found.rows === 3) {
      robust = Array.from(found.data64F);
      inside = Uint8Array.from(mask.data);
    }
    found.delete();
  } finally {
    mask.delete();
  }
  const fromXY = Float32Array.from(from.data32F);
  const toXY = Float32Array.from(to.data32F);
  from.delete();
  to.delete();
  if (!robust) return null;
  const inliers = inside.reduce((n, m) => n + (m ? 1 : 0), 0);
  if (inliers < h.minInliers || inliers < Math.fround(h.minInlierRatio) * count) return null;
  // The robust fit only tells the inliers from the rest; the inliers together (least squares)
  // give the homography the pose is read from: those learned in the view (head-on or turned)
  // nearest to how narrow the picture looks, when there are enough, since features of the
  // other view sit a few pixels off there and tilt the pose.
  const view = nearestView(robust, reference);
  let ofView = 0;
  for (let k = 0; k < count; k++) if (inside[k] && reference.views[pairs[k][1]] === view) ofView++;
  const oneView = ofView >= h.minInliers;
  let a = [], b = [];
  for (let k = 0; k < count; k++) {
    if (!inside[k] || (oneView && reference.views[pairs[k][1]] !== view)) continue;
    a.push(fromXY[2 * k], fromXY[2 * k + 1]);
    b.push(toXY[2 * k], toXY[2 * k + 1]);
  }
  let refined = leastSquares(a, b) || robust;
  if (h.refinePixels > 0) {
    // Once more with the inliers that the first fit places within a tighter error: features
    // learned in the picture's small octaves sit a few pixels off and pull the pose.
    const first = refined;
    const near = [[], []];
    const limit = h.refinePixels * h.refinePixels;
    for (let k = 0; k < a.length / 2; k++) {
      const [x, y] = [a[2 * k], a[2 * k + 1]];
      const w = first[6] * x + first[7] * y + first[8];
      if (Math.abs(w) < 1e-12) continue;
      const dx = (first[0] * x + first[1] * y + first[2]) / w - b[2 * k];
      const dy = (first[3] * x + first[4] * y + first[5]) / w - b[2 * k + 1];
      if (dx * dx + dy * dy > limit) continue;
      near[0].push(x, y);
      near[1].push(b[2 * k], b[2 * k + 1]);
    }
    const kept = near[0].length / 2;
    if (kept >= h.minInliers && kept < a.length / 2) refined = leastSquares(near[0], near[1]) || refined;
  }
  const hs = multiply(toInput, refined);
  if (!saneShape(cornersOf(hs, reference), input.width * input.height)) return null;
  // Back to the pixels of the frame as it came.
  const homography = multiply(toFrame, hs);
  return { name: reference.name, inliers, matches: count, corners: cornersOf(homography, reference), homography };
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
