// Pointer events on the canvas become the game's touches (CSS pixels; the game turns them into
// screen pixels from the bottom-left corner). rada.tap and rada.drag go through the same calls.
export const PointerKind = { Down: 0, Move: 1, Up: 2, Cancel: 3 };

export class InputDevice {
  constructor(game, canvas) {
    this.game = game;
    this.canvas = canvas;
    this.nextSynthetic = 1000;
    this.listeners = [];
    const on = (type, kind) => {
      const handler = (e) => {
        e.preventDefault();
        const r = canvas.getBoundingClientRect();
        if (kind === PointerKind.Down) canvas.setPointerCapture?.(e.pointerId);
        this.pointer(kind, e.pointerId, e.clientX - r.left, e.clientY - r.top);
        for (const l of this.listeners) l(kind);
      };
      canvas.addEventListener(type, handler, { passive: false });
    };
    on('pointerdown', PointerKind.Down);
    on('pointermove', PointerKind.Move);
    on('pointerup', PointerKind.Up);
    on('pointercancel', PointerKind.Cancel);
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      this.game.wheel(-Math.sign(e.deltaY));
    }, { passive: false });
  }

  pointer(kind, id, x, y) {
    // A move with no finger down (a mouse hovering) is no touch.
    this.game.pointer(kind, id, x, y);
  }

  // A tap: down and up, one frame apart (the game queues the second).
  tap(x, y) {
    const id = this.nextSynthetic++;
    this.pointer(PointerKind.Down, id, x, y);
    this.pointer(PointerKind.Up, id, x, y);
  }

  // A drag through the points, a frame for each.
  drag(points) {
    if (!points.length) return;
    const id = this.nextSynthetic++;
    this.pointer(PointerKind.Down, id, points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) this.pointer(PointerKind.Move, id, x, y);
    const [lx, ly] = points[points.length - 1];
    this.pointer(PointerKind.Up, id, lx, ly);
  }
}
