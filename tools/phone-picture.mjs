// The page on a phone (390 x 844, touch) with the vase from docs/figures,
// as a PNG: node tools/phone-picture.mjs OUT.png (tools/pictures.sh).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from './web-serve.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
// puppeteer-core as the browser test installs it.
const require = createRequire(join(ROOT, 'tests', 'web', 'package.json'));
const puppeteer = require('puppeteer-core');

const out = process.argv[2];
const figure = readFileSync(join(ROOT, 'docs', 'figures', 'VASE.qzt'), 'latin1');
const server = await startServer(join(ROOT, 'build-web'), 0);
const asRoot = process.getuid?.() === 0;
const browser = await puppeteer.launch({
  executablePath: process.env.ROKURO_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: [...(asRoot ? ['--no-sandbox'] : []), '--headless=new', '--accept-lang=ja'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html#fig=${encodeURIComponent(figure)}`);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.rokuroProbe && Module.rokuroProbe.settled,
    { timeout: 30000, polling: 50 });
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  server.close();
}
