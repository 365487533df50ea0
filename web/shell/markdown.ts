// The small Markdown renderer the help view uses for the compiled-in user
// guide. It knows only what the guide is written in: headings of levels 1 to 4,
// tables, flat lists, fenced code, paragraphs, and inside a line code spans,
// backslash escapes, links (reduced to their text), bold and italics.

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// Text that the later inline steps must not touch waits behind a marker made
// of private-use characters, which no step matches and escaping leaves alone.
// The input's own marker characters are set aside first, so that every
// marker left in the text is one of ours.
const OPEN = '\uE000';
const CLOSE = '\uE001';
const markerChars = new RegExp(`[${OPEN}${CLOSE}]`, 'g');
const markerPattern = new RegExp(`${OPEN}(\\d+)${CLOSE}`, 'g');

const codeSpan = /``\s?(.+?)\s?``|`([^`]+)`/g;
const escaped = /\\([\\`*_[\]|])/g;
const link = /\[([^\]]*)\]\(([^)]*)\)/g;
const bold = /\*\*(.+?)\*\*/g;
const italics = /\*(.+?)\*/g;

export function renderInline(text: string): string {
  const kept: string[] = [];
  const keep = (html: string): string => `${OPEN}${kept.push(html) - 1}${CLOSE}`;
  let html = text.replace(markerChars, keep);
  html = html.replace(codeSpan, (_, double?: string, single?: string) =>
    keep(`<code>${escapeHtml(double ?? single ?? '')}</code>`),
  );
  html = escapeHtml(html);
  // An escaped character is kept aside too, so that an escaped "*", "[" or
  // "]" stays that character instead of opening emphasis or a link.
  html = html.replace(escaped, (_, char: string) => keep(char));
  html = html.replace(link, (_, linkText: string) => linkText);
  html = html.replace(bold, '<strong>$1</strong>');
  html = html.replace(italics, '<em>$1</em>');
  // A code span may hold a set-aside marker character of its own.
  const putBack = (from: string): string => from.replace(markerPattern, (_, index: string) => putBack(kept[Number(index)]));
  return putBack(html);
}

const headingLine = /^(#{1,4})\s+(.*)$/;
const listLine = /^\s*(?:[-*]|\d+\.)\s/;
const listMarker = /^\s*(?:[-*]|\d+\.)\s+/;
const orderedMarker = /^\s*\d+\./;
const fence = '```';

const isBlank = (line: string): boolean => line.trim() === '';

// Splits a table row at every "|" without a backslash right before it; the
// escaped bars stay in the cell for the inline step to turn into "|".
function tableCells(line: string, tag: 'th' | 'td'): string {
  let row = line.trim();
  if (row.startsWith('|')) row = row.slice(1);
  if (row.endsWith('|')) row = row.slice(0, -1);
  return row
    .split(/(?<!\\)\|/)
    .map((cell) => `<${tag}>${renderInline(cell.trim())}</${tag}>`)
    .join('');
}

function table(rows: string[]): string {
  const [header, , ...body] = rows;
  const bodyRows = body.map((row) => `<tr>${tableCells(row, 'td')}</tr>`).join('');
  return `<table><thead><tr>${tableCells(header, 'th')}</tr></thead><tbody>${bodyRows}</tbody></table>`;
}

function list(lines: string[]): string {
  const tag = orderedMarker.test(lines[0]) ? 'ol' : 'ul';
  const items = lines.map((line) => `<li>${renderInline(line.replace(listMarker, ''))}</li>`).join('');
  return `<${tag}>${items}</${tag}>`;
}

const endsParagraph = (line: string): boolean =>
  isBlank(line) || line.startsWith('#') || line.startsWith('|') || line.startsWith(fence) || listLine.test(line);

export function renderMarkdown(markdown: string): string {
  const lines = markdown.split(/\r?\n/);
  const blocks: string[] = [];
  let at = 0;
  // Takes the run of lines from `at` on that satisfy `keep`.
  const run = (keep: (line: string) => boolean): string[] => {
    const from = at;
    while (at < lines.length && keep(lines[at])) at++;
    return lines.slice(from, at);
  };
  while (at < lines.length) {
    const line = lines[at];
    const heading = headingLine.exec(line);
    if (heading) {
      const level = heading[1].length;
      blocks.push(`<h${level}><span>${renderInline(heading[2])}</span></h${level}>`);
      at++;
    } else if (line.startsWith('|')) {
      blocks.push(table(run((row) => row.startsWith('|'))));
    } else if (listLine.test(line)) {
      blocks.push(list(run((item) => listLine.test(item))));
    } else if (line.startsWith(fence)) {
      at++;
      const code = run((codeLine) => !codeLine.startsWith(fence));
      at++;
      blocks.push(`<pre>${escapeHtml(code.join('\n'))}</pre>`);
    } else if (isBlank(line)) {
      at++;
    } else {
      at++;
      const rest = run((next) => !endsParagraph(next));
      blocks.push(`<p>${renderInline([line, ...rest].join(' '))}</p>`);
    }
  }
  return blocks.join('\n');
}
