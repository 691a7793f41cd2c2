// Compresses the built site's files once, at build time, so that a server can
// send them compressed without compressing them for each request: FILE.gz
// (gzip) and FILE.br (brotli) beside each FILE that compresses, both at their
// strongest. A copy that would be no smaller is not written (and an old one is
// removed). Prints each file's bytes raw, gzipped and in brotli.
// Usage: node compress_site.mjs SITE_DIR
import { readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

// Images are compressed already.
const COMPRESSED = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.json', '.css', '.svg', '.txt']);

const site = process.argv[2];
if (!site) {
  console.error('usage: node compress_site.mjs SITE_DIR');
  process.exit(2);
}

const rows = [];
for (const name of readdirSync(site).sort()) {
  const file = join(site, name);
  if (!COMPRESSED.has(extname(name)) || !statSync(file).isFile()) continue;
  const raw = readFileSync(file);
  const copies = {
    gz: gzipSync(raw, { level: 9 }),
    br: brotliCompressSync(raw, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: raw.length,
        [constants.BROTLI_PARAM_MODE]: extname(name) === '.wasm' || extname(name) === '.data'
          ? constants.BROTLI_MODE_GENERIC : constants.BROTLI_MODE_TEXT,
      },
    }),
  };
  const row = { name, raw: raw.length };
  for (const [suffix, bytes] of Object.entries(copies)) {
    if (bytes.length < raw.length) {
      writeFileSync(`${file}.${suffix}`, bytes);
      row[suffix] = bytes.length;
    } else {
      rmSync(`${file}.${suffix}`, { force: true });
      row[suffix] = raw.length;
    }
  }
  rows.push(row);
}

const total = (key) => rows.reduce((sum, row) => sum + row[key], 0);
rows.push({ name: 'all', raw: total('raw'), gz: total('gz'), br: total('br') });
const width = Math.max(...rows.map((row) => row.name.length));
console.log(`${'file'.padEnd(width)}  ${'raw'.padStart(9)}  ${'gzip'.padStart(9)}  ${'brotli'.padStart(9)}`);
for (const row of rows) {
  console.log(`${row.name.padEnd(width)}  ${String(row.raw).padStart(9)}  ${String(row.gz).padStart(9)}  ${String(row.br).padStart(9)}`);
}
