// Types of web/alphatab-patch.mjs for the TypeScript tests that call it.
export function patchAlphaTabCore(source: string): string;
