// A Y4M video (4:2:0, the format chromium's fake camera plays with
// --use-file-for-fake-video-capture) from RGBA frames, BT.601 full range as cameras deliver.
import { writeFile } from 'node:fs/promises';

export function y4m(frames, width, height, fps = 10) {
  const header = Buffer.from(`YUV4MPEG2 W${width} H${height} F${fps}:1 Ip A1:1 C420jpeg\n`);
  const [cw, ch] = [width >> 1, height >> 1];
  const parts = [header];
  for (const rgba of frames) {
    const y = Buffer.alloc(width * height);
    const u = Buffer.alloc(cw * ch);
    const v = Buffer.alloc(cw * ch);
    for (let i = 0, p = 0; i < width * height; i++, p += 4) {
      y[i] = Math.round(0.299 * rgba[p] + 0.587 * rgba[p + 1] + 0.114 * rgba[p + 2]);
    }
    for (let j = 0; j < ch; j++) {
      for (let i = 0; i < cw; i++) {
        let [r, g, b] = [0, 0, 0];
        for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
          const p = ((2 * j + dy) * width + 2 * i + dx) * 4;
          r += rgba[p] / 4;
          g += rgba[p + 1] / 4;
          b += rgba[p + 2] / 4;
        }
        const clamp = (x) => Math.max(0, Math.min(255, Math.round(x)));
        u[j * cw + i] = clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
        v[j * cw + i] = clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
      }
    }
    parts.push(Buffer.from('FRAME\n'), y, u, v);
  }
  return Buffer.concat(parts);
}

export async function writeY4m(file, frames, width, height, fps) {
  await writeFile(file, y4m(frames, width, height, fps));
}
