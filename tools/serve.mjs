#!/usr/bin/env node
// Serves one assembled page on 127.0.0.1 for a plain browser: node tools/serve.mjs FILE PORT
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';

const [file = 'dist/index.html', port = '8080'] = process.argv.slice(2);
createServer((req, res) => {
  const path = new URL(req.url, 'http://127.0.0.1').pathname;
  if (req.method !== 'GET' || (path !== '/' && path !== '/index.html')) {
    res.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
    return;
  }
  res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
  res.end(readFileSync(file));
}).listen(Number(port), '127.0.0.1', () => console.log(`http://127.0.0.1:${port}/`));
