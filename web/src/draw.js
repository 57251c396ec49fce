// Draws a frame's draw list (made by the C++ side; src/render/draw/DrawList.h documents its
// bytes) on a CanvasRenderingContext2D, as the desktop's Cairo painter draws the same list.
//
//   import { drawList, ImageStore } from './draw.js';
//   const images = new ImageStore({ baseUrl: 'scene/', memory: () => Module.HEAPU8 });
//   const bytes = new Uint8Array(Module.HEAPU8.buffer, ptr, size);   // read at once: memory may grow
//   await images.load(bytes);      // the pictures the list names, each fetched once
//   drawList(ctx, bytes, images, devicePixelRatio);
//
// Texts arrive broken into lines and placed: this file only draws them, in the font family the
// list was measured with (options.font, "DejaVu Sans" unless told).

export const MAGIC = 0x314c4452; // "RDL1"
export const VERSION = 1;
const HEADER_BYTES = 48;
const IMAGE_BYTES = 24;
const NO_IMAGE = 0xffffffff;

export const Op = Object.freeze({
  CameraBackdrop: 1, Quad: 2, Rect: 3, Ellipse: 4, Lines: 5, Image: 6, Text: 7, ClipPush: 8, ClipPop: 9,
});

function view(bytes) {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

// The header's fields (DrawListHeader); throws an Error saying what is wrong with the bytes.
export function readHeader(bytes) {
  if (bytes.byteLength < HEADER_BYTES) {
    throw new Error(`draw list: ${bytes.byteLength} bytes are shorter than its header`);
  }
  const v = view(bytes);
  const u = (i) => v.getUint32(i * 4, true);
  const f = (i) => v.getFloat32(i * 4, true);
  const h = {
    magic: u(0), version: u(1), width: f(2), height: f(3), commandsOffset: u(4), commandsSize: u(5),
    stringsOffset: u(6), stringsSize: u(7), imagesOffset: u(8), imageCount: u(9), commandCount: u(10),
  };
  if (h.magic !== MAGIC) throw new Error('draw list: not a draw list (it does not begin with RDL1)');
  if (h.version !== VERSION) throw new Error(`draw list: version ${h.version}, this page reads ${VERSION}`);
  const within = (off, size) => off % 4 === 0 && off + size <= bytes.byteLength;
  if (!within(h.commandsOffset, h.commandsSize) || h.stringsOffset + h.stringsSize > bytes.byteLength ||
      !within(h.imagesOffset, h.imageCount * IMAGE_BYTES)) {
    throw new Error(`draw list: a section runs past its ${bytes.byteLength} bytes`);
  }
  return h;
}

const decoder = new TextDecoder('utf-8');

function stringAt(bytes, h, offset, length) {
  if (offset + length > h.stringsSize) return '';
  const at = h.stringsOffset + offset;
  return decoder.decode(bytes.subarray(at, at + length));
}

// The list's image table: [{ index, width, height, path, pixels }].
export function readImages(bytes, h = readHeader(bytes)) {
  const v = view(bytes);
  const out = [];
  for (let i = 0; i < h.imageCount; ++i) {
    const at = h.imagesOffset + i * IMAGE_BYTES;
    const u = (k) => v.getUint32(at + k * 4, true);
    out.push({ index: i, width: u(0), height: u(1), path: stringAt(bytes, h, u(2), u(3)), pixels: u(4) });
  }
  return out;
}

// The commands as plain objects, in order: { op, ... the op's fields } (DrawList.h's names).
export function readCommands(bytes, h = readHeader(bytes)) {
  const v = view(bytes);
  const out = [];
  let at = h.commandsOffset;
  const end = h.commandsOffset + h.commandsSize;
  for (let n = 0; n < h.commandCount && at + 4 <= end; ++n) {
    const word = v.getUint32(at, true);
    const size = (word >>> 8) * 4;
    if (size < 4 || at + size > end) break;
    const c = parseCommand(bytes, h, v, word & 0xff, at + 4, size - 4);
    if (c === null) break;
    out.push(c);
    at += size;
  }
  return out;
}

function parseCommand(bytes, h, v, op, at, size) {
  const f = (i) => v.getFloat32(at + i * 4, true);
  const u = (i) => v.getUint32(at + i * 4, true);
  const i32 = (i) => v.getInt32(at + i * 4, true);
  const colour = (i) => ({ r: f(i), g: f(i + 1), b: f(i + 2), a: f(i + 3) });
  const affine = () => [f(0), f(1), f(2), f(3), f(4), f(5)];
  const words = size / 4;
  const need = { 1: 3, 2: 26, 3: 20, 4: 19, 5: 12, 6: 17, 7: 13, 8: 10, 9: 0 }[op];
  if (need === undefined || words < need) return null;
  switch (op) {
    case Op.CameraBackdrop:
      return { op, up0: f(0), upX: f(1), upY: f(2) };
    case Op.Quad: {
      const toTexture = [], toScreen = [];
      for (let i = 0; i < 9; ++i) toTexture.push(f(5 + i)), toScreen.push(f(14 + i));
      return { op, image: u(0), colour: colour(1), toTexture, toScreen, maxW: f(23), rowFrom: i32(24), rowTo: i32(25) };
    }
    case Op.Rect:
      return { op, m: affine(), x: f(6), y: f(7), width: f(8), height: f(9), radius: f(10), fill: colour(11),
               stroke: colour(15), lineWidth: f(19) };
    case Op.Ellipse:
      return { op, m: affine(), cx: f(6), cy: f(7), rx: f(8), ry: f(9), fill: colour(10), stroke: colour(14),
               lineWidth: f(18) };
    case Op.Lines: {
      const count = u(11);
      if (count > (words - 12) / 4) return null;
      const segments = [];
      for (let i = 0; i < count; ++i) segments.push([f(12 + i * 4), f(13 + i * 4), f(14 + i * 4), f(15 + i * 4)]);
      return { op, m: affine(), colour: colour(6), lineWidth: f(10), segments };
    }
    case Op.Image:
      return { op, m: affine(), width: f(6), height: f(7), image: u(8), sx: f(9), sy: f(10), sw: f(11), sh: f(12),
               tint: colour(13) };
    case Op.Text: {
      const count = u(12);
      if (count > (words - 13) / 4) return null;
      const runs = [];
      for (let i = 0; i < count; ++i) {
        const k = 13 + i * 4;
        runs.push({ text: stringAt(bytes, h, u(k), u(k + 1)), x: f(k + 2), baseline: f(k + 3) });
      }
      return { op, m: affine(), size: f(6), bold: u(7) === 1, colour: colour(8), runs };
    }
    case Op.ClipPush:
      return { op, m: affine(), x: f(6), y: f(7), width: f(8), height: f(9) };
    case Op.ClipPop:
      return { op };
  }
  return null;
}

function css(c) {
  const k = (x) => Math.round(Math.min(1, Math.max(0, x)) * 255);
  return `rgba(${k(c.r)},${k(c.g)},${k(c.b)},${Math.min(1, Math.max(0, c.a))})`;
}

// The pictures of the lists, each loaded once as an ImageBitmap: from baseUrl + path, or for a
// picture without a file from its pixels in memory() (the module's HEAPU8), by address and size.
export class ImageStore {
  constructor({ baseUrl = '', memory = null } = {}) {
    this.baseUrl = baseUrl;
    this.memory = memory;
    this.bitmaps = new Map();
    this.pending = new Map();
    this.failed = new Map(); // key -> the reason
  }

  static key(entry) {
    return entry.path || `#${entry.pixels}:${entry.width}x${entry.height}`;
  }

  // Resolves once every picture the list names is loaded (or has failed: it then draws as
  // nothing, and failed says why).
  async load(bytes) {
    const jobs = [];
    for (const entry of readImages(bytes)) {
      const key = ImageStore.key(entry);
      if (this.bitmaps.has(key) || this.failed.has(key)) continue;
      if (!this.pending.has(key)) this.pending.set(key, this.#fetch(key, entry));
      jobs.push(this.pending.get(key));
    }
    await Promise.all(jobs);
  }

  async #fetch(key, entry) {
    try {
      let bitmap;
      if (entry.path) {
        const response = await fetch(new URL(entry.path, new URL(this.baseUrl, globalThis.location?.href)));
        if (!response.ok) throw new Error(`${entry.path}: HTTP ${response.status}`);
        bitmap = await createImageBitmap(await response.blob());
      } else {
        const heap = this.memory?.();
        const n = entry.width * entry.height * 4;
        if (!heap || !entry.pixels || entry.pixels + n > heap.byteLength) throw new Error('no pixels in memory');
        const rgba = new Uint8ClampedArray(heap.buffer.slice(entry.pixels, entry.pixels + n));
        bitmap = await createImageBitmap(new ImageData(rgba, entry.width, entry.height));
      }
      this.bitmaps.set(key, bitmap);
    } catch (e) {
      this.failed.set(key, String(e.message || e));
    } finally {
      this.pending.delete(key);
    }
  }

  // The bitmap of an image-table entry, or null while it is not loaded.
  bitmapFor(entry) {
    return this.bitmaps.get(ImageStore.key(entry)) || null;
  }
}

// A picture multiplied by a tint, made once per picture and tint.
const tinted = new WeakMap();
function tintedImage(bitmap, c) {
  if (c.r >= 1 && c.g >= 1 && c.b >= 1) return bitmap;
  let byTint = tinted.get(bitmap);
  if (!byTint) tinted.set(bitmap, (byTint = new Map()));
  const key = `${c.r},${c.g},${c.b}`;
  let canvas = byTint.get(key);
  if (!canvas) {
    canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const t = canvas.getContext('2d');
    t.drawImage(bitmap, 0, 0);
    t.globalCompositeOperation = 'multiply';
    t.fillStyle = css({ r: c.r, g: c.g, b: c.b, a: 1 });
    t.fillRect(0, 0, bitmap.width, bitmap.height);
    t.globalCompositeOperation = 'destination-in';
    t.drawImage(bitmap, 0, 0);
    byTint.set(key, canvas);
  }
  return canvas;
}

function roundedRect(ctx, x, y, w, h, radius) {
  const r = Math.min(radius, w / 2, h / 2);
  ctx.beginPath();
  if (!(r > 0)) {
    ctx.rect(x, y, w, h);
    return;
  }
  ctx.arc(x + w - r, y + r, r, -Math.PI / 2, 0);
  ctx.arc(x + w - r, y + h - r, r, 0, Math.PI / 2);
  ctx.arc(x + r, y + h - r, r, Math.PI / 2, Math.PI);
  ctx.arc(x + r, y + r, r, Math.PI, (3 * Math.PI) / 2);
  ctx.closePath();
}

function fillAndStroke(ctx, fill, stroke, lineWidth) {
  if (fill.a > 0) {
    ctx.fillStyle = css(fill);
    ctx.fill();
  }
  if (stroke.a > 0 && lineWidth > 0) {
    ctx.lineWidth = lineWidth;
    ctx.strokeStyle = css(stroke);
    ctx.stroke();
  }
}

// Sky and ground by the world height of the camera's rays: linear on the screen, so a linear
// gradient with the desktop's colours at its stops (the desktop adds a fixed grain).
function drawBackdrop(ctx, c, width, height) {
  const sky = (t) => ({ r: (205 - 110 * t) / 255, g: (222 - 70 * t) / 255, b: (242 - 10 * t) / 255, a: 1 });
  const ground = (t) => ({ r: (118 - 40 * t) / 255, g: (150 - 45 * t) / 255, b: (84 - 30 * t) / 255, a: 1 });
  const g2 = c.upX * c.upX + c.upY * c.upY;
  if (!(g2 > 0)) {
    ctx.fillStyle = css(c.up0 >= 0 ? sky(Math.min(c.up0, 1.2)) : ground(Math.min(-c.up0, 1.5)));
    ctx.fillRect(0, 0, width, height);
    return;
  }
  // The point where up = u lies on the line through at(u) across the gradient.
  const at = (u) => [((u - c.up0) * c.upX) / g2, ((u - c.up0) * c.upY) / g2];
  const [x0, y0] = at(-1.5), [x1, y1] = at(1.2);
  const gradient = ctx.createLinearGradient(x0, y0, x1, y1);
  const offset = (u) => (u + 1.5) / 2.7;
  gradient.addColorStop(0, css(ground(1.5)));
  gradient.addColorStop(offset(0), css(ground(0)));
  gradient.addColorStop(offset(0), css(sky(0)));
  gradient.addColorStop(1, css(sky(1.2)));
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, width, height);
}

