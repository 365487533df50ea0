import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';

import { HOST_CALL_PATH, hostErrorText, invoke, listen } from './host.ts';

type Global = Record<string, unknown>;
const g = globalThis as unknown as Global;
const realFetch = globalThis.fetch;

function fakeBridge(answer: (call: { name: string; args: unknown }) => unknown): string[] {
  const seen: string[] = [];
  g.webkit = {
    messageHandlers: {
      brindlet: {
        postMessage: async (text: string) => {
          seen.push(text);
          return answer(JSON.parse(text));
        },
      },
    },
  };
  return seen;
}

afterEach(() => {
  delete g.webkit;
  globalThis.fetch = realFetch;
});

test('invoke sends the name with its arguments and settles with the answer', async () => {
  const seen = fakeBridge(({ name }) => JSON.stringify(name === 'caps_lock_state' ? { ok: true } : { ok: null }));
  assert.equal(await invoke('caps_lock_state'), true);
  assert.equal(await invoke('set_title', { title: '● Untitled — Brindlet' }), null);
  assert.deepEqual(seen.map((s) => JSON.parse(s)), [
    { name: 'caps_lock_state', args: {} },
    { name: 'set_title', args: { title: '● Untitled — Brindlet' } },
  ]);
});

test('a text answer comes as it is, after its mark', async () => {
  fakeBridge(({ name }) => (name === 'read_text' ? '=\0\0{"a": "\\n"}\n' : '='));
  assert.equal(await invoke('read_text', { path: '/nul' }), '\0\0{"a": "\\n"}\n');
  assert.equal(await invoke('selftest_keys'), '');
});

test('a failed command rejects with the host error text itself', async () => {
  fakeBridge(() => JSON.stringify({ error: 'No such file or directory (os error 2)' }));
  await assert.rejects(invoke('read_text', { path: '/x' }), (e: unknown) => e === 'No such file or directory (os error 2)');
  g.webkit = { messageHandlers: { brindlet: { postMessage: async () => Promise.reject(new Error('refused')) } } };
  await assert.rejects(invoke('quit'), (e: unknown) => hostErrorText(e) === 'refused');
  delete g.webkit;
  await assert.rejects(invoke('quit'), (e: unknown) => e === 'the host bridge is not available');
});

test('read_bytes travels as a POST and answers the raw bytes', async () => {
  const requests: { url: string; method?: string; body?: unknown }[] = [];
  globalThis.fetch = (async (url: string, init?: RequestInit) => {
    requests.push({ url, method: init?.method, body: init?.body });
    const call = JSON.parse(String(init?.body));
    if (call.args.path === '/missing') return new Response('No such file or directory (os error 2)', { status: 500 });
    return new Response(new Uint8Array([0, 1, 255]));
  }) as typeof fetch;
  const bytes = await invoke<ArrayBuffer>('read_bytes', { path: '/song.mp3' });
  assert.deepEqual([...new Uint8Array(bytes)], [0, 1, 255]);
  assert.deepEqual(requests[0], {
    url: HOST_CALL_PATH,
    method: 'POST',
    body: JSON.stringify({ name: 'read_bytes', args: { path: '/song.mp3' } }),
  });
  await assert.rejects(invoke('read_bytes', { path: '/missing' }), (e: unknown) => e === 'No such file or directory (os error 2)');
});

test('host events reach every listener until it unsubscribes', () => {
  const got: string[] = [];
  const stopA = listen('close-requested', (p) => got.push(`a:${p}`));
  listen('close-requested', (p) => got.push(`b:${p}`));
  listen('other', () => got.push('other'));
  const emit = g.__brindletHostEvent as (e: string, p: unknown) => void;
  emit('close-requested', null);
  stopA();
  emit('close-requested', null);
  emit('unknown', null);
  assert.deepEqual(got, ['a:null', 'b:null', 'b:null']);
});
