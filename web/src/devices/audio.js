// Voice clips and sounds through Web Audio. Browsers keep a page silent until a tap: the context
// is made and resumed on the first one, and clips asked for before that are skipped.
export class AudioDevice {
  constructor(baseUrl) {
    this.baseUrl = baseUrl;
    this.context = null;
    this.buffers = new Map();  // file -> Promise<AudioBuffer>
  }

  unlock() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 'unavailable';
    if (!this.context) this.context = new Context();
    if (this.context.state === 'suspended') this.context.resume().catch(() => {});
    return 'granted';
  }

  unlocked() {
    return this.context !== null && this.context.state === 'running';
  }

  load(file) {
    if (!this.buffers.has(file)) {
      this.buffers.set(file, fetch(new URL(file, this.baseUrl))
        .then((r) => r.arrayBuffer())
        .then((bytes) => this.context.decodeAudioData(bytes)));
    }
    return this.buffers.get(file);
  }

  // file: relative to the tour's folder; volume 0..1.
  play(file, volume) {
    if (!this.unlocked()) return;
    this.load(file).then((buffer) => {
      const source = this.context.createBufferSource();
      source.buffer = buffer;
      const gain = this.context.createGain();
      gain.gain.value = Math.max(0, Math.min(1, volume));
      source.connect(gain).connect(this.context.destination);
      source.start();
    }).catch((e) => console.warn(`rada: cannot play ${file}: ${e}`));
  }
}
