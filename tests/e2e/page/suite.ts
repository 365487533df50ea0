// The in-page test API of the page-test runner (see runner.ts). A suite file
// in suites/ registers its cases when it is imported:
//
//   import { assert, test } from '../suite.ts';
//   test('the caret follows the cursor', async () => {
//     assert.equal(1 + 1, 2, 'sums');
//   });
//
// Cases run one after another in registration order, each bounded by its
// timeout; a thrown error (or a failed assertion) fails the case with its
// message. `figure` records a measured number for a benchmark suite.

export interface CaseOptions {
  // The case fails when it has not ended after this many milliseconds.
  timeoutMs?: number;
}

export interface RegisteredCase {
  name: string;
  run: () => unknown;
  timeoutMs: number;
}

export const registeredCases: RegisteredCase[] = [];
export const figures: Record<string, number | string> = {};

// The instruction object the harness passed (its `mode` and `suite` members
// and whatever else the node side added for the suite).
export let instructions: Record<string, unknown> = {};
export function setInstructions(value: Record<string, unknown>): void {
  instructions = value;
}

export function test(name: string, run: () => unknown, options: CaseOptions = {}): void {
  registeredCases.push({ name, run, timeoutMs: options.timeoutMs ?? 60000 });
}

export function figure(name: string, value: number | string): void {
  figures[name] = value;
}

// Console errors and warnings written since the page started, newest last.
export const consoleLines: string[] = [];
for (const level of ['error', 'warn'] as const) {
  const original = console[level].bind(console);
  console[level] = (...args: unknown[]) => {
    consoleLines.push(args.map((a) => (a instanceof Error ? a.message : String(a))).join(' '));
    original(...args);
  };
}

export class AssertionError extends Error {}

function show(value: unknown): string {
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

function fail(message: string | undefined, detail: string): never {
  throw new AssertionError(message ? `${message}: ${detail}` : detail);
}

// Structural equality over JSON-like values (records, arrays, primitives).
function same(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a as object);
  const kb = Object.keys(b as object);
  if (ka.length !== kb.length) return false;
  return ka.every((k) => same((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]));
}

export interface Assert {
  ok(value: unknown, message?: string): asserts value;
  equal<T>(actual: T, expected: T, message?: string): void;
  notEqual<T>(actual: T, expected: T, message?: string): void;
  deepEqual(actual: unknown, expected: unknown, message?: string): void;
  near(actual: number, expected: number, tolerance: number, message?: string): void;
  below(actual: number, limit: number, message?: string): void;
  atMost(actual: number, limit: number, message?: string): void;
  rejects(promise: Promise<unknown>, message?: string): Promise<unknown>;
  fail(message: string): never;
}

export const assert: Assert = {
  ok(value: unknown, message?: string): asserts value {
    if (!value) fail(message, `expected a true value, got ${show(value)}`);
  },
  equal<T>(actual: T, expected: T, message?: string): void {
    if (!Object.is(actual, expected)) fail(message, `expected ${show(expected)}, got ${show(actual)}`);
  },
  notEqual<T>(actual: T, expected: T, message?: string): void {
    if (Object.is(actual, expected)) fail(message, `expected something other than ${show(expected)}`);
  },
  deepEqual(actual: unknown, expected: unknown, message?: string): void {
    if (!same(actual, expected)) fail(message, `expected ${show(expected)}, got ${show(actual)}`);
  },
  // |actual − expected| ≤ tolerance.
  near(actual: number, expected: number, tolerance: number, message?: string): void {
    if (!(Math.abs(actual - expected) <= tolerance))
      fail(message, `expected ${expected} ± ${tolerance}, got ${actual}`);
  },
  below(actual: number, limit: number, message?: string): void {
    if (!(actual < limit)) fail(message, `expected below ${limit}, got ${actual}`);
  },
  atMost(actual: number, limit: number, message?: string): void {
    if (!(actual <= limit)) fail(message, `expected at most ${limit}, got ${actual}`);
  },
  async rejects(promise: Promise<unknown>, message?: string): Promise<unknown> {
    try {
      await promise;
    } catch (e) {
      return e;
    }
    return fail(message, 'expected a rejection');
  },
  fail(message: string): never {
    throw new AssertionError(message);
  },
};

export function sleep(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

// Resolves once `check` answers true, polling every 10 ms; fails after `ms`.
export async function until(what: string, check: () => boolean, ms = 10000): Promise<void> {
  const end = performance.now() + ms;
  while (!check()) {
    if (performance.now() > end) throw new AssertionError(`timed out waiting for ${what}`);
    await sleep(10);
  }
}
