// Documents that together use every technique, tuplet, tie across a barline,
// repeat, ending, bar repeat, section and change, for the tests that hand the
// core's score text to the notation library.
import type { Core } from '../../web/core/core.ts';
import type { BarMarks, TabDocument, TabEntry, TabNote, Technique } from '../../web/core/types.ts';

export function n(string: number, fret: number, tech: Technique[] = [], more: Partial<TabNote> = {}): TabNote {
  return { string, fret, tech: [...tech].sort(), ...more };
}

export function e(duration: number, notes: TabNote[] = [], more: Partial<TabEntry> = {}): TabEntry {
  return { notes, duration, ...more };
}

const marked = (entry: TabEntry, marks: BarMarks): TabEntry => ({ ...entry, marks });
const whole = (fret: number, string = 1): TabEntry => e(1, [n(string, fret)]);

function withEntries(doc: TabDocument, entries: TabEntry[]): TabDocument {
  doc.tracks[0].entries = entries;
  return doc;
}

export function textFormDocuments(core: Core): Array<[string, TabDocument]> {
  const bass = () => core.newDocument();
  const guitar = (id: string) => {
    const presets: Record<string, number[]> = {
      'guitar-standard': [40, 45, 50, 55, 59, 64],
      'guitar-7-b': [35, 40, 45, 50, 55, 59, 64],
    };
    const pitches = presets[id];
    const slots = ['B (low)', 'E', 'A', 'D', 'G', 'B', 'e'].slice(7 - pitches.length);
    return core.newDocument({
      id, name: id, instrument: 'guitar', family: `Guitar ${pitches.length}`,
      strings: pitches.map((pitch, i) => ({ slot: slots[i], pitch })),
    });
  };

  const techniques = withEntries(bass(), [
    e(4, [n(0, 3, ['legato'])]), e(4, [n(0, 5, ['slide'])]), e(4, [n(0, 2, ['ghost'])]), e(4, [n(1, 7, ['vibrato'])]),
    e(4, [n(2, 12, ['harmonic'])]), e(4, [n(2, 4, ['accent'])]), e(4, [n(3, 0, ['palmMute'])]), e(4, [n(3, 9, ['letRing'])]),
    e(8, [n(0, 5, ['bend'])]), e(8, [n(0, 5, ['bend'], { bend: 1 })]), e(8, [n(0, 5, ['bend'], { bend: 2 })]),
    e(8, [n(0, 5, ['bend'], { bend: 6 })]), e(8, [n(0, 5, ['bend'], { bend: 8 })]), e(8, [n(1, 3, ['dead'])]),
    e(8, [n(1, 3, ['slap'])]), e(8, [n(2, 5, ['pop'])]),
    e(4, [n(0, 1, [], { lf: 1, rf: 'p' }), n(1, 3, [], { lf: 3, rf: 'i' })]),
    e(4, [n(2, 2, [], { lf: 2, rf: 'm' })]), e(4, [n(3, 4, [], { lf: 4, rf: 'a' })]), e(4, [n(3, 6, [], { rf: 'c' })]),
    e(4, [n(0, 1, [], { respell: true })]), e(4, [n(0, 1, [], { tied: true, respell: true })]),
    e(4, [n(0, 6, ['accent', 'dead', 'ghost', 'legato', 'palmMute'], { tied: true })]),
    e(4, [n(0, 2, ['slap', 'vibrato']), n(1, 2, ['letRing', 'pop']), n(2, 4, ['harmonic']), n(3, 5, ['ghost', 'slide'])]),
    // Split across the barline: the carried pieces keep palm mute and let ring.
    e(2, [n(1, 5, ['bend', 'dead', 'palmMute']), n(2, 7, ['accent', 'letRing'], { lf: 2, rf: 'i' })], { dotted: true }),
    e(2, [n(1, 5, ['palmMute'])]),
    marked(e(4, [n(0, 4, [], { respell: true })]), { change: { keySignature: -3 } }),
    e(4, [n(2, 3, ['bend'], { respell: true, bend: 2 })]), e(2),
  ]);

  const tuplets = withEntries(bass(), [
    e(8, [n(0, 1)], { triplet: true }), e(8, [n(0, 2)], { triplet: true }), e(8, [], { triplet: true }),
    e(16, [n(1, 1)], { tuplet: 5 }), e(16, [n(1, 2)], { tuplet: 5 }), e(16, [n(1, 3)], { tuplet: 5 }),
    e(16, [n(1, 4)], { tuplet: 5 }), e(16, [], { tuplet: 5 }),
    ...Array.from({ length: 6 }, (_, i) => e(16, [n(2, i)], { tuplet: 6 })),
    ...Array.from({ length: 7 }, (_, i) => e(16, [n(3, i)], { tuplet: 7 })),
    e(4, [n(0, 3), n(2, 5)], { triplet: true }), e(4, [], { triplet: true }), e(4, [n(0, 3)], { triplet: true }),
    e(8, [n(1, 5)], { dotted: true, triplet: true }), e(16, [n(1, 5)], { triplet: true }),
    e(4, [n(1, 7)]),
    // An open group, then three quarters and three quarter triplets: the second
    // triplet runs past the bar, the third opens the next one.
    e(8, [n(0, 3)], { triplet: true }), e(4, [n(0, 3)]), e(4, [n(0, 3)]), e(4, [n(0, 3)]),
    e(4, [n(1, 3)], { triplet: true }), e(4, [n(1, 4)], { triplet: true }), e(4, [n(1, 5)], { triplet: true }),
    e(1, [n(2, 2)], { tuplet: 7 }),
  ]);

  const ties = withEntries(bass(), [
    e(2, [n(1, 5)], { dotted: true }), e(2, [n(1, 7)]),
    e(1, [n(0, 3)], { dotted: true }), e(2, [n(0, 3)]),
    e(32, [n(2, 2)], { dotted: true }), e(2, [n(2, 4)], { dotted: true }), e(8, [n(2, 5)]), e(4, [n(2, 7)]),
    e(8, [n(3, 1)], { triplet: true }), e(8, [n(3, 1)], { triplet: true }), e(1, [n(3, 2)]),
    e(1, [n(3, 2, [], { tied: true })]),
  ]);
  ties.pickupTicks = 3360;

  const threeFour = withEntries(bass(), [e(1, [n(0, 0)]), e(1, [n(1, 0)], { dotted: true }), e(4)]);
  threeFour.timeSignature = [3, 4];

  const structure = withEntries(bass(), [
    marked(whole(1), { section: { label: 'Intro "quoted" \\ ♪', newLine: true, tempo: 90 } }),
    marked(whole(2), { repeatStart: true }),
    marked(whole(3), { repeatEnd: 3, ending: 'first' }),
    marked(whole(4), { ending: 'last' }),
    e(1, [], { barRepeat: 1 }),
    marked(whole(5), { section: { label: 'Verse', newLine: false, timeSignature: [6, 8], keySignature: 2 } }),
    e(2, [n(0, 7)], { dotted: true }),
    e(1, [], { barRepeat: 2 }),
    marked(e(2, [n(1, 3)]), { change: { timeSignature: [2, 4], keySignature: -6, tempo: 140 } }),
    marked(e(2, [n(1, 3)]), { repeatStart: true, repeatEnd: 2 }),
    marked(e(2, [n(1, 3)]), { repeatEnd: 4, ending: 'first' }),
    marked(e(2, [n(1, 3)]), { ending: 'last' }),
    marked(e(2, [n(1, 3)]), { section: { label: 'Outro', newLine: true, timeSignature: [4, 4], tempo: 60 },
      change: { tempo: 66 } }),
    e(1, [], { barRepeat: 1 }),
    marked(e(1, [n(2, 9)]), { ending: 'first' }),
    marked(e(1, [n(2, 9)]), { repeatEnd: 2 }),
  ]);
  structure.keySignature = -1;

  const guitarCapo = withEntries(guitar('guitar-standard'), [
    e(4, [n(0, 0), n(1, 2), n(2, 2), n(3, 1), n(4, 0), n(5, 0)]), e(4, [n(5, 3, ['bend'], { bend: 2 })]),
    marked(e(2, [n(4, 1, ['vibrato'])]), { section: { label: 'Solo', newLine: true } }),
  ]);
  guitarCapo.tracks[0].capo = 2;

  const sevenString = withEntries(guitar('guitar-7-b'), [e(2, [n(0, 0), n(6, 12, ['harmonic'])]), e(2)]);

  return [
    ['new document', bass()],
    ['every technique', techniques],
    ['tuplets', tuplets],
    ['ties across barlines and a pickup', ties],
    ['3/4', threeFour],
    ['repeats, endings, bar repeats, sections and changes', structure],
    ['guitar with capo', guitarCapo],
    ['seven strings', sevenString],
  ];
}
