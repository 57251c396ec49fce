// Photos: PNG files in an album folder of the Origin Private File System, offered to the phone's
// own gallery with the Web Share API, or as a download link where sharing is not available.
import { opfsWritable } from './storage.js';
export class GalleryDevice {
  static async open(notice) {
    const g = new GalleryDevice();
    g.notice = notice;
    try {
      g.root = opfsWritable()
        ? await (await navigator.storage.getDirectory()).getDirectoryHandle('gallery', { create: true })
        : null;
    } catch {
      g.root = null;
    }
    return g;
  }

  // The names each album already holds, so a new photo never takes an old one's name.
  async names() {
    const out = [];
    if (!this.root) return out;
    for await (const [album, handle] of this.root.entries()) {
      if (handle.kind !== 'directory') continue;
      for await (const [name, file] of handle.entries()) {
        if (file.kind === 'file' && !name.endsWith('.tmp')) out.push({ album, name });
      }
    }
    return out;
  }

  async save(album, name, bytes) {
    if (this.root) {
      const folder = await this.root.getDirectoryHandle(album, { create: true });
      const tmp = await folder.getFileHandle(name + '.tmp', { create: true });
      const w = await tmp.createWritable();
      await w.write(bytes);
      await w.close();
      if (typeof tmp.move === 'function') {
        await tmp.move(folder, name);
      } else {
        const file = await folder.getFileHandle(name, { create: true });
        const w2 = await file.createWritable();
        await w2.write(bytes);
        await w2.close();
        await folder.removeEntry(name + '.tmp').catch(() => {});
      }
    }
    this.offer(name, bytes);
  }

  // A button in the corner: share to the phone's gallery, or download.
  offer(name, bytes) {
    const file = new File([bytes], name, { type: 'image/png' });
    const canShare = navigator.canShare && navigator.canShare({ files: [file] });
    this.notice(name, canShare
      ? () => navigator.share({ files: [file], title: name }).catch(() => {})
      : URL.createObjectURL(file));
  }
}
