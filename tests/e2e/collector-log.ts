// The script engine's own account of its collections, for the memory bench:
// with JSC_logGC=1 in the program's environment the web process writes a
// line to standard error as each collection starts (the heap's size then)
// and as it ends (the size it kept), which this reads as it comes, with the
// time each line came. What a full collection keeps is what the page holds;
// what a heap grows to between them is garbage the collector had not yet
// taken.
import type { Readable } from 'node:stream';

export interface Collection {
  // When its end was read (epoch ms).
  at: number;
  heap: string;
  full: boolean;
  beforeKiB: number;
  afterKiB: number;
}

const started = /\[GC<(0x[0-9a-f]+)>: START \S+ (\d+)kb => (Full|Eden)Collection/;
const ended = /\[GC<(0x[0-9a-f]+)>: .*=> (\d+)kb, p=.* END\]/;

export class CollectorLog {
  readonly collections: Collection[] = [];
  private readonly open = new Map<string, { full: boolean; beforeKiB: number }>();
  private partial = '';

  constructor(stream: Readable) {
    stream.on('data', (chunk: Buffer) => this.read(chunk.toString()));
  }

  private read(text: string): void {
    const lines = (this.partial + text).split('\n');
    this.partial = lines.pop() ?? '';
    for (const line of lines) {
      const start = started.exec(line);
      if (start) this.open.set(start[1], { full: start[3] === 'Full', beforeKiB: Number(start[2]) });
      const end = ended.exec(line);
      const begun = end && this.open.get(end[1]);
      if (!end || !begun) continue;
      this.open.delete(end[1]);
      this.collections.push({ at: Date.now(), heap: end[1], ...begun, afterKiB: Number(end[2]) });
    }
  }

  // The page's heap: the one that grew largest (the others are workers').
  private mainHeap(): string | undefined {
    let largest: Collection | undefined;
    for (const c of this.collections) if (!largest || c.beforeKiB > largest.beforeKiB) largest = c;
    return largest?.heap;
  }

  // From `since` on: the most the page's heap kept at a full collection
  // (what the page holds) and the largest it grew to before a collection.
  grownSince(since: number): { heldKiB: number; largestKiB: number } {
    const heap = this.mainHeap();
    const mine = this.collections.filter((c) => c.heap === heap && c.at > since);
    return {
      heldKiB: Math.max(0, ...mine.filter((c) => c.full).map((c) => c.afterKiB)),
      largestKiB: Math.max(0, ...mine.map((c) => c.beforeKiB)),
    };
  }

  // What the page's heap kept at its last full collection before `until`,
  // and the largest it grew to from `since` to `until` (MiB).
  between(since: number, until: number): { keptMiB?: number; largestMiB?: number; fullCollections: number } {
    const heap = this.mainHeap();
    const mine = this.collections.filter((c) => c.heap === heap && c.at <= until);
    const lastFull = mine.filter((c) => c.full).at(-1);
    const during = mine.filter((c) => c.at > since);
    const mib = (kib: number) => Math.round(kib / 1024);
    return {
      keptMiB: lastFull && mib(lastFull.afterKiB),
      largestMiB: during.length > 0 ? mib(Math.max(...during.map((c) => c.beforeKiB))) : undefined,
      fullCollections: during.filter((c) => c.full).length,
    };
  }
}
