// Serves a built site folder on 127.0.0.1 only, for `scripts/web` and the
// browser test. Usage: node scripts/serve_site.mjs DIR [PORT]; port 0 (the
// default) takes a free one. Prints "serving DIR at http://127.0.0.1:PORT/".
import { createServer } from 'node:http';
import { open, realpath, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The encodings the build compresses the site's files with (FILE.br, FILE.gz,
// platform/browser/compress_site.mjs), the smaller first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// Which of ENCODINGS a request's Accept-Encoding allows: "gzip, br;q=0" allows
// gzip alone, "*" any not named otherwise, and a missing header none.
export function acceptedEncodings(header) {
  const wanted = new Map();  // an encoding named, and whether its q allows it
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';').map((p) => p.trim());
    if (!name) continue;
    const q = params.map((p) => /^q=([0-9.]+)$/.exec(p)).find(Boolean);
    wanted.set(name, !q || Number(q[1]) > 0);
  }
  const allowed = new Set();
  for (const [encoding] of ENCODINGS) {
    if (wanted.has(encoding) ? wanted.get(encoding) : wanted.get('*')) allowed.add(encoding);
  }
  return allowed;
}

// Opens a file of the site for reading: its real path must lie under the
// site's real path, whatever symbolic links inside the site say, and it must be
// a regular file (a folder, a device or a pipe is no page, and opening a pipe
// would wait). { handle, size, mtimeMs }, or null.
async function openInside(realRoot, file) {
  let handle;
  try {
    const realFile = await realpath(file);
    if (!realFile.startsWith(realRoot + sep)) return null;
    if (!(await stat(realFile)).isFile()) return null;
    handle = await open(realFile, 'r');
    const opened = await handle.stat();
    if (!opened.isFile()) throw new Error('not a file');
    return { handle, size: opened.size, mtimeMs: opened.mtimeMs };
  } catch {
    if (handle) await handle.close().catch(() => {});
    return null;
  }
}

// The compressed copy of an opened file that a request may be sent instead, as
// { handle, size, encoding }, or null. A copy older than its file is stale and
// never sent; a copy is held to the site as the file is.
async function compressedCopy(realRoot, file, opened, acceptEncoding) {
  const allowed = acceptedEncodings(acceptEncoding);
  for (const [encoding, suffix] of ENCODINGS) {
    if (!allowed.has(encoding)) continue;
    const copy = await openInside(realRoot, file + suffix);
    if (!copy) continue;
    if (copy.mtimeMs >= opened.mtimeMs) return { ...copy, encoding };
    await copy.handle.close().catch(() => {});
  }
  return null;
}

export function serveSite(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400).end('bad request\n');
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    // Only files inside the site folder, whatever the address says, and
    // whatever symbolic links inside it say: the file's real path must lie
    // under the site's real path.
    const file = resolve(join(root, path));
    if (!file.startsWith(root + sep)) {
      response.writeHead(404).end('not found\n');
      return;
    }
    const realRoot = await realpath(root).catch(() => null);
    const opened = realRoot && (await openInside(realRoot, file));
    if (!opened) {
      response.writeHead(404).end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Content-Length': opened.size,
      'Cache-Control': 'no-cache',
      'Vary': 'Accept-Encoding',
    };
    const copy = await compressedCopy(realRoot, file, opened, request.headers['accept-encoding']);
    if (copy) {
      Object.assign(headers, { 'Content-Encoding': copy.encoding, 'Content-Length': copy.size });
      await opened.handle.close().catch(() => {});
    }
    const sent = copy || opened;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      await sent.handle.close().catch(() => {});
      response.end();
    } else {
      // A client that goes away mid-file ends the read, and the file is closed.
      pipeline(sent.handle.createReadStream(), response, () => {});
    }
  });
  return new Promise((resolveStart, rejectStart) => {
    server.once('error', rejectStart);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', rejectStart);
      resolveStart({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, portText = '0'] = process.argv.slice(2);
  const port = Number(portText);
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node scripts/serve_site.mjs DIR [PORT]');
    process.exit(2);
  }
  try {
    statSync(join(dir, 'index.html'));
  } catch {
    console.error(`serve_site: ${dir} holds no index.html`);
    process.exit(1);
  }
  serveSite(dir, port).then(
    ({ url }) => console.log(`serving ${dir} at ${url} (Ctrl+C stops)`),
    (error) => {
      console.error(`serve_site: cannot listen on 127.0.0.1:${port} (${error.message})`);
      process.exit(1);
    });
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(0));
}
