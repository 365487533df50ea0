// The audio strip along the bottom of the window: play state, song name,
// playhead against length, a track with the playhead and the loop band, the
// loop in words and the speed. It shows what it is given; a press on the
// track asks for a seek through the registered callback.
import type { Core } from '../core/core.ts';
import type { AudioState } from '../core/types.ts';

export interface AudioStrip {
  show(state: AudioState | null, position: number, playing: boolean): void;
  onSeek(callback: (seconds: number) => void): void;
}

// The last component of a path, split at every slash and backslash.
export function songFileName(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1];
}

export function loopText(state: AudioState, formatTime: (seconds: number) => string): string {
  const { loopStart, loopEnd } = state;
  if (loopStart !== null && loopEnd !== null) return `loop ${formatTime(loopStart)}–${formatTime(loopEnd)}`;
  if (loopEnd !== null) return `loop to ${formatTime(loopEnd)}`;
  if (loopStart !== null) return `loop from ${formatTime(loopStart)}`;
  return 'no loop';
}

export function AudioStrip(root: HTMLElement, loop: Pick<Core, 'formatTime' | 'hasLoop'>): AudioStrip {
  const doc = root.ownerDocument;
  const part = (tag: string, className: string) => {
    const element = doc.createElement(tag);
    element.className = className;
    return element;
  };
  const state = part('span', 'ab-state');
  const name = part('span', 'ab-name');
  const time = part('span', 'ab-time');
  const track = part('div', 'ab-track');
  const band = part('div', 'ab-loop');
  const head = part('div', 'ab-head');
  const loopWords = part('span', 'ab-loop-text');
  const speed = part('span', 'ab-speed');
  track.append(band, head);
  root.replaceChildren(state, name, time, track, loopWords, speed);

  let length = 0;
  let seek: (seconds: number) => void = () => {};
  const place = (t: number) => `${length > 0 ? (100 * t) / length : 0}%`;

  track.addEventListener('mousedown', (event) => {
    const box = track.getBoundingClientRect();
    const fraction = box.width > 0 ? Math.min(Math.max((event.clientX - box.left) / box.width, 0), 1) : 0;
    if (length > 0) seek(fraction * length);
  });

  return {
    show(audio, position, playing) {
      root.hidden = audio === null;
      doc.body.classList.toggle('has-audio', audio !== null);
      if (!audio) return;
      length = audio.duration;
      state.textContent = playing ? '▶' : '❚❚';
      name.textContent = songFileName(audio.path);
      time.textContent = `${loop.formatTime(position)} / ${loop.formatTime(audio.duration)}`;
      head.style.left = place(position);

      const anchor = audio.loopStart ?? audio.loopEnd;
      band.hidden = anchor === null;
      if (anchor !== null) {
        const whole = loop.hasLoop(audio);
        band.style.left = place(anchor);
        band.style.width = whole ? place(audio.loopEnd! - audio.loopStart!) : '2px';
        band.classList.toggle('partial', !whole);
      }
      loopWords.textContent = loopText(audio, loop.formatTime);
      speed.textContent = `${audio.speed}%`;
      speed.classList.toggle('slow', audio.speed < 100);
    },
    onSeek(callback) {
      seek = callback;
    },
  };
}
