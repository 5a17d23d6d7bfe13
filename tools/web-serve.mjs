// A small static server for build-web/ on localhost: `tools/web.sh serve`
// and the browser test. Paths outside the folder are never served. A file
// with a precompressed copy beside it (NAME.br, NAME.gz) is sent as that
// copy when the browser takes its encoding; every answer carries an ETag, so
// a browser's second look costs a 304.
// Usage: node tools/web-serve.mjs DIR [PORT]   (PORT 0 picks a free one; the
// first line printed is the address)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';

const root = resolve(process.argv[2] || 'build-web');
const port = Number(process.argv[3] || 8080);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.gz': 'application/gzip', '.png': 'image/png',
  '.json': 'application/json', '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.ico': 'image/x-icon',
};
const encodings = [['br', '.br'], ['gzip', '.gz']];

async function fileStat(path) {
  try {
    const s = await stat(path);
    return s.isFile() ? s : null;
  } catch (e) {
    return null;
  }
}

export function startServer(dir, listenPort) {
  const base = resolve(dir);
  const server = createServer(async (request, response) => {
    try {
      let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = resolve(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) throw new Error('outside');
      const plain = await fileStat(file);
      if (!plain) throw new Error('not a file');
      const accepted = String(request.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
      let sent = file, encoding = null, info = plain;
      for (const [name, suffix] of encodings) {
        const packed = accepted.includes(name) && await fileStat(file + suffix);
        if (packed && packed.mtimeMs >= plain.mtimeMs) {
          sent = file + suffix;
          encoding = name;
          info = packed;
          break;
        }
      }
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`,
        'Vary': 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      if (request.headers['if-none-match'] === headers.ETag) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      const body = await readFile(sent);
      response.writeHead(200, { ...headers, 'Content-Length': body.length });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (e) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((done) => {
    server.listen(listenPort, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const server = await startServer(root, port);
  console.log(`http://127.0.0.1:${server.address().port}/`);
}
