// The order of the score view's renders. The library renders in a worker and
// reports only "a render ended", for our renders and for the re-layouts it
// starts by itself when the surface's width changes, in the order they were
// asked for. The queue keeps that order so that it knows which end is the
// end of the newest request: only then are the marks placed, the overlay
// drawn and the pending render settled, since until then the bounds belong
// to an older score.
//
// At most one render of ours is with the library at a time. Requests made
// meanwhile are not queued one by one: only the newest is kept and rendered
// when the current one ends, so typing faster than the library renders
// costs one render more, not one per key. A render starts when `defer` says
// (at once, or at the next animation frame when one ended a moment ago), so
// that keys that come faster than frames cost one render a frame, the newest.
//
// A layout may go on in later tasks once the lines in view are laid out. A
// request that comes meanwhile ends it where it stands (`preempt`), which
// the library reports as the end of that render, so the newest request
// starts at once instead of waiting for lines nobody looks at yet. The
// pending render is settled only once no layout, ours or the library's own,
// goes on.

// A model to render (`rest`: the rest of one rendered a piece at a time,
// which starts in a task of its own after the piece), or the score again.
export type RenderRequest<M> = { model: M; rest?: true } | { again: true };

export interface RenderHooks<M> {
  // Runs `go` when a render may start: at once, or at the next frame.
  defer(go: () => void): void;
  // Runs `go` in a task of its own.
  later(go: () => void): void;
  // Whether the library can render now (its music font has loaded), and a
  // way to wait until it can.
  canRender(): boolean;
  whenCanRender(go: () => void): void;
  // Hands a new score to the library; throws when it cannot be read.
  renderModel(model: M): void;
  // Asks the library to lay out and render the score it holds again.
  renderAgain(): void;
  failed(error: unknown): void;
  // Ends a layout that goes on in later tasks where it stands (the library
  // then reports its end); nothing when none goes on.
  preempt?(): void;
  // The newest request has been rendered, or the library has laid out the
  // score on screen again: place the marks and draw the overlay.
  finished(): void;
  // The newest score could not be read: the score shown before stays, and
  // the overlay is drawn against it.
  unchanged(): void;
}

type Job = 'ours' | 'relayout';

export class RenderQueue<M> {
  private readonly jobs: Job[] = [];
  private busy = false;
  private attempt = 0;
  private next: RenderRequest<M> | null = null;
  // A request waiting for its chance to start, while nothing renders.
  private scheduled: RenderRequest<M> | null = null;
  private waiting: { promise: Promise<void>; resolve: () => void } | null = null;
  // A render of ours ended while a newer request waited, so the screen shows
  // a score whose marks and overlay were not drawn.
  private undrawn = false;

  constructor(private readonly hooks: RenderHooks<M>) {}

  // True while a requested render has not ended.
  get pending(): boolean {
    return this.waiting !== null;
  }

  settled(): Promise<void> {
    return this.waiting?.promise ?? Promise.resolve();
  }

  // A request that does not end a layout that goes on (`preempt` false)
  // waits for it.
  request(request: RenderRequest<M>, options: { preempt?: boolean } = {}): void {
    this.wait();
    // A new score replaces any waiting request; a render of the same score
    // again is covered by a waiting new score.
    const replaces = (waiting: RenderRequest<M> | null) => 'model' in request || !waiting;
    if (this.busy) {
      if (replaces(this.next)) this.next = request;
      if (options.preempt ?? true) this.hooks.preempt?.();
      return;
    }
    if (this.scheduled) {
      if (replaces(this.scheduled)) this.scheduled = request;
      return;
    }
    this.scheduled = request;
    this.hooks.defer(() => {
      const newest = this.scheduled;
      this.scheduled = null;
      if (newest) this.start(newest);
    });
  }

  // The library begins a re-layout of its own (the surface's width changed):
  // what waits for the score to settle waits for it too.
  relayoutStarted(): void {
    this.jobs.push('relayout');
    this.wait();
  }

  // The library reports the end of a render or re-layout.
  renderEnded(): void {
    const job = this.jobs.shift();
    if (job === 'ours') {
      this.busy = false;
      this.afterOurs(true);
    } else if (!this.busy && !this.next && !this.scheduled) {
      this.draw();
      this.settle();
    }
  }

  // The library's renderer reports a failure: the render it was doing ends
  // without a picture; the score shown before stays.
  renderFailed(): void {
    const job = this.jobs.shift();
    if (job === 'ours') {
      this.busy = false;
      this.afterOurs(false);
    }
  }

  private start(request: RenderRequest<M>): void {
    this.busy = true;
    const attempt = ++this.attempt;
    const go = () => {
      if (attempt !== this.attempt) return;
      // A re-layout of the library's own that goes on ends first.
      this.hooks.preempt?.();
      this.jobs.push('ours');
      try {
        if ('model' in request) this.hooks.renderModel(request.model);
        else this.hooks.renderAgain();
      } catch (error) {
        const at = this.jobs.lastIndexOf('ours');
        if (at >= 0) this.jobs.splice(at, 1);
        this.hooks.failed(error);
        this.busy = false;
        this.afterOurs(false, true);
      }
    };
    if (this.hooks.canRender()) go();
    else this.hooks.whenCanRender(go);
  }

  private afterOurs(rendered: boolean, unreadable = false): void {
    if (this.next) {
      const next = this.next;
      this.next = null;
      if (rendered) this.undrawn = true;
      if ('rest' in next) {
        // The page is free between two pieces; a request meanwhile is the
        // newest, and takes the rest with it.
        this.busy = true;
        this.hooks.later(() => {
          const newest = this.next ?? next;
          this.next = null;
          this.start(newest);
        });
      } else this.start(next);
      return;
    }
    if (rendered || this.undrawn) this.draw();
    else if (unreadable) this.hooks.unchanged();
    this.settle();
  }

  private draw(): void {
    this.undrawn = false;
    this.hooks.finished();
  }

  private wait(): void {
    if (this.waiting) return;
    let resolve = () => {};
    const promise = new Promise<void>((r) => (resolve = r));
    this.waiting = { promise, resolve };
  }

  private settle(): void {
    if (this.jobs.length > 0) return;
    const waiting = this.waiting;
    this.waiting = null;
    waiting?.resolve();
  }
}