// A picture in perspective: cut into cells small enough that each is drawn with a plain affine
// transform; cells with a corner nearer than the near bound are left out.
function drawQuad(ctx, c, bitmap, dpr) {
  const g = c.toScreen;
  const near = c.maxW > 0 ? 1 / c.maxW : 0;
  const project = (u, v) => {
    const z = g[6] * u + g[7] * v + g[8];
    return z > near ? [(g[0] * u + g[1] * v + g[2]) / z, (g[3] * u + g[4] * v + g[5]) / z] : null;
  };
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  if (!bitmap) {
    const corners = [project(0, 0), project(1, 0), project(1, 1), project(0, 1)];
    if (corners.some((p) => p === null)) return;
    ctx.beginPath();
    ctx.moveTo(...corners[0]);
    for (const p of corners.slice(1)) ctx.lineTo(...p);
    ctx.closePath();
    ctx.fillStyle = css(c.colour);
    ctx.fill();
    return;
  }
  const n = 8;
  const w = bitmap.width, h = bitmap.height;
  const grid = [];
  for (let j = 0; j <= n; ++j) {
    const row = [];
    for (let i = 0; i <= n; ++i) row.push(project(i / n, j / n));
    grid.push(row);
  }
  ctx.imageSmoothingEnabled = false;
  for (let j = 0; j < n; ++j) {
    for (let i = 0; i < n; ++i) {
      const p00 = grid[j][i], p10 = grid[j][i + 1], p01 = grid[j + 1][i], p11 = grid[j + 1][i + 1];
      if (!p00 || !p10 || !p01 || !p11) continue;
      // The cell, grown by half a pixel from its middle so that neighbours leave no seam.
      const mx = (p00[0] + p10[0] + p01[0] + p11[0]) / 4, my = (p00[1] + p10[1] + p01[1] + p11[1]) / 4;
      const grow = (p) => {
        const dx = p[0] - mx, dy = p[1] - my, d = Math.hypot(dx, dy) || 1;
        return [p[0] + (dx / d) * 0.5, p[1] + (dy / d) * 0.5];
      };
      ctx.save();
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
      ctx.beginPath();
      ctx.moveTo(...grow(p00));
      ctx.lineTo(...grow(p10));
      ctx.lineTo(...grow(p11));
      ctx.lineTo(...grow(p01));
      ctx.closePath();
      ctx.clip();
      // Picture pixels (tx, ty) of the cell onto the screen, by its top and left edges.
      const u0 = (i / n) * w, v0 = (j / n) * h, du = w / n, dv = h / n;
      const a = (p10[0] - p00[0]) / du, b = (p10[1] - p00[1]) / du;
      const cc = (p01[0] - p00[0]) / dv, d = (p01[1] - p00[1]) / dv;
      const e = p00[0] - a * u0 - cc * v0, f = p00[1] - b * u0 - d * v0;
      ctx.setTransform(dpr * a, dpr * b, dpr * cc, dpr * d, dpr * e, dpr * f);
      ctx.drawImage(bitmap, 0, 0);
      ctx.restore();
    }
  }
  ctx.imageSmoothingEnabled = true;
}

