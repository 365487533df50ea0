// A stand-in for the page's media element in node tests of the song player:
// it keeps the members the player reads and writes, and the test decides
// when it answers (metadata, error, end of the song).
export class FakeMedia extends EventTarget {
  preload = '';
  preservesPitch = false;
  playbackRate = 1;
  duration = NaN;
  // Every setting of the playhead is a seek of the media pipeline.
  seeks = 0;
  private time = 0;
  paused = true;
  ended = false;
  // Set by a test while the media pipeline is to be seeking.
  seeking = false;
  src = '';
  loads = 0;
  starts = 0;
  refuseStart = false;

  get currentTime(): number {
    return this.time;
  }

  set currentTime(seconds: number) {
    this.seeks += 1;
    this.time = seconds;
  }

  play(): Promise<void> {
    if (this.refuseStart) return Promise.reject(new Error('The play request was refused'));
    this.starts += 1;
    this.paused = false;
    this.ended = false;
    return Promise.resolve();
  }

  pause(): void {
    this.paused = true;
  }

  load(): void {
    this.loads += 1;
  }

  removeAttribute(name: string): void {
    if (name === 'src') this.src = '';
  }

  answer(duration: number): void {
    this.duration = duration;
    this.dispatchEvent(new Event('loadedmetadata'));
  }

  fail(): void {
    this.dispatchEvent(new Event('error'));
  }

  // Plays out to the end as an element does: paused, ended, then the event.
  reachEnd(): void {
    this.currentTime = this.duration;
    this.paused = true;
    this.ended = true;
    this.dispatchEvent(new Event('ended'));
  }

  // Released as a replaced element must be: paused, no source, reset.
  get released(): boolean {
    return this.paused && this.src === '' && this.loads > 0;
  }
}
