// What the tests of the self-test report and of the status strip expect
// alike: the report's members in the order it writes them, and the status
// of an editor with no mode on.
import type { StatusRecord } from '../../web/core/types.ts';

export const reportMembers: readonly string[] = [
  'keys',
  'view',
  'lastKeyMs',
  'entries',
  'tex',
  'cursor',
  'status',
  'statusText',
  'overlays',
  'gpBytes',
  'audio',
  'caret',
  'styles',
  'page',
];

export const quietStatus: Readonly<StatusRecord> = {
  duration: 4,
  upperOctave: false,
  triplet: false,
  tuplet: null,
  palmMute: false,
  letRing: false,
  insertMode: false,
  stackPending: false,
  field: null,
  selection: null,
  metronome: false,
  countIn: false,
  pendingSection: null,
  dirty: false,
};
