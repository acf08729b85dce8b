// Bytes of each element of the assembled page, in document order.
//
//   node bench/page/elements.mjs [dist/index.html]
import { readFileSync } from 'node:fs';

const NAMES = ['settings', 'dictionary', 'i18n', 'engine', 'dda', 'trophies', 'audio', 'main'];

export function elementSizes(html) {
  const rows = [];
  const re = /<(style|script)([^>]*)>([\s\S]*?)<\/\1>/g;
  let m, scripts = 0, styles = 0, last = 0, head = 0, markup = 0;
  while ((m = re.exec(html))) {
    const gap = Buffer.byteLength(html.slice(last, m.index));
    if (!rows.length) head += gap;
    else if (rows.length === 1) markup += gap;
    last = m.index + m[0].length;
    let name;
    if (m[1] === 'style') name = styles++ ? 'fonts' : 'style';
    else if (/id="zuvraTrack"/.test(m[2])) name = 'track';
    else name = NAMES[scripts++] ?? `script ${scripts}`;
    rows.push([name, Buffer.byteLength(m[0])]);
  }
  rows.splice(1, 0, ['markup', markup]);
  rows.unshift(['head', head]);
  return rows;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const html = readFileSync(process.argv[2] || 'dist/index.html', 'utf8');
  for (const [name, n] of elementSizes(html)) console.log(`${name.padEnd(12)} ${String(n).padStart(9)}`);
  console.log(`${'total'.padEnd(12)} ${String(Buffer.byteLength(html)).padStart(9)}`);
}
