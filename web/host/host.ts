// The page's side of the host bridge. `invoke` calls one host command and
// settles with its answer, or rejects with the host's one error text (a
// string, as the host wrote it). `listen` subscribes to host events.
//
// Calls travel as script messages with a reply: "=" followed by the answer
// itself when it is a text (a file's text crosses as it is, unescaped), else
// the JSON text {"ok": value} or {"error": text}. `read_bytes`, whose answer
// is raw bytes, travels as a POST to the page scheme's reserved path
// instead, since the reply channel carries text only.

export type HostArgs = Record<string, unknown>;
export type HostListener = (payload: unknown) => void;

interface ReplyHandler {
  postMessage(message: string): Promise<unknown>;
}

interface HostGlobal {
  webkit?: { messageHandlers?: { brindlet?: ReplyHandler } };
  __brindletHostEvent?: (event: string, payload: unknown) => void;
}

export const HOST_CALL_PATH = '/__host/call';
const BYTE_COMMANDS = new Set(['read_bytes']);

function hostGlobal(): HostGlobal {
  return globalThis as unknown as HostGlobal;
}

function callJson(name: string, args: HostArgs): string {
  return JSON.stringify({ name, args });
}

async function invokeByMessage<T>(name: string, args: HostArgs): Promise<T> {
  const handler = hostGlobal().webkit?.messageHandlers?.brindlet;
  if (!handler) throw 'the host bridge is not available';
  let reply: unknown;
  try {
    reply = await handler.postMessage(callJson(name, args));
  } catch (e) {
    throw e instanceof Error ? e.message : String(e);
  }
  const text = String(reply);
  if (text.startsWith('=')) return text.slice(1) as T;
  const answer = JSON.parse(text) as { ok?: T; error?: string };
  if (typeof answer.error === 'string') throw answer.error;
  return answer.ok as T;
}

async function invokeByFetch(name: string, args: HostArgs): Promise<ArrayBuffer> {
  let response: Response;
  try {
    response = await fetch(HOST_CALL_PATH, { method: 'POST', body: callJson(name, args) });
  } catch (e) {
    throw e instanceof Error ? e.message : String(e);
  }
  if (!response.ok) throw await response.text();
  return response.arrayBuffer();
}

export function invoke<T = unknown>(name: string, args: HostArgs = {}): Promise<T> {
  if (BYTE_COMMANDS.has(name)) return invokeByFetch(name, args) as Promise<T>;
  return invokeByMessage<T>(name, args);
}

const listeners = new Map<string, Set<HostListener>>();

function dispatchHostEvent(event: string, payload: unknown): void {
  for (const listener of [...(listeners.get(event) ?? [])]) {
    try {
      listener(payload);
    } catch (e) {
      console.error(`listener of host event ${event} failed`, e);
    }
  }
}

// Subscribes to a host event; answers the function that unsubscribes.
export function listen(event: string, listener: HostListener): () => void {
  hostGlobal().__brindletHostEvent = dispatchHostEvent;
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  set.add(listener);
  return () => {
    listeners.get(event)?.delete(listener);
  };
}

// The text of a rejected host call, for notices.
export function hostErrorText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}
