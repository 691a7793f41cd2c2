// Serves a built site folder on 127.0.0.1 only, for `scripts/web` and the
// browser test. Usage: node scripts/serve_site.mjs DIR [PORT]; port 0 (the
// default) takes a free one. Prints "serving DIR at http://127.0.0.1:PORT/".
import { createServer } from 'node:http';
import { statSync } from 'node:fs';
import { open, realpath, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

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
    let handle, size;
    try {
      const [realRoot, realFile] = await Promise.all([realpath(root), realpath(file)]);
      if (!realFile.startsWith(realRoot + sep)) throw new Error('outside the site');
      // A folder, a device or a pipe is no page (and opening a pipe would wait).
      if (!(await stat(realFile)).isFile()) throw new Error('not a file');
      handle = await open(realFile, 'r');
      const opened = await handle.stat();
      if (!opened.isFile()) throw new Error('not a file');
      size = opened.size;
    } catch {
      if (handle) await handle.close().catch(() => {});
      response.writeHead(404).end('not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Content-Length': size,
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD') {
      await handle.close().catch(() => {});
      response.end();
    } else {
      // A client that goes away mid-file ends the read, and the file is closed.
      pipeline(handle.createReadStream(), response, () => {});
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
