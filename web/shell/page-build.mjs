// Builds the program's page into a folder: index.html from web/index.html,
// the page's script and stylesheet under /assets/ with a content hash in
// their names, and the four web fonts with their licence texts under /fonts/.
import { build } from 'esbuild';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join, relative, resolve } from 'node:path';

// Package, font files, licence name.
const fonts = [
  ['anton', ['anton-latin-400-normal.woff2'], 'anton.txt'],
  ['special-elite', ['special-elite-latin-400-normal.woff2'], 'special-elite.txt'],
  ['inter-tight', ['inter-tight-latin-400-normal.woff2', 'inter-tight-latin-600-normal.woff2'], 'inter-tight.txt'],
  ['barlow', ['barlow-latin-400-normal.woff2', 'barlow-latin-700-normal.woff2'], 'barlow.txt'],
];

function copyFonts(root, out, fail) {
  mkdirSync(join(out, 'fonts/licenses'), { recursive: true });
  for (const [pkg, files, licence] of fonts) {
    const dir = join(root, 'node_modules/@fontsource', pkg);
    for (const file of files) {
      const from = join(dir, 'files', file);
      if (!existsSync(from)) fail(`${from} is missing; run npm ci first`);
      copyFileSync(from, join(out, 'fonts', file));
    }
    const from = join(dir, 'LICENSE');
    if (!existsSync(from)) fail(`${from} is missing; run npm ci first`);
    copyFileSync(from, join(out, 'fonts/licenses', licence));
  }
}

export async function buildAppPage(root, out, fail) {
  const result = await build({
    entryPoints: { index: join(root, 'web/shell/main.ts') },
    outdir: join(out, 'assets'),
    entryNames: '[name]-[hash]',
    bundle: true,
    format: 'esm',
    target: 'es2022',
    sourcemap: false,
    // The user guide (web/shell/guide.md) is compiled in as its text.
    loader: { '.md': 'text' },
    // Served by the page's own origin, not bundled.
    external: ['/fonts/*'],
    metafile: true,
    logLevel: 'warning',
  });
  const built = Object.keys(result.metafile.outputs).map((path) => resolve(path));
  const asset = (suffix) => {
    const file = built.find((path) => path.endsWith(suffix));
    if (!file) fail(`the page build made no ${suffix} file`);
    return `/${relative(out, file).split('\\').join('/')}`;
  };
  const page = readFileSync(join(root, 'web/index.html'), 'utf8')
    .replace('/assets/index.js', asset('.js'))
    .replace('/assets/index.css', asset('.css'));
  writeFileSync(join(out, 'index.html'), page);
  copyFonts(root, out, fail);
  return built.map((path) => basename(path));
}
