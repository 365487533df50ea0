import assert from 'node:assert/strict';
import { test } from 'node:test';

import { escapeHtml, renderInline, renderMarkdown } from './markdown.ts';

test('escapeHtml escapes the ampersand first and leaves quotes alone', () => {
  assert.equal(escapeHtml('a < b && c > "d" \'e\''), 'a &lt; b &amp;&amp; c &gt; "d" \'e\'');
  assert.equal(escapeHtml('&lt;'), '&amp;lt;');
});

test('inline rules, each on its own', () => {
  const cases: [string, string][] = [
    ['plain text', 'plain text'],
    ['a < b & c > d', 'a &lt; b &amp; c &gt; d'],
    ['press `f` now', 'press <code>f</code> now'],
    ['`a` and `b`', '<code>a</code> and <code>b</code>'],
    ['`` ` ``', '<code>`</code>'],
    ['``a`b``', '<code>a`b</code>'],
    ['`\\`', '<code>\\</code>'],
    ['`<b>`', '<code>&lt;b&gt;</code>'],
    ['an unclosed ` tick', 'an unclosed ` tick'],
    ['``', '``'],
    ['\\\\ \\` \\* \\_ \\[ \\] \\|', '\\ ` * _ [ ] |'],
    ['\\a \\# \\', '\\a \\# \\'],
    ['see [the guide](https://example.org/guide)', 'see the guide'],
    ['[](x)', ''],
    ['[not a link]', '[not a link]'],
    ['**bold**', '<strong>bold</strong>'],
    ['**a** and **b**', '<strong>a</strong> and <strong>b</strong>'],
    ['*em*', '<em>em</em>'],
    ['*a* and *b*', '<em>a</em> and <em>b</em>'],
    ['snake_case_name and _not em_', 'snake_case_name and _not em_'],
    ['a lone * star', 'a lone * star'],
  ];
  for (const [input, html] of cases) assert.equal(renderInline(input), html, input);
});

test('inline rules in their order', () => {
  const cases: [string, string][] = [
    // Code spans come first: nothing inside them is escaped, linked or emphasised.
    ['`**x**`', '<code>**x**</code>'],
    ['`[a](b)`', '<code>[a](b)</code>'],
    ['`\\*`', '<code>\\*</code>'],
    ['`&amp;`', '<code>&amp;amp;</code>'],
    // Escapes before links and emphasis: an escaped character stays itself.
    ['**Shift+\\\\**', '<strong>Shift+\\</strong>'],
    ['\\*not em\\*', '*not em*'],
    ['\\**not bold**', '*<em>not bold</em>*'],
    ['a \\* b * c', 'a * b * c'],
    ['\\[text](target)', '[text](target)'],
    ['[text\\](target)', '[text](target)'],
    ['[a\\]b](x)', 'a]b'],
    // Links before emphasis; a link's text keeps its own emphasis.
    ['[**Bold**](x)', '<strong>Bold</strong>'],
    ['[a*](b) c*', 'a<em> c</em>'],
    // Bold before italics.
    ['**a *b* c**', '<strong>a <em>b</em> c</strong>'],
    ['*a **b** c*', '<em>a <strong>b</strong> c</em>'],
    ['**`code` in bold**', '<strong><code>code</code> in bold</strong>'],
    ['`a`**b**`c`', '<code>a</code><strong>b</strong><code>c</code>'],
  ];
  for (const [input, html] of cases) assert.equal(renderInline(input), html, input);
});

test('private-use characters in the input come out as they went in, whatever they look like', () => {
  // The renderer sets text aside behind markers of U+E000 and U+E001; the
  // input's own characters of that kind must never be read as markers.
  const cases: [string, string][] = [
    ['a \uE0000\uE001 b', 'a \uE0000\uE001 b'],
    ['\uE000\uE001 \uE0001\uE001\uE000', '\uE000\uE001 \uE0001\uE001\uE000'],
    ['`x` \uE0000\uE001', '<code>x</code> \uE0000\uE001'],
    ['`\uE0000\uE001` and \\* \uE0001\uE001', '<code>\uE0000\uE001</code> and * \uE0001\uE001'],
    ['**\uE0000\uE001** *\uE001*', '<strong>\uE0000\uE001</strong> <em>\uE001</em>'],
    ['[\uE0009\uE001](x) <\uE000>', '\uE0009\uE001 &lt;\uE000&gt;'],
  ];
  for (const [input, html] of cases) assert.equal(renderInline(input), html, JSON.stringify(input));
  assert.equal(
    renderMarkdown('| `a` | \uE0000\uE001 |\n|-|-|\n- \uE0001\uE001 `b`'),
    '<table><thead><tr><th><code>a</code></th><th>\uE0000\uE001</th></tr></thead><tbody></tbody></table>\n<ul><li>\uE0001\uE001 <code>b</code></li></ul>',
  );
});

