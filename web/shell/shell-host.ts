// The host as the shell uses it: one asynchronous call per command and host
// event subscriptions. The program passes the bridge of web/host; tests pass
// a recording fake.
import { hostErrorText, invoke, listen, type HostArgs, type HostListener } from '../host/host.ts';

export interface ShellHost {
  invoke<T = unknown>(name: string, args?: HostArgs): Promise<T>;
  listen(event: string, listener: HostListener): () => void;
}

export const bridgeHost: ShellHost = { invoke, listen };

// The text of a failed call or step, for notices.
export function failureText(reason: unknown): string {
  return hostErrorText(reason);
}

// Runs a host call whose failure counts as no answer (dialogs, Caps Lock).
export async function answerOrNull<T>(host: ShellHost, name: string, args?: HostArgs): Promise<T | null> {
  try {
    return (await host.invoke<T | null>(name, args)) ?? null;
  } catch {
    return null;
  }
}
