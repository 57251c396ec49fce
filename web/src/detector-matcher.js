// A helper of the picture detector's worker (detector-worker.js): holds the descriptors of a
// share of the tour's pictures and matches each frame's descriptors against them, at the same
// time as the other helpers, as the worker would alone (hamming.js).
//
// Messages in:
//   {type: 'init', match: detector.json's "match", descriptors: [Uint8Array of 32-byte rows] a picture}
//   {type: 'match', id, descriptors: Uint8Array, order: Int32Array (strongest first)}
//   {type: 'stop'}
// Messages out:
//   {type: 'ready'}
//   {type: 'matched', id, pairs: [Int32Array of descriptor, picture row, ...] a picture of the share}
'use strict';
importScripts('hamming.js');

let matcher = null;
let match = null;
let count = 0;

self.onmessage = ({ data }) => {
  switch (data.type) {
    case 'init':
      matcher = new HammingMatcher(data.descriptors);
      match = data.match;
      count = data.descriptors.length;
      self.postMessage({ type: 'ready' });
      return;
    case 'match': {
      matcher.setFrame(data.descriptors);
      const pairs = [];
      for (let p = 0; p < count; p++) pairs.push(Int32Array.from(matcher.screenedMatches(p, data.order, match).flat()));
      self.postMessage({ type: 'matched', id: data.id, pairs }, pairs.map((a) => a.buffer));
      return;
    }
    case 'stop':
      self.close();
      return;
  }
};
