// A helper of the picture detector's worker (detector-worker.js): holds every picture's
// descriptors and matches a share of each frame's descriptors against them, at the same time as
// the other helpers, as the worker would alone (hamming.js).
//
// Messages in:
//   {type: 'init', match: detector.json's "match", descriptors: [Uint8Array of 32-byte rows] a picture}
//   {type: 'match', id, descriptors: Uint8Array (a new frame's) or null (the last frame's),
//    queries: Int32Array (frame descriptor indices), pictures: Int32Array}
//   {type: 'stop'}
// Messages out:
//   {type: 'ready'}
//   {type: 'matched', id, pairs: [Int32Array of descriptor, picture row, ...] for each of `pictures`}
'use strict';
importScripts('hamming.js');

let matcher = null;
let match = null;

self.onmessage = ({ data }) => {
  switch (data.type) {
    case 'init':
      matcher = new HammingMatcher(data.descriptors);
      match = data.match;
      self.postMessage({ type: 'ready' });
      return;
    case 'match': {
      if (data.descriptors) matcher.setFrame(data.descriptors);
      const { queries } = data;
      const pairs = Array.from(data.pictures,
                               (p) => Int32Array.from(matcher.matches(p, queries, 0, queries.length, match, []).flat()));
      self.postMessage({ type: 'matched', id: data.id, pairs }, pairs.map((a) => a.buffer));
      return;
    }
    case 'stop':
      self.close();
      return;
  }
};
