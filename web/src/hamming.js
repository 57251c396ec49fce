// Hamming distances between ORB descriptors (256 bits, 32 bytes) for the picture detector's
// worker: the nearest and second nearest of a frame descriptor among a picture's descriptors,
// by brute force as the desktop detector does. Plain JavaScript has no population count and
// 32-bit words only (a table-driven loop is about ten times slower), so the loop is a few dozen
// bytes of WebAssembly, assembled here: four 64-bit xors and popcnts a descriptor, which the
// engine turns into the processor's own instructions. No build step and no file to fetch.
//
// Loaded with importScripts() in the worker (or any script): self.HammingMatcher.
'use strict';
(function () {
  // WebAssembly opcodes used below.
  const BLOCK = 0x02, LOOP = 0x03, IF = 0x04, ELSE = 0x05, END = 0x0b, BR = 0x0c, BR_IF = 0x0d, VOID = 0x40;
  const GET = 0x20, SET = 0x21, I32 = 0x41, I64_LOAD = 0x29, I32_STORE = 0x36;
  const I32_LT_S = 0x48, I32_GE_U = 0x4f, I32_ADD = 0x6a, I64_POPCNT = 0x7b, I64_ADD = 0x7c, I64_XOR = 0x85;
  const I32_WRAP = 0xa7;
  // nearestTwo(query, rows, n, out, cap): byte addresses of one descriptor and of n descriptors
  // one after the other; writes the nearest's distance, the second's and the nearest's index
  // (0 to n - 1) as three 32-bit numbers at out. Distances of `cap` or more are not told apart:
  // both read `cap` then. That lets a row be passed over once its first three words are as far
  // as the second nearest so far, which most rows are.
  const [q, rows, n, out, cap, r, d, best, second, at, q0] = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
  const load = (base, word) => [GET, base, I64_LOAD, 3, word * 8];  // align 2^3, byte offset
  const words = (from, to) => {
    const ops = [];
    for (let w = from; w < to; w++) {
      ops.push(GET, q0 + w, ...load(rows, w), I64_XOR, I64_POPCNT);
      if (w > from) ops.push(I64_ADD);
    }
    return [...ops, I32_WRAP];
  };
  const body = [
    0x02, 5, 0x7f, 4, 0x7e,  // locals: r d best second at (i32), q0..q3 (i64)
    ...[0, 1, 2, 3].flatMap((w) => [...load(q, w), SET, q0 + w]),
    GET, cap, SET, best, GET, cap, SET, second,
    BLOCK, VOID, LOOP, VOID,
    GET, r, GET, n, I32_GE_U, BR_IF, 1,
    ...words(0, 3), SET, d,
    GET, d, GET, second, I32_LT_S, IF, VOID,
    GET, d, ...words(3, 4), I32_ADD, SET, d,
    GET, d, GET, best, I32_LT_S, IF, VOID,
    GET, best, SET, second, GET, d, SET, best, GET, r, SET, at,
    ELSE,
    GET, d, GET, second, I32_LT_S, IF, VOID, GET, d, SET, second, END,
    END,
    END,
    GET, rows, I32, 32, I32_ADD, SET, rows,
    GET, r, I32, 1, I32_ADD, SET, r,
    BR, 0, END, END,
    GET, out, GET, best, I32_STORE, 2, 0,
    GET, out, GET, second, I32_STORE, 2, 4,
    GET, out, GET, at, I32_STORE, 2, 8,
    END,
  ];
  const leb = (v) => {
    const bytes = [];
    do {
      let b = v & 0x7f;
      v >>>= 7;
      if (v) b |= 0x80;
      bytes.push(b);
    } while (v);
    return bytes;
  };
  const section = (id, bytes) => [id, ...leb(bytes.length), ...bytes];
  const name = (s) => [s.length, ...Array.from(s, (c) => c.charCodeAt(0))];
  const code = [...leb(body.length), ...body];
  const bytes = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(1, [1, 0x60, 5, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0]),    // type: (i32 x 5) -> ()
    ...section(2, [1, ...name('env'), ...name('memory'), 0x02, 0x00, 1]),  // memory, 1 page at least
    ...section(3, [1, 0]),                                             // one function of that type
    ...section(7, [1, ...name('nearestTwo'), 0x00, 0]),
    ...section(10, [1, ...code]),
  ]);
  const compiled = new WebAssembly.Module(bytes);

  // Every picture's descriptors, learned once, and room for a frame's.
  class HammingMatcher {
    // descriptors: one Uint8Array of 32-byte rows per picture.
    constructor(descriptors) {
      this.rows = descriptors.reduce((sum, d) => sum + d.length / 32, 0);
      this.pictureRows = [0];
      for (const d of descriptors) this.pictureRows.push(this.pictureRows[this.pictureRows.length - 1] + d.length / 32);
      this.referencesAt = 64;
      this.frameAt = this.referencesAt + this.rows * 32;
      this.memory = new WebAssembly.Memory({ initial: this.pagesFor(0) });
      this.nearest = new WebAssembly.Instance(compiled, { env: { memory: this.memory } }).exports.nearestTwo;
      this.bytes = new Uint8Array(this.memory.buffer);
      descriptors.forEach((d, p) => this.bytes.set(d, this.referencesAt + this.pictureRows[p] * 32));
      this.result = new Int32Array(this.memory.buffer, 0, 3);
    }

    pagesFor(frameRows) {
      return Math.ceil((this.frameAt + frameRows * 32) / 65536) || 1;
    }

    // A frame's descriptors (32-byte rows), kept until the next frame.
    setFrame(descriptors) {
      const pages = this.pagesFor(descriptors.length / 32);
      if (pages > this.memory.buffer.byteLength / 65536) {
        this.memory.grow(pages - this.memory.buffer.byteLength / 65536);
        this.bytes = new Uint8Array(this.memory.buffer);
        this.result = new Int32Array(this.memory.buffer, 0, 3);
      }
      this.bytes.set(descriptors, this.frameAt);
    }

    // The frame descriptor q against picture p: [nearest distance, second distance, the
    // nearest's row within the picture], in an array reused by the next call. Distances of
    // `cap` bits or more read as `cap`.
    nearestTwo(q, p, cap = 257) {
      const begin = this.pictureRows[p];
      this.nearest(this.frameAt + q * 32, this.referencesAt + begin * 32, this.pictureRows[p + 1] - begin, 0, cap);
      return this.result;
    }

    // Good matches of the frame's descriptors order[from..to) in picture p, appended to `out` as
    // [descriptor, picture row]: the nearest kept when at most `maxDistance` bits away and
    // below `ratio` times the second nearest (compared in 32-bit floats, as the desktop does).
    matches(p, order, from, to, { ratio, maxDistance }, out) {
      const ratio32 = Math.fround(ratio);
      // Distances from here on cannot change whether a match is kept (the nearest must be
      // within maxDistance, the second beyond it over the ratio): the matcher need not tell them apart.
      const cap = Math.floor(maxDistance / ratio32) + 2;
      for (let i = from; i < to; i++) {
        const q = order[i];
        const [best, second, r] = this.nearestTwo(q, p, cap);
        if (best <= maxDistance && best < Math.fround(ratio32 * second)) out.push([q, r]);
      }
      return out;
    }

    // Picture p's good matches among all the frame's descriptors, screened: its
    // match.screenFeatures strongest first (order: strongest first), and the rest only when
    // those gave match.screenMatches good matches; in the frame's own descriptor order.
    screenedMatches(p, order, match) {
      const pairs = [];
      if (this.pictureRows[p + 1] - this.pictureRows[p] < 2) return pairs;
      const screened = Math.min(order.length, match.screenFeatures);
      this.matches(p, order, 0, screened, match, pairs);
      if (pairs.length < match.screenMatches) return pairs;
      this.matches(p, order, screened, order.length, match, pairs);
      return pairs.sort((a, b) => a[0] - b[0]);
    }
  }

  self.HammingMatcher = HammingMatcher;
})();