// Draws the list over what the canvas holds. dpr: canvas pixels per list pixel. options.font:
// the font family; options.backdrop: false leaves the camera's backdrop out (the page's video
// lies under the canvas). images: an ImageStore, or a Map from picture path to a bitmap.
// Returns the number of commands drawn.
export function drawList(ctx, bytes, images, dpr = 1, options = {}) {
  const h = readHeader(bytes);
  const table = readImages(bytes, h);
  const family = options.font || 'DejaVu Sans';
  const bitmapOf = (index) => {
    if (index === NO_IMAGE || index >= table.length || !images) return null;
    const entry = table[index];
    return typeof images.bitmapFor === 'function' ? images.bitmapFor(entry) : images.get(entry.path) || null;
  };
  const setMatrix = (m) => ctx.setTransform(dpr * m[0], dpr * m[1], dpr * m[2], dpr * m[3], dpr * m[4], dpr * m[5]);
  let clips = 0;
  let drawn = 0;
  ctx.save();
  for (const c of readCommands(bytes, h)) {
    ++drawn;
    ctx.globalAlpha = 1;
    switch (c.op) {
      case Op.CameraBackdrop:
        if (options.backdrop === false) break;
        ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
        drawBackdrop(ctx, c, h.width, h.height);
        break;
      case Op.Quad: {
        const bitmap = bitmapOf(c.image);
        if (c.image !== NO_IMAGE && !bitmap) break;
        drawQuad(ctx, c, bitmap, dpr);
        break;
      }
      case Op.Rect:
        setMatrix(c.m);
        roundedRect(ctx, c.x, c.y, c.width, c.height, c.radius);
        fillAndStroke(ctx, c.fill, c.stroke, c.lineWidth);
        break;
      case Op.Ellipse:
        if (!(c.rx > 0) || !(c.ry > 0)) break;
        setMatrix(c.m);
        ctx.beginPath();
        ctx.ellipse(c.cx, c.cy, c.rx, c.ry, 0, 0, 2 * Math.PI);
        fillAndStroke(ctx, c.fill, c.stroke, c.lineWidth);
        break;
      case Op.Lines:
        setMatrix(c.m);
        ctx.beginPath();
        for (const [x0, y0, x1, y1] of c.segments) {
          ctx.moveTo(x0, y0);
          ctx.lineTo(x1, y1);
        }
        ctx.lineCap = 'butt';
        fillAndStroke(ctx, { a: 0 }, c.colour, c.lineWidth);
        break;
      case Op.Image: {
        const bitmap = bitmapOf(c.image);
        if (!bitmap || !(c.sw > 0) || !(c.sh > 0)) break;
        setMatrix(c.m);
        ctx.globalAlpha = Math.min(1, Math.max(0, c.tint.a));
        ctx.imageSmoothingEnabled = true;
        ctx.imageSmoothingQuality = 'high';
        ctx.drawImage(tintedImage(bitmap, c.tint), c.sx, c.sy, c.sw, c.sh, 0, 0, c.width, c.height);
        break;
      }
      case Op.Text:
        setMatrix(c.m);
        ctx.font = `${c.bold ? 'bold ' : ''}${c.size}px "${family}"`;
        ctx.textAlign = 'left';
        ctx.textBaseline = 'alphabetic';
        ctx.fillStyle = css(c.colour);
        for (const run of c.runs) if (run.text) ctx.fillText(run.text, run.x, run.baseline);
        break;
      case Op.ClipPush:
        ctx.save();
        setMatrix(c.m);
        ctx.beginPath();
        ctx.rect(c.x, c.y, c.width, c.height);
        ctx.clip();
        ++clips;
        break;
      case Op.ClipPop:
        if (clips > 0) {
          ctx.restore();
          --clips;
        }
        break;
    }
  }
  for (; clips > 0; --clips) ctx.restore();
  ctx.restore();
  return drawn;
}
