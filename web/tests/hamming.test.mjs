// The picture detector's Hamming matcher (web/src/hamming.js, hand-assembled WebAssembly) gives
// the nearest and second nearest descriptor that a plain brute force gives, for descriptors
// near and far, with ties, and past its distance cap. Runs under node alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import vm from 'node:vm';
import { repoDir } from './support/browser.mjs';

const scope = { WebAssembly };
scope.self = scope;
vm.runInNewContext(await readFile(join(repoDir, 'web', 'src', 'hamming.js'), 'utf8'), scope);
const { HammingMatcher } = scope;

function random(seed) {
  let state = seed >>> 0;
  return () => (state = (state * 1664525 + 1013904223) >>> 0);
}

// `count` descriptors of 32 bytes.
function descriptors(count, next) {
  const out = new Uint8Array(count * 32);
  for (let i = 0; i < out.length; i++) out[i] = next() >>> 24;
  return out;
}

// The descriptor with `bits` of its bits flipped, spread over all four 64-bit words.
function flipped(from, bits) {
  const out = Uint8Array.from(from);
  for (let k = 0; k < bits; k++) {
    const bit = (k * 67) % 256;
    out[bit >>> 3] ^= 1 << (bit & 7);
  }
  return out;
}

function plain(query, rows, cap) {
  let best = cap, second = cap, at = 0;
  for (let r = 0; r < rows.length / 32; r++) {
    let d = 0;
    for (let i = 0; i < 32; i++) {
      let x = query[i] ^ rows[r * 32 + i];
      for (; x; x &= x - 1) d++;
    }
    d = Math.min(d, cap);
    if (d < best) [second, best, at] = [best, d, r];
    else if (d < second) second = d;
  }
  return [best, second, at];
}

test('the nearest two of each frame descriptor in each picture are a brute force\'s', () => {
  const next = random(5);
  const pictures = [descriptors(300, next), descriptors(1, next), descriptors(57, next)];
  const frame = descriptors(40, next);
  // Frame descriptors 0 to 9 lie a few bits from a row of picture 0; 10 and 11 tie between
  // two rows of picture 2 (the first of them is the nearest, as in a brute force).
  for (let q = 0; q < 10; q++) frame.set(flipped(pictures[0].subarray(q * 31 * 32, q * 31 * 32 + 32), q * 3), q * 32);
  const twin = pictures[2].subarray(5 * 32, 6 * 32);
  pictures[2].set(twin, 40 * 32);
  frame.set(flipped(twin, 7), 10 * 32);
  frame.set(twin, 11 * 32);
  const matcher = new HammingMatcher(pictures);
  matcher.setFrame(frame);
  for (const cap of [257, 70, 20]) {
    for (let q = 0; q < frame.length / 32; q++) {
      pictures.forEach((rows, p) => {
        const query = frame.subarray(q * 32, q * 32 + 32);
        const [best, second, at] = matcher.nearestTwo(q, p, cap);
        const want = plain(query, rows, cap);
        // Where nothing is nearer than the cap, which row is "nearest" is no answer.
        assert.deepEqual([best, second, best < cap ? at : 0], [want[0], want[1], want[0] < cap ? want[2] : 0],
                         `frame descriptor ${q}, picture ${p}, cap ${cap}`);
      });
    }
  }
  assert.deepEqual(Array.from(matcher.nearestTwo(3, 0)), [9, plain(frame.subarray(96, 128), pictures[0], 257)[1], 93]);
  assert.deepEqual(Array.from(matcher.nearestTwo(11, 2)), [0, 0, 5]);
});

test('a frame with more descriptors than the memory held grows it, and the pictures stay', () => {
  const next = random(9);
  const pictures = [descriptors(20, next)];
  const matcher = new HammingMatcher(pictures);
  const frame = descriptors(5000, next);
  frame.set(pictures[0].subarray(64, 96), 4999 * 32);
  matcher.setFrame(frame);
  assert.deepEqual(Array.from(matcher.nearestTwo(4999, 0)).filter((_, i) => i !== 1), [0, 2]);
});