test('block rules, each on its own', () => {
  const cases: [string, string][] = [
    ['# Title', '<h1><span>Title</span></h1>'],
    ['## Installing', '<h2><span>Installing</span></h2>'],
    ['### Fret keys', '<h3><span>Fret keys</span></h3>'],
    ['#### Small', '<h4><span>Small</span></h4>'],
    ['##\tTabbed **bold**', '<h2><span>Tabbed <strong>bold</strong></span></h2>'],
    ['| Key | Fret |\n|---|---|\n| 0 | 10 |', '<table><thead><tr><th>Key</th><th>Fret</th></tr></thead><tbody><tr><td>0</td><td>10</td></tr></tbody></table>'],
    ['| a | b |\n| not a separator |\n| c | d |', '<table><thead><tr><th>a</th><th>b</th></tr></thead><tbody><tr><td>c</td><td>d</td></tr></tbody></table>'],
    ['| a |\n|---|', '<table><thead><tr><th>a</th></tr></thead><tbody></tbody></table>'],
    ['| a | b | c |\n|---|\n| 1 |\n| 1 | 2 | 3 | 4 |', '<table><thead><tr><th>a</th><th>b</th><th>c</th></tr></thead><tbody><tr><td>1</td></tr><tr><td>1</td><td>2</td><td>3</td><td>4</td></tr></tbody></table>'],
    ['| x | | y |\n|-|-|-|\n|  `;`  |  |**k**|', '<table><thead><tr><th>x</th><th></th><th>y</th></tr></thead><tbody><tr><td><code>;</code></td><td></td><td><strong>k</strong></td></tr></tbody></table>'],
    ['| a \\| b | c |\n|---|---|\n| \\| | <&> |', '<table><thead><tr><th>a | b</th><th>c</th></tr></thead><tbody><tr><td>|</td><td>&lt;&amp;&gt;</td></tr></tbody></table>'],
    ['| no trailing bar\n|---|', '<table><thead><tr><th>no trailing bar</th></tr></thead><tbody></tbody></table>'],
    ['- one\n- two', '<ul><li>one</li><li>two</li></ul>'],
    ['* one\n* *two*', '<ul><li>one</li><li><em>two</em></li></ul>'],
    ['1. one\n2. two', '<ol><li>one</li><li>two</li></ol>'],
    ['12.\tTwelve', '<ol><li>Twelve</li></ol>'],
    ['```\nlet a = 1 < 2 && **b**;\n\n  indented\n```', '<pre>let a = 1 &lt; 2 &amp;&amp; **b**;\n\n  indented</pre>'],
    ['```text\ncode\n```', '<pre>code</pre>'],
    ['```\nruns to the end\n- not a list', '<pre>runs to the end\n- not a list</pre>'],
    ['```\n```', '<pre></pre>'],
    ['One line.', '<p>One line.</p>'],
    ['Two\nlines.', '<p>Two lines.</p>'],
    ['Text with <, > and &.', '<p>Text with &lt;, &gt; and &amp;.</p>'],
    ['', ''],
    ['   \n\t\n', ''],
  ];
  for (const [input, html] of cases) assert.equal(renderMarkdown(input), html, input);
});

test('block rules in their order and where one block ends', () => {
  const cases: [string, string][] = [
    // Blocks are joined with line feeds; blank lines between them vanish.
    ['# A\n\n\nText', '<h1><span>A</span></h1>\n<p>Text</p>'],
    ['# A\nText\n## B', '<h1><span>A</span></h1>\n<p>Text</p>\n<h2><span>B</span></h2>'],
    // A list line ends a paragraph without a blank line.
    ['Para\n- item', '<p>Para</p>\n<ul><li>item</li></ul>'],
    ['Para\n  3. item', '<p>Para</p>\n<ol><li>item</li></ol>'],
    // So do a heading, a table and a fence.
    ['Para\n# H', '<p>Para</p>\n<h1><span>H</span></h1>'],
    ['Para\n| a |\n|-|', '<p>Para</p>\n<table><thead><tr><th>a</th></tr></thead><tbody></tbody></table>'],
    ['Para\n```\nx\n```\nafter', '<p>Para</p>\n<pre>x</pre>\n<p>after</p>'],
    // Lines that only look like those do not.
    ['Para\n-no space\n**bold** start\n |indented bar\n5.5 beats', '<p>Para -no space <strong>bold</strong> start  |indented bar 5.5 beats</p>'],
    // The first marker decides the kind; later markers and indentation do not.
    ['1. first\n- second', '<ol><li>first</li><li>second</li></ol>'],
    ['- first\n1. second', '<ul><li>first</li><li>second</li></ul>'],
    ['- top\n    - nested', '<ul><li>top</li><li>nested</li></ul>'],
    // A list ends at the first line that is no list line.
    ['- a\nb', '<ul><li>a</li></ul>\n<p>b</p>'],
    // A table ends at the first line that does not begin with "|".
    ['| a |\n|-|\n| b |\n\n| c |\n|-|', '<table><thead><tr><th>a</th></tr></thead><tbody><tr><td>b</td></tr></tbody></table>\n<table><thead><tr><th>c</th></tr></thead><tbody></tbody></table>'],
    ['| a |\n|-|\ntext', '<table><thead><tr><th>a</th></tr></thead><tbody></tbody></table>\n<p>text</p>'],
    // An indented bar is no table.
    [' | a |', '<p> | a |</p>'],
    // Headings need one to four "#" and white space; other "#" lines are paragraph text.
    ['#NoSpace', '<p>#NoSpace</p>'],
    ['##### Five', '<p>##### Five</p>'],
    ['##### Five\nmore', '<p>##### Five more</p>'],
    ['text\n#tag', '<p>text</p>\n<p>#tag</p>'],
    // A fence inside a fence block closes it; whatever follows the backticks is ignored.
    ['```js\na\n``` trailing\nb', '<pre>a</pre>\n<p>b</p>'],
    // Carriage returns before line feeds are dropped.
    ['# A\r\nText\r\n- x\r\n', '<h1><span>A</span></h1>\n<p>Text</p>\n<ul><li>x</li></ul>'],
  ];
  for (const [input, html] of cases) assert.equal(renderMarkdown(input), html, JSON.stringify(input));
});
