// The picture detector, off the page's thread: OpenCV's JavaScript build finds the tour's printed
// pictures in camera frames, with the desktop detector's algorithm (src/detect/PictureDetector.h)
// and the thresholds of its one JSON file (detector.json), so a picture found on the desktop is
// found on the phone. One step differs: a frame descriptor's two nearest in each picture come from
// hash tables, not brute force, which opencv-js is too slow for (see NearestIndex).
//
// Messages in:
//   {type: 'init', opencv: URL, config: URL, pictures: [{name, bytes: ArrayBuffer (PNG or JPEG)}]}
//   {type: 'frame', id, bitmap: ImageBitmap}            (transferred; the worker closes it)
//   {type: 'frame', id, width, height, rgba: ArrayBuffer}
// Messages out:
//   {type: 'ready', pictures: [{name, width, height, features}], longSide, lostAfterFrames, ms}
//   {type: 'result', id, width, height, found: [{name, inliers, matches, corners, homography}], ms,
//    stages: {features, matching, fitting} (ms)}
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

self.onmessage = (event) => {
  const message = event.data;
  const run = message.type === 'init' ? init(message) : frame(message);
  run.catch((error) => self.postMessage({
    type: 'error', during: message.type, id: message.id, message: String(error && error.message ? error.message : error),
  }));
};

// Resolves with nothing: the module object is a thenable whose `then` calls back with itself, so
// a promise resolved with it never settles.
async function loadOpenCV(url) {
  importScripts(url);
  const module = self.cv;
  // The build instantiates its inlined wasm asynchronously; Mat exists once it has.
  if (!module.Mat) await new Promise((ready) => (module.onRuntimeInitialized = () => ready()));
  cv = module;
}

