// The save (store.json and any other file of the data folder) kept in the Origin Private File
// System: written to a temporary file, then moved over the old one, so a tab closed mid-write
// leaves the old save or the new one. localStorage where OPFS is missing.
const prefix = 'rada:data:';

// OPFS with writable files (Safari before 17 has the folder but writes only from workers).
export function opfsWritable() {
  return !!(navigator.storage && navigator.storage.getDirectory && window.FileSystemFileHandle &&
            'createWritable' in FileSystemFileHandle.prototype);
}

async function dataFolder() {
  if (!opfsWritable()) return null;
  try {
    const root = await navigator.storage.getDirectory();
    return await root.getDirectoryHandle('data', { create: true });
  } catch {
    return null;
  }
}

export class StorageDevice {
  static async open() {
    const s = new StorageDevice();
    s.folder = await dataFolder();
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    return s;
  }

  kind() {
    return this.folder ? 'opfs' : 'localStorage';
  }

  // Every saved file: [{name, text}].
  async readAll() {
    const out = [];
    if (this.folder) {
      for await (const [name, handle] of this.folder.entries()) {
        if (handle.kind !== 'file' || name.endsWith('.tmp')) continue;
        out.push({ name, text: await (await handle.getFile()).text() });
      }
      return out;
    }
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key.startsWith(prefix)) out.push({ name: key.slice(prefix.length), text: localStorage.getItem(key) });
    }
    return out;
  }

  // Writes are chained, so a later save never lands before an earlier one.
  write(name, text) {
    this.chain = (this.chain || Promise.resolve()).then(() => this.writeNow(name, text))
      .catch((e) => console.error(`rada: ${name}: cannot save: ${e}`));
    return this.chain;
  }

  async writeNow(name, text) {
    if (!this.folder) {
      if (text === null) localStorage.removeItem(prefix + name);
      else localStorage.setItem(prefix + name, text);
      return;
    }
    if (text === null) {
      await this.folder.removeEntry(name).catch(() => {});
      return;
    }
    const tmp = await this.folder.getFileHandle(name + '.tmp', { create: true });
    const w = await tmp.createWritable();
    await w.write(text);
    await w.close();
    if (typeof tmp.move === 'function') {
      await tmp.move(this.folder, name);
    } else {
      // No move() (older Safari): the whole text is written in one go, then the temporary file goes.
      const file = await this.folder.getFileHandle(name, { create: true });
      const w2 = await file.createWritable();
      await w2.write(text);
      await w2.close();
      await this.folder.removeEntry(name + '.tmp').catch(() => {});
    }
  }
}
