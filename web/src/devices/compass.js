// The heading and the camera's rotation from the device orientation: deviceorientationabsolute
// (Android, alpha from north) or webkitCompassHeading with its accuracy (iPhone, after the
// permission request iOS lets a page make on a tap only).
export class CompassDevice {
  constructor(game) {
    this.game = game;
    this.overridden = false;
    this.listening = false;
    this.seen = false;
    this.onAbsolute = (e) => this.orientation(e, true);
    this.onRelative = (e) => this.orientation(e, false);
  }

  // Must run inside a tap on iOS. Resolves 'granted', 'denied' or 'unavailable'.
  async start() {
    const DOE = window.DeviceOrientationEvent;
    if (!DOE) return 'unavailable';
    if (typeof DOE.requestPermission === 'function') {
      try {
        if ((await DOE.requestPermission()) !== 'granted') return 'denied';
      } catch {
        return 'denied';
      }
    }
    if (!this.listening) {
      this.listening = true;
      window.addEventListener('deviceorientationabsolute', this.onAbsolute);
      window.addEventListener('deviceorientation', this.onRelative);
    }
    // A browser that refuses the motion sensors, or a desktop without them, says nothing: no
    // event within a second and a half is no compass.
    for (let waited = 0; !this.seen && waited < 1500; waited += 100) await new Promise((ok) => setTimeout(ok, 100));
    return this.seen ? 'granted' : 'unavailable';
  }

  screenAngle() {
    return (screen.orientation && screen.orientation.angle) || window.orientation || 0;
  }

  orientation(e, absolute) {
    // Chrome sends one event of nulls when it has no sensor data.
    if (e.alpha === null && e.webkitCompassHeading === undefined) return;
    this.seen = true;
    // The camera turns with the phone whatever the heading's source.
    this.game.setOrientation(e.alpha ?? 0, e.beta ?? 0, e.gamma ?? 0, this.screenAngle());
    if (this.overridden) return;
    if (typeof e.webkitCompassHeading === 'number') {
      this.game.setHeading(e.webkitCompassHeading, e.webkitCompassAccuracy ?? 15);
    } else if (absolute && e.alpha !== null) {
      // alpha turns counter-clockwise from north; the compass reads clockwise. Android gives
      // no accuracy: about 15 degrees is what its magnetometer manages in a village street.
      this.game.setHeading((360 - e.alpha) % 360, 15);
    }
  }

  override(degrees, accuracy) {
    this.overridden = true;
    this.game.setHeading(degrees, accuracy ?? 5);
  }
}
