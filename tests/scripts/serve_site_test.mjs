// The site server serves the files of the site and nothing else: not through
// an address that climbs out of it, and not through a symbolic link inside it
// that leads out (to /etc/passwd, to a folder, to a neighbouring folder whose
// name begins as the site's does). Links that stay inside, and a site folder
// reached through a link, still serve. A compressed copy that leads out is
// never sent in its file's place. Exits 0 when every check passed.
import { request } from 'node:http';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const { serveSite } = await import(join(dirname(fileURLToPath(import.meta.url)), '../../scripts/serve_site.mjs'));

const base = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'velmoria-site-'));
const site = join(base, 'site');
mkdirSync(join(site, 'assets'), { recursive: true });
writeFileSync(join(site, 'index.html'), '<p>the page</p>\n');
writeFileSync(join(site, 'assets', 'page.js'), 'page();\n');
mkdirSync(join(base, 'site-private'));
writeFileSync(join(base, 'site-private', 'secret.txt'), 'secret\n');
writeFileSync(join(base, 'outside.txt'), 'outside\n');
symlinkSync('/etc/passwd', join(site, 'passwd'));
symlinkSync('/etc', join(site, 'etc'));
symlinkSync(join(base, 'site-private', 'secret.txt'), join(site, 'secret.txt'));
symlinkSync('../site-private', join(site, 'private'));
symlinkSync('../../outside.txt', join(site, 'assets', 'outside.txt'));
symlinkSync('assets/page.js', join(site, 'linked.js'));
symlinkSync('site', join(base, 'linked-site'));
// A compressed copy is held to the site as its file is: this one leads out.
symlinkSync('../../outside.txt', join(site, 'assets', 'page.js.gz'));

// The raw path goes out as it stands: no client tidies it first.
function get(url, path, headers = {}) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const req = request({ host: hostname, port, path, method: 'GET', headers }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

let failed = 0;
async function expect(url, path, status, body, headers) {
  const got = await get(url, path, headers);
  const ok = got.status === status && (body === undefined || got.body === body);
  if (!ok) failed++;
  console.log(`${ok ? 'ok' : 'FAILED'}: GET ${path} gave ${got.status}, expected ${status}`);
}

try {
  for (const folder of [site, join(base, 'linked-site')]) {
    const { server, url } = await serveSite(folder);
    try {
      await expect(url, '/', 200, '<p>the page</p>\n');
      await expect(url, '/assets/page.js', 200, 'page();\n');
      await expect(url, '/linked.js', 200, 'page();\n');
      await expect(url, '/passwd', 404);
      await expect(url, '/etc/passwd', 404);
      await expect(url, '/etc/', 404);
      await expect(url, '/secret.txt', 404);
      await expect(url, '/private/secret.txt', 404);
      await expect(url, '/assets/outside.txt', 404);
      await expect(url, '/../outside.txt', 404);
      await expect(url, '/%2e%2e/outside.txt', 404);
      await expect(url, '/assets/%2e%2e/%2e%2e/outside.txt', 404);
      await expect(url, '/missing.js', 404);
      await expect(url, '/assets/page.js', 200, 'page();\n', { 'Accept-Encoding': 'gzip' });
    } finally {
      server.close();
    }
  }
} finally {
  rmSync(base, { recursive: true, force: true });
}
console.log(failed === 0 ? 'serve_site: every check passed' : `serve_site: ${failed} checks failed`);
process.exit(failed === 0 ? 0 : 1);
