// The song player: the recorded song being transcribed, held in memory as an
// object URL and played through one media element with the pitch kept when
// the speed is lowered. While it plays, a 10 ms watch jumps back to the loop
// start and reports each step to the tick callback (the audio strip follows).
// It knows nothing of files or of the engine: the shell hands it bytes, the
// engine's AudioState and the engine's audio effects.
import type { Core } from '../core/core.ts';
import type { AudioState } from '../core/types.ts';

// Media types by file extension (lower case); any other extension gives ''.
export const songMimeTypes: Readonly<Record<string, string>> = Object.freeze({
  mp3: 'audio/mpeg',
  m4a: 'audio/mp4',
  mp4: 'audio/mp4',
  aac: 'audio/aac',
  wav: 'audio/wav',
  aif: 'audio/aiff',
  aiff: 'audio/aiff',
  flac: 'audio/flac',
  caf: 'audio/x-caf',
});

export const cantPlayFormat = "its format can't be played";
export const noPlayableAudio = 'it has no audio that can be played';

// How long `load` waits for the media element's first answer after its last
// sign of work (reading or probing the stream), and after metadata without a
// duration for its next word. A stream the decoder neither opens nor refuses
// would otherwise keep the load waiting; a busy machine only makes the signs
// come later, so they count, not the time since the start.
export const loadAnswerMs = 20000;
const signsOfWork = ['loadstart', 'progress', 'suspend', 'durationchange', 'loadeddata'];
export const watchStepMs = 10;
// WebKitGTK's media pipeline now and then reads a blob's bytes out of order
// while it probes the stream, and then refuses a good song as unsupported:
// about one load in ten at a load of twice the cores, rarely when quiet, and
// at four times the cores one element in eight, now and then two in a row.
// A fresh element on the same bytes reads it well, so an element that
// reports an error, or a duration that is not positive and finite (which the
// same misread gave a good song at four times the cores), is replaced this
// many times in all before the song counts as unplayable (a song that is,
// costs a few seconds more).
export const elementTries = 6;

export function songMimeType(path: string): string {
  const dot = path.lastIndexOf('.');
  const extension = dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
  return Object.hasOwn(songMimeTypes, extension) ? songMimeTypes[extension] : '';
}

export interface SongPlayer {
  // The song's duration in seconds; rejects with cantPlayFormat or
  // noPlayableAudio and then leaves the song loaded before as it was.
  load(bytes: ArrayBuffer | Uint8Array<ArrayBuffer>, path: string): Promise<number>;
  unload(): void;
  play(from: number): void;
  pause(): void;
  seek(to: number): void;
  // Where the song stands as the user sees it: until a start has moved the
  // playhead, where it was asked to start.
  position(): number;
  playing(): boolean;
  // Playing, and the playhead has moved since the start: what the audio
  // strip shows as playing. A start waits on the media pipeline, which on a
  // busy machine takes seconds, and a rebuilt element on its metadata.
  sounding(): boolean;
  sync(state: AudioState | null): void;
  rebuild(): void;
  onEnded(callback: () => void): void;
  onTick(callback: () => void): void;
  // Registers the one callback told, once for each `play`, when the song
  // has begun to move; not for a start paused or ended before.
  onStarted(callback: () => void): void;
}

export interface SongPlayerOptions {
  // The loop arithmetic of the core.
  loop: Pick<Core, 'loopWrap'>;
  // Makes a fresh media element; a page's <audio> unless given.
  makeElement?: () => HTMLMediaElement;
  objectUrls?: { create(blob: Blob): string; revoke(url: string): void };
  loadAnswerMs?: number;
}

interface Song {
  element: HTMLMediaElement;
  // The song's bytes; each element gets an object URL of its own on them, so
  // that a replaced element's URL can be revoked with it.
  blob: Blob;
  url: string;
  // Set from a rebuild until the new element has its metadata: where it is to
  // start and whether it is to play. Calls in between update it, so a second
  // rebuild, a seek or a pause in that window is not lost.
  pending: { at: number; play: boolean } | null;
  // Where a start was asked for (or a seek moved it since), until the watch
  // sees the playhead move on from there: the song's place meanwhile, since
  // what the element reads while its pipeline starts is not.
  startAt: number | null;
  // Removes the element's listeners (end of song).
  detach: () => void;
}

type PitchFlags = { preservesPitch?: boolean; webkitPreservesPitch?: boolean; mozPreservesPitch?: boolean };

// Keeps the pitch when the rate changes, under whichever name the web view has.
function keepPitch(element: HTMLMediaElement): void {
  const flags = element as HTMLMediaElement & PitchFlags;
  flags.preservesPitch = true;
  if ('webkitPreservesPitch' in flags) flags.webkitPreservesPitch = true;
  if ('mozPreservesPitch' in flags) flags.mozPreservesPitch = true;
}

// Lets the element drop its decoder and media data: without this a replaced
// element keeps its pipeline until it is collected, and a burst of device
// changes piles them up.
function release(element: HTMLMediaElement): void {
  element.pause();
  element.removeAttribute('src');
  element.load();
}