async function init({ opencv, config: configUrl, pictures }) {
  const started = performance.now();
  const [, response] = await Promise.all([loadOpenCV(opencv), fetch(configUrl)]);
  if (!response.ok) throw new Error(`${configUrl}: ${response.status} ${response.statusText}`);
  config = await response.json();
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
  const gray = grayOf(bitmap, Math.round(width * scale), Math.round(height * scale));
  bitmap.close();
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

// Draws the picture at the given size and returns it as one grey channel.
function grayOf(source, width, height) {
  if (!canvas) {
    canvas = new OffscreenCanvas(width, height);
    context = canvas.getContext('2d', { willReadFrequently: true });
  }
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  context.drawImage(source, 0, 0, width, height);
  const rgba = cv.matFromImageData(context.getImageData(0, 0, width, height));
  const gray = new cv.Mat();
  cv.cvtColor(rgba, gray, cv.COLOR_RGBA2GRAY);
  rgba.delete();
  return gray;
}

function frameGray(message, longSide) {
  const width = message.bitmap ? message.bitmap.width : message.width;
  const height = message.bitmap ? message.bitmap.height : message.height;
  const scale = Math.min(1, longSide / Math.max(width, height));
  const w = Math.round(width * scale);
  const h = Math.round(height * scale);
  if (message.bitmap) {
    const gray = grayOf(message.bitmap, w, h);
    message.bitmap.close();
    return { gray, width, height, scale };
  }
  const rgba = new cv.Mat(height, width, cv.CV_8UC4);
  rgba.data.set(new Uint8Array(message.rgba));
  const full = new cv.Mat();
  cv.cvtColor(rgba, full, cv.COLOR_RGBA2GRAY);
  rgba.delete();
  if (scale === 1) return { gray: full, width, height, scale };
  const gray = new cv.Mat();
  cv.resize(full, gray, new cv.Size(w, h), 0, 0, cv.INTER_AREA);
  full.delete();
  return { gray, width, height, scale };
}

async function frame(message) {
  if (!cv) throw new Error('a frame came before the detector was initialised');
  const started = performance.now();
  const { gray, width, height, scale } = frameGray(message, config.frame.longSide);
  const keypoints = new cv.KeyPointVector();
  const descriptors = new cv.Mat();
  const none = new cv.Mat();
  let found = [];
  const stages = { features: 0, matching: 0, fitting: 0 };
  try {
    orbFrame.detectAndCompute(gray, none, keypoints, descriptors);
    stages.features = performance.now() - started;
    const points = new Float32Array(keypoints.size() * 2);
    const responses = new Float32Array(keypoints.size());
    for (let i = 0; i < keypoints.size(); i++) {
      const { pt, response } = keypoints.get(i);
      points[2 * i] = pt.x;
      points[2 * i + 1] = pt.y;
      responses[i] = response;
    }
    if (descriptors.rows >= 2 && index) {
      found = matchAll(descriptors, points, responses, gray.cols, gray.rows, scale, stages);
    }
  } finally {
    gray.delete();
    none.delete();
    keypoints.delete();
    descriptors.delete();
  }
  const ms = performance.now() - started;
  self.postMessage({ type: 'result', id: message.id, width, height, found, ms, stages });
}

// Every picture's descriptors stacked (8 words of 32 bits a descriptor), the picture and the
// keypoint of each row, and an index of them for the two nearest of a frame descriptor.
let all = null;
let rowPicture = null;
let rowKeypoint = null;
let index = null;

function stack() {
  const rows = references.reduce((n, r) => n + r.descriptors.rows, 0);
  if (rows === 0) return;
  all = new Uint32Array(rows * 8);
  rowPicture = new Int32Array(rows);
  rowKeypoint = new Int32Array(rows);
  let row = 0;
  references.forEach((r, p) => {
    new Uint8Array(all.buffer).set(r.descriptors.data, row * 32);
    for (let i = 0; i < r.descriptors.rows; i++, row++) {
      rowPicture[row] = p;
      rowKeypoint[row] = i;
    }
  });
  index = new NearestIndex(all, rows, rowPicture, references.length);
}

// Set bits of every 16-bit number.
const BITS = new Uint8Array(65536);
for (let i = 1; i < 65536; i++) BITS[i] = (i & 1) + BITS[i >>> 1];

// A frame descriptor's two nearest in each picture by Hamming distance, from locality-sensitive
// hash tables over all pictures' descriptors: each table keys a descriptor by KEY_BITS of its
// 256 bits (those nearest to half ones, dealt out in turn), and a query looks in its own bucket
// and in those one bit away (FLANN's LSH index for binary descriptors, the usual stand-in for
// brute force). Brute force over the demo's eleven pictures costs opencv-js about 165 ms a
// frame (bench/detect_web.mjs, matching); this about 16 ms, and it finds the picture in as many
// rendered views as brute force (61 of 77 views of them at 0.4 to 1.5 m, turned up to 60°).
// Eight tables save a quarter of the time and lose one view in thirty.
const TABLES = 12;
const KEY_BITS = 14;
// Buckets fuller than these (descriptors) hold a pattern too common to tell pictures apart and
// are passed over; the other tables find a true neighbour there.
const BUCKET_CAP = 64;
const PROBE_CAP = 16;
// Bits: a nearest found farther than this is only what the probed buckets held; the tables
// reach a true nearest so far reliably, and a true ORB match is nearer still.
const REACH = 64;

class NearestIndex {
  // words: 8 per descriptor; picture: the picture of each row, 0 to pictures - 1.
  constructor(words, rows, picture, pictures) {
    this.words = words;
    this.picture = picture;
    this.seen = new Int32Array(rows);
    this.stamp = 0;
    this.pictureStamp = new Int32Array(pictures);
    this.bestRow = new Int32Array(pictures);
    this.bestDistance = new Int32Array(pictures);
    this.secondDistance = new Int32Array(pictures);
    this.touched = new Int32Array(pictures);
    // Keys from the bits nearest to half ones over the learned descriptors, dealt out to the
    // tables in turn: a bit that is nearly always 0 splits nothing, and the buckets fill evenly.
    const ones = new Float64Array(256);
    for (let r = 0; r < rows; r++) {
      for (let b = 0; b < 256; b++) ones[b] += (words[r * 8 + (b >>> 5)] >>> (b & 31)) & 1;
    }
    const order = Array.from({ length: 256 }, (_, b) => b).sort(
        (a, b) => Math.abs(ones[a] / rows - 0.5) - Math.abs(ones[b] / rows - 0.5) || a - b);
    this.bits = [];
    this.starts = [];
    this.rows = [];
    for (let t = 0; t < TABLES; t++) {
      const bits = new Int32Array(KEY_BITS);
      for (let j = 0; j < KEY_BITS; j++) bits[j] = order[j * TABLES + t];
      const keys = new Int32Array(rows);
      const counts = new Int32Array((1 << KEY_BITS) + 1);
      for (let r = 0; r < rows; r++) counts[(keys[r] = this.key(bits, words, r * 8)) + 1]++;
      for (let k = 0; k < 1 << KEY_BITS; k++) counts[k + 1] += counts[k];
      const fill = counts.slice(0, 1 << KEY_BITS);
      const items = new Int32Array(rows);
      for (let r = 0; r < rows; r++) items[fill[keys[r]]++] = r;
      this.bits.push(bits);
      this.starts.push(counts);
      this.rows.push(items);
    }
  }

  key(bits, words, offset) {
    let key = 0;
    for (let j = 0; j < KEY_BITS; j++) {
      const b = bits[j];
      key |= ((words[offset + (b >>> 5)] >>> (b & 31)) & 1) << j;
    }
    return key;
  }

  // For one query, every picture's two nearest among the descriptors the probed buckets hold:
  // calls visit(picture, nearest row, its distance, second distance) for each picture with a
  // candidate. A second that was not found counts as REACH + 1 bits away: the tables find what
  // is nearer than that.
  // Only rows of pictures whose `alive` entry is 1 count.
  nearestTwoPerPicture(query, offset, alive, visit) {
    const { words, seen, bestRow, bestDistance, secondDistance, touched, picture } = this;
    const stamp = ++this.stamp;
    let count = 0;
    const q0 = query[offset], q1 = query[offset + 1], q2 = query[offset + 2], q3 = query[offset + 3];
    const q4 = query[offset + 4], q5 = query[offset + 5], q6 = query[offset + 6], q7 = query[offset + 7];
    for (let t = 0; t < TABLES; t++) {
      const key = this.key(this.bits[t], query, offset);
      const starts = this.starts[t];
      const items = this.rows[t];
      for (let probe = -1; probe < KEY_BITS; probe++) {
        const k = probe < 0 ? key : key ^ (1 << probe);
        const end = starts[k + 1];
        if (end - starts[k] > (probe < 0 ? BUCKET_CAP : PROBE_CAP)) continue;
        for (let i = starts[k]; i < end; i++) {
          const r = items[i];
          if (seen[r] === stamp) continue;
          seen[r] = stamp;
          const p = picture[r];
          if (alive[p] === 0) continue;
          const o = r << 3;
          let x = q0 ^ words[o], d = BITS[x & 0xffff] + BITS[x >>> 16];
          x = q1 ^ words[o + 1]; d += BITS[x & 0xffff] + BITS[x >>> 16];
          x = q2 ^ words[o + 2]; d += BITS[x & 0xffff] + BITS[x >>> 16];
          x = q3 ^ words[o + 3]; d += BITS[x & 0xffff] + BITS[x >>> 16];
          x = q4 ^ words[o + 4]; d += BITS[x & 0xffff] + BITS[x >>> 16];
          x = q5 ^ words[o + 5]; d += BITS[x & 0xffff] + BITS[x >>> 16];
          x = q6 ^ words[o + 6]; d += BITS[x & 0xffff] + BITS[x >>> 16];
          x = q7 ^ words[o + 7]; d += BITS[x & 0xffff] + BITS[x >>> 16];
          if (this.pictureStamp[p] !== stamp) {
            this.pictureStamp[p] = stamp;
            touched[count++] = p;
            bestRow[p] = r;
            bestDistance[p] = d;
            secondDistance[p] = REACH + 1;
          } else if (d < bestDistance[p]) {
            secondDistance[p] = bestDistance[p];
            bestRow[p] = r;
            bestDistance[p] = d;
          } else if (d < secondDistance[p]) {
            secondDistance[p] = d;
          }
        }
      }
    }
    for (let i = 0; i < count; i++) {
      const p = touched[i];
      visit(p, bestRow[p], bestDistance[p], secondDistance[p]);
    }
  }
}

// The frame's features against each picture: a feature's two nearest in that picture, kept for
// it when the nearest is close enough and well ahead of the second; then per picture a robust
// homography, its inliers and the shape it gives the picture, in the scaled frame's pixels.
function matchAll(frameDescriptors, framePoints, responses, frameWidth, frameHeight, scale, stages) {
  const started = performance.now();
  const { ratio, minMatches, maxDistance, screenFeatures = 0, screenMatches = 0 } = config.match;
  // Screening: the frame's screenFeatures strongest features against every picture first; only
  // a picture with screenMatches good matches among them is matched with the rest.
  const order = Array.from(responses.keys()).sort((a, b) => responses[b] - responses[a] || a - b);
  const screened = Math.min(order.length, screenFeatures);
  const alive = new Uint8Array(references.length).fill(1);
  const d = frameDescriptors.data;
  const query = new Uint32Array(d.buffer.slice(d.byteOffset, d.byteOffset + d.length));
  const reach = Math.min(maxDistance ?? REACH, REACH);
  const byPicture = references.map(() => []);
  for (let i = 0; i < order.length; i++) {
    if (i === screened) {
      byPicture.forEach((matches, p) => (alive[p] = matches.length / 2 >= screenMatches ? 1 : 0));
      if (!alive.includes(1)) break;
    }
    const q = order[i];
    index.nearestTwoPerPicture(query, q * 8, alive, (p, row, best, second) => {
      if (best <= reach && best < ratio * second) byPicture[p].push(q, rowKeypoint[row]);
    });
  }
  // In the frame's own feature order, as the desktop hands them to the homography.
  byPicture.forEach((matches, p) => {
    const pairs = [];
    for (let i = 0; i < matches.length; i += 2) pairs.push([matches[i], matches[i + 1]]);
    pairs.sort((a, b) => a[0] - b[0]);
    byPicture[p] = pairs.flat();
  });
  const matched = performance.now();
  stages.matching = matched - started;
  // A picture with fewer matches than the inliers it needs cannot pass: no RANSAC for it.
  const needed = Math.max(minMatches, config.homography.minInliers);
  const found = [];
  byPicture.forEach((matches, p) => {
    if (matches.length / 2 >= needed) {
      const hit = fit(references[p], matches, framePoints, frameWidth * frameHeight, 1 / scale);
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

function fit(reference, matches, framePoints, frameArea, unscale) {
  const h = config.homography;
  const count = matches.length / 2;
  const from = new cv.Mat(count, 1, cv.CV_32FC2);
  const to = new cv.Mat(count, 1, cv.CV_32FC2);
  for (let i = 0; i < count; i++) {
    const [q, r] = [matches[2 * i], matches[2 * i + 1]];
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
