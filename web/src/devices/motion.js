// The phone's motion for the game's step detector: every devicemotion sample (acceleration
// including gravity, m/s², and its interval in ms) goes to the game, which counts the player's
// steps and walks the camera ahead by one for each. iOS asks for the motion sensors on a tap,
// as for the compass.
export class MotionDevice {
  constructor(game) {
    this.game = game;
    this.listening = false;
    this.last = null;  // the last sample's timeStamp, ms
    this.onMotion = (e) => this.motion(e);
  }

  // Must run inside a tap on iOS. Resolves 'granted', 'denied' or 'unavailable'.
  async start() {
    const DME = window.DeviceMotionEvent;
    if (!DME) return 'unavailable';
    if (typeof DME.requestPermission === 'function') {
      try {
        if ((await DME.requestPermission()) !== 'granted') return 'denied';
      } catch {
        return 'denied';
      }
    }
    if (!this.listening) {
      this.listening = true;
      window.addEventListener('devicemotion', this.onMotion);
    }
    return 'granted';
  }

  motion(e) {
    const a = e.accelerationIncludingGravity;
    // Chrome sends samples of nulls when it has no sensor.
    if (!a || a.x === null || a.y === null || a.z === null) return;
    this.game.motion(a.x, a.y, a.z, this.interval(e));
  }

  // Milliseconds between samples: the event's own interval, which some browsers give in seconds
  // (no sensor samples at over a thousand a second, so a value under 1 is seconds), else the
  // time since the last sample. The game reads 0 as a 60th of a second.
  interval(e) {
    const since = this.last === null ? 0 : e.timeStamp - this.last;
    this.last = e.timeStamp;
    const given = Number(e.interval);
    if (given > 0) return given < 1 ? given * 1000 : given;
    return since > 0 && since <= 1000 ? since : 0;
  }
}