function ignore(): void {}

// The playhead has moved on from where a start put it: the element plays,
// no seek is under way, and it reads a later time.
function movedOn(element: HTMLMediaElement, from: number): boolean {
  return !element.paused && !element.seeking && element.currentTime > from;
}

// Where the song stands: where a rebuild or a start put it, until the
// element has its metadata or has moved on from there.
function placeOf(song: Song): number {
  if (song.pending) return song.pending.at;
  const { element, startAt } = song;
  return startAt === null || movedOn(element, startAt) ? element.currentTime : startAt;
}

function startPlayback(element: HTMLMediaElement): void {
  try {
    const started = element.play();
    if (started) started.catch(ignore);
  } catch {
    // A refused start leaves the element paused; `playing` then says so.
  }
}

// Some streams (raw ADTS AAC in WebKitGTK) report their metadata with a
// duration of 0 and learn the real one a little later without an event of
// its own: the next event the element sends (in WebKitGTK its next progress)
// finds it. The element's word that its fetch is at rest (stalled, suspend)
// or that it can play through ends the wait with the duration it has then; an
// element that falls silent ends it at the silence bound. Either way a
// duration that is still not positive and finite means no playable audio.
const durationSigns = ['durationchange', 'loadeddata', 'canplay', 'progress', 'timeupdate', 'waiting'];
const atRest = ['stalled', 'suspend', 'canplaythrough'];
const watched = [...new Set([...signsOfWork, ...durationSigns, ...atRest])];

const playableDuration = (d: number) => Number.isFinite(d) && d > 0;

// The element's first answer: its duration once the metadata is in and the
// duration is known or the element has said all it will about it, 'error'
// when it reports one, or 'silent' when it shows no sign of work for `ms`
// before its metadata.
function firstAnswer(element: HTMLMediaElement, ms: number): Promise<number | 'error' | 'silent'> {
  return new Promise((resolve) => {
    let metadataIn = false;
    const done = (answer: number | 'error' | 'silent') => {
      clearTimeout(timer);
      element.removeEventListener('loadedmetadata', metadata);
      element.removeEventListener('error', failed);
      for (const type of watched) element.removeEventListener(type, heard);
      resolve(answer);
    };
    const silent = () => done(metadataIn ? element.duration : 'silent');
    let timer = setTimeout(silent, ms);
    const rearm = () => {
      clearTimeout(timer);
      timer = setTimeout(silent, ms);
    };
    const metadata = () => {
      if (playableDuration(element.duration)) return done(element.duration);
      metadataIn = true;
      rearm();
    };
    const failed = () => done('error');
    const heard = (event: Event) => {
      if (!metadataIn) {
        if (signsOfWork.includes(event.type)) rearm();
        return;
      }
      if (playableDuration(element.duration) || atRest.includes(event.type)) return done(element.duration);
      rearm();
    };
    element.addEventListener('loadedmetadata', metadata);
    element.addEventListener('error', failed);
    for (const type of watched) element.addEventListener(type, heard);
  });
}

// Types this platform's media stack recognises but cannot decode, refused
// before an element is made for the file: WebKitGTK's GStreamer pipeline has no
// demuxer for Core Audio files, and handed one it stalled the whole page one
// time in two. (The element's canPlayType is no guide: it answers "" for AIFF
// too, which plays.)
const undecodableHere = new Set(['audio/x-caf']);

