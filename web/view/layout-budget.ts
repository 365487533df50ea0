// A layout that does not hold the window: the library's layout (patched at
// build time, web/alphatab-patch.mjs) takes a budget from the page. With it,
// a layout lays out at once the lines down to the bottom of the view and
// the caret's line, then the rest a slice at a time, each slice a task of
// its own, so that keys and frames come between them; it reports its end
// (the bounds, the blocks and the score's height are then the whole
// score's) only after the last line. A render asked for meanwhile ends it
// where it stands first (`brindletStop`), and the next partial re-layout
// goes on from there.
import type * as AlphaTab from '@coderline/alphatab';

export interface LayoutBudget {
  // How long a slice lays out before it hands the page back, in ms.
  sliceMs: number;
  // How long the first slice may lay out to reach the lines in view and the
  // caret's before it too hands the page back (unbounded when absent).
  firstSliceMs?: number;
  now(): number;
  // The first slice goes on at least to this height (the layout's
  // coordinates) and past this bar.
  untilY(): number;
  untilBar(): number;
  // Runs the next slice in a task of its own.
  schedule(go: () => void): void;
}

// What the patched renderer offers.
export interface BudgetedRenderer {
  brindletBudget?: LayoutBudget | null;
  readonly brindletPending?: boolean;
  // The last layout was ended before the score's end.
  readonly brindletCut?: boolean;
  // Ends a layout that goes on where it stands, as a render that ended;
  // answers whether one did.
  brindletStop?(): boolean;
}

// The renderer behind the library's wrapper (which could hand it to a worker).
export function budgetedRenderer(api: AlphaTab.AlphaTabApi): BudgetedRenderer {
  const wrapper = api.renderer as unknown as { instance?: BudgetedRenderer };
  return wrapper.instance ?? (wrapper as BudgetedRenderer);
}

// Tasks run one after another through a message channel: a timer of 0 ms
// waits at least 4 ms once timers nest, and a frame would wait for the
// next paint; a message comes as soon as the page is free.
let port: MessagePort | null = null;
const tasks: Array<() => void> = [];
export function nextTask(go: () => void): void {
  if (!port) {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => tasks.shift()?.();
    port = channel.port2;
  }
  tasks.push(go);
  port.postMessage(0);
}
