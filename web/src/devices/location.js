// The phone's position: geolocation.watchPosition with high accuracy, fed to the game's location
// service. A denied permission or a switched-off location is reported as such, so the game shows
// its own message; overrides (the test panel, rada.setLocation) feed the same service.
export const LocationState = { On: 0, Denied: 1, Off: 2, Waiting: 3 };

export class LocationDevice {
  constructor(game) {
    this.game = game;
    this.watch = null;
    this.state = LocationState.Waiting;
    this.overridden = false;
    this.game.setLocationState(LocationState.Waiting);
  }

  // Starts watching; resolves with 'granted', 'denied' or 'unavailable' once the browser answers,
  // or 'waiting' when no fix has come in 10 s (outdoors the first one can take longer).
  start() {
    if (!('geolocation' in navigator)) {
      this.setState(LocationState.Off);
      return Promise.resolve('unavailable');
    }
    if (this.watch !== null) return Promise.resolve(this.state === LocationState.On ? 'granted' : 'denied');
    const never = new Promise(() => {});
    // Granted before (a reload): no need to wait for the first fix, which may take a while.
    const known = navigator.permissions && navigator.permissions.query
      ? navigator.permissions.query({ name: 'geolocation' }).then((p) => (p.state === 'granted' ? 'granted' : never), () => never)
      : never;
    const waited = new Promise((ok) => setTimeout(() => ok('waiting'), 10000));
    return Promise.race([known, waited, new Promise((resolve) => {
      let answered = false;
      const answer = (what) => { if (!answered) { answered = true; resolve(what); } };
      this.watch = navigator.geolocation.watchPosition(
        (p) => {
          if (!this.overridden) this.fix(p.coords.latitude, p.coords.longitude, p.coords.accuracy, p.timestamp / 1000);
          answer('granted');
        },
        (e) => {
          // PERMISSION_DENIED: the player said no; POSITION_UNAVAILABLE: location is switched off.
          if (e.code === 1) this.setState(LocationState.Denied);
          else if (e.code === 2) this.setState(LocationState.Off);
          answer(e.code === 1 ? 'denied' : 'unavailable');
        },
        { enableHighAccuracy: true, maximumAge: 0, timeout: 30000 });
    })]);
  }

  setState(state) {
    if (this.overridden && state !== LocationState.On) return;
    this.state = state;
    this.game.setLocationState(state);
  }

  fix(latitude, longitude, accuracy, timestamp) {
    this.state = LocationState.On;
    this.game.setLocation(latitude, longitude, accuracy, timestamp);
  }

  // rada.setLocation: from now on the sensor's fixes are ignored.
  override(latitude, longitude, accuracy) {
    this.overridden = true;
    this.fix(latitude, longitude, accuracy ?? 5, performance.now() / 1000);
  }
}
