// The phone's motion for the game's step detector: every devicemotion sample (acceleration
// including gravity, m/s², and its interval in ms) goes to the game, which counts the player's
// steps and walks the camera ahead by one for each. iOS asks for the motion sensors on a tap,
// as for the compass.
export class MotionDevice {
  constructor(game) {
    this.game = game;
    this.listening = false;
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
    this.game.motion(a.x, a.y, a.z, e.interval ?? 0);
  }
}