export function SongPlayer(options: SongPlayerOptions): SongPlayer {
  const { loop } = options;
  const makeElement = options.makeElement ?? (() => document.createElement('audio'));
  const urls = options.objectUrls ?? {
    create: (blob: Blob) => URL.createObjectURL(blob),
    revoke: (url: string) => URL.revokeObjectURL(url),
  };
  const answerMs = options.loadAnswerMs ?? loadAnswerMs;

  let song: Song | null = null;
  let state: AudioState | null = null;
  let lastSeen = 0;
  let endedCallback: () => void = ignore;
  let tickCallback: () => void = ignore;
  let startedCallback: () => void = ignore;
  // A `play` whose start has not been told yet.
  let announcing = false;
  let watch: ReturnType<typeof setInterval> | null = null;

  const stopWatch = () => {
    if (watch !== null) clearInterval(watch);
    watch = null;
  };
  const startWatch = () => {
    stopWatch();
    watch = setInterval(step, watchStepMs);
  };

  const applySpeed = () => {
    if (song && state) song.element.playbackRate = state.speed / 100;
  };

  function step(): void {
    if (!song || !state) return;
    const element = song.element;
    if (song.startAt !== null) {
      if (!movedOn(element, song.startAt)) return tickCallback();
      song.startAt = null;
      if (announcing) {
        announcing = false;
        startedCallback();
      }
    }
    const now = element.currentTime;
    const to = loop.loopWrap(state, lastSeen, now);
    if (to !== null) {
      // A loop that ends where the song ends may be caught after the element
      // stopped at its end; it has to be started again from the loop start.
      const stopped = element.ended;
      element.currentTime = to;
      if (stopped) startPlayback(element);
    }
    lastSeen = to ?? now;
    tickCallback();
  }

  function makeSongElement(url: string): { element: HTMLMediaElement; detach: () => void } {
    const element = makeElement();
    element.preload = 'auto';
    keepPitch(element);
    const ended = () => {
      // An end event queued before the watch moved the playhead back into
      // the loop is stale.
      if (song?.element !== element || !element.ended) return;
      const to = state ? loop.loopWrap(state, lastSeen, element.currentTime) : null;
      if (to !== null) {
        // The loop ends where the song ends: keep looping.
        element.currentTime = to;
        lastSeen = to;
        startPlayback(element);
        if (watch === null) startWatch();
        tickCallback();
        return;
      }
      stopWatch();
      song.startAt = null;
      announcing = false;
      endedCallback();
    };
    element.addEventListener('ended', ended);
    element.src = url;
    return { element, detach: () => element.removeEventListener('ended', ended) };
  }

  // A new element on the song's URL takes over at once; on its metadata it
  // goes to the pending place and plays when the song was playing. One that
  // reports an error is replaced while tries are left; after the last one
  // the song stays where it was, paused.
  function revive(target: Song, tries: number): void {
    const made = makeSongElement(target.url);
    const element = made.element;
    target.element = element;
    target.detach = made.detach;
    const stop = () => {
      element.removeEventListener('loadedmetadata', metadata);
      element.removeEventListener('error', failed);
    };
    const current = () => song === target && target.element === element && target.pending !== null;
    const metadata = () => {
      stop();
      // A later rebuild has replaced this element.
      if (!current()) return;
      const { at, play } = target.pending!;
      target.pending = null;
      element.currentTime = at;
      lastSeen = at;
      applySpeed();
      if (play) {
        target.startAt = at;
        startPlayback(element);
        startWatch();
      }
    };
    const failed = () => {
      stop();
      if (!current()) return;
      target.detach();
      release(element);
      if (tries > 1) revive(target, tries - 1);
      else target.pending!.play = false;
    };
    element.addEventListener('loadedmetadata', metadata);
    element.addEventListener('error', failed);
  }

  function unload(): void {
    stopWatch();
    announcing = false;
    if (!song) return;
    song.detach();
    release(song.element);
    urls.revoke(song.url);
    song = null;
  }

  return {
    async load(bytes, path) {
      const type = songMimeType(path);
      if (undecodableHere.has(type)) throw new Error(cantPlayFormat);
      const blob = new Blob([bytes], { type });
      const url = urls.create(blob);
      for (let tries = 1; ; tries++) {
        const made = makeSongElement(url);
        const answer = await firstAnswer(made.element, answerMs);
        if (typeof answer === 'number' && playableDuration(answer)) {
          unload();
          song = { element: made.element, blob, url, pending: null, startAt: null, detach: made.detach };
          lastSeen = 0;
          return answer;
        }
        made.detach();
        release(made.element);
        if (answer !== 'silent' && tries < elementTries) continue;
        urls.revoke(url);
        throw new Error(typeof answer === 'number' ? noPlayableAudio : cantPlayFormat);
      }
    },

    unload,

    play(from) {
      if (!song) return;
      applySpeed();
      lastSeen = from;
      song.startAt = from;
      announcing = true;
      if (song.pending) {
        song.pending = { at: from, play: true };
      } else {
        // Setting the playhead where it already is still flushes the media
        // pipeline, which then has to start over.
        if (song.element.currentTime !== from) song.element.currentTime = from;
        startPlayback(song.element);
      }
      startWatch();
    },

    pause() {
      stopWatch();
      announcing = false;
      if (song) {
        song.element.pause();
        if (song.pending) song.pending.play = false;
      }
      tickCallback();
    },

    seek(to) {
      if (!song) return;
      if (song.pending) song.pending.at = to;
      else song.element.currentTime = to;
      if (song.startAt !== null) song.startAt = to;
      lastSeen = to;
      tickCallback();
    },

    position() {
      // Until a rebuilt element has its metadata it reads 0; the song is
      // still where the rebuild found it.
      return song ? placeOf(song) : 0;
    },

    playing() {
      if (!song) return false;
      return song.pending ? song.pending.play : !song.element.paused;
    },

    sounding() {
      return song !== null && !song.pending && !song.element.paused && song.startAt === null;
    },

    sync(next) {
      state = next;
      applySpeed();
    },

    rebuild() {
      if (!song) return;
      const old = song.element;
      const resume = song.pending ?? { at: placeOf(song), play: !old.paused };
      song.detach();
      release(old);
      urls.revoke(song.url);
      song.url = urls.create(song.blob);
      song.pending = resume;
      revive(song, elementTries);
    },

    onEnded(callback) {
      endedCallback = callback;
    },

    onTick(callback) {
      tickCallback = callback;
    },

    onStarted(callback) {
      startedCallback = callback;
    },
  };
}
