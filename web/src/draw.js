// Draws a frame's draw list (made by the C++ side, src/render/draw/DrawList.h documents its
// bytes) on a CanvasRenderingContext2D, as the desktop's Cairo painter draws the same list.
//
//   import { drawList, ImageStore } from './draw.js';
//   const images = new ImageStore({ baseUrl: 'scene/', memory: () => Module.HEAPU8 });
//   const bytes = new Uint8Array(Module.HEAPU8.buffer, ptr, size);   // read at once: memory may grow
//   await images.load(bytes);      // the pictures the list names, each fetched once
//   drawList(ctx, bytes, images, devicePixelRatio);
//
// Texts arrive broken into lines and placed; this file only draws them, in the font family the
// list was measured with (options.font, "DejaVu Sans" unless told).

export const MAGIC = 0x314c4452; // "RDL1"
export const VERSION = 1;

export const Op = Object.freeze({
  CameraBackdrop: 1, Quad: 2, Rect: 3, Ellipse: 4, Lines: 5, Image: 6, Text: 7, ClipPush: 8, ClipPop: 9,
});

// The header's fields (DrawListHeader), or an Error saying what is wrong with the bytes.
export function readHeader(bytes) {
  if (bytes.byteLength < 48) throw new Error(`draw list: ${bytes.byteLength} bytes are shorter than its header`);
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u = (i) => v.getUint32(i * 4, true);
  const f = (i) => v.getFloat32(i * 4, true);
  const h = {
    magic: u(0), version: u(1), width: f(2), height: f(3), commandsOffset: u(4), commandsSize: u(5),
    stringsOffset: u(6), stringsSize: u(7), imagesOffset: u(8), imageCount: u(9), commandCount: u(10),
  };
  if (h.magic !== MAGIC) throw new Error('draw list: not a draw list (magic)');
  if (h.version !== VERSION) throw new Error(`draw list: version ${h.version}, this page reads ${VERSION}`);
  const within = (off, size) => off % 4 === 0 && off + size <= bytes.byteLength;
  if (!within(h.commandsOffset, h.commandsSize) || !within(h.stringsOffset, h.stringsSize) ||
      !within(h.imagesOffset, h.imageCount * 24)) {
    throw new Error('draw list: a section runs past its end');
  }
  return h;
}

// The list's image table: [{ index, width, height, path, pixels }].
export function readImages(bytes) {
  throw new Error('not yet');
}

// The pictures of the lists, each loaded once as an ImageBitmap: from baseUrl + path, or for a
// picture without a file from its pixels in memory() (the module's HEAPU8).
export class ImageStore {
  constructor({ baseUrl = '', memory = null } = {}) {
    this.baseUrl = baseUrl;
    this.memory = memory;
    this.bitmaps = new Map();
  }

  // Resolves once every picture the list names is loaded (or has failed, and then draws as
  // nothing).
  async load(bytes) {
    throw new Error('not yet');
  }

  // The bitmap of an image-table entry, or null while it is not loaded.
  get(entry) {
    return this.bitmaps.get(entry.path) || null;
  }
}

// Draws the list over what the canvas holds. dpr: canvas pixels per list pixel. options.font:
// the font family; options.backdrop: false leaves the camera's backdrop out (the page's video
// lies under the canvas). Returns the number of commands drawn.
export function drawList(ctx, bytes, images, dpr = 1, options = {}) {
  throw new Error('not yet');
}
