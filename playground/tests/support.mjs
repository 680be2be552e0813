// What the browser tests share: the site served on 127.0.0.1 and Chromium, started once per test
// file; `pc98drv run` of a script in a folder of its own, PNG pictures decoded by libpng
// (png_dump) and animated GIFs by giflib (gif_dump), and readers for what the page shows.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join } from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export const kWidth = 640;
export const kHeight = 400;
const kPlaneWindow = 0x8000;

function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through ctest`);
  return value;
}

export const site = setting('PC98DRV_PLAYGROUND_SITE');
const tool = setting('PC98DRV_TOOL');
const pngDump = setting('PC98DRV_PNG_DUMP');
const gifDump = setting('PC98DRV_GIF_DUMP');

// The example scripts, read from examples/ (the tests run from the top of the tree).
export function examples() {
  const dir = 'examples';
  return readdirSync(dir)
    .filter((n) => n.endsWith('.calls'))
    .sort()
    .map((name) => ({ name, text: readFileSync(join(dir, name), 'utf8') }));
}

// ---- The server and the browser --------------------------------------------------------------

// python3's http.server on a free port of 127.0.0.1, serving the built site.
export async function startServer() {
  if (!existsSync(join(site, 'index.html'))) {
    throw new Error(`${site}/index.html is missing: build the site with make playground`);
  }
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`http.server did not start: ${seen}`)), 10000);
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = /port (\d+)/.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    server.on('exit', (code) => reject(new Error(`http.server exited with ${code}: ${seen}`)));
  });
  server.stderr.resume(); // the request log
  return {
    url: `http://127.0.0.1:${port}/`,
    stop: () =>
      new Promise((resolve) => {
        server.on('exit', resolve);
        server.kill();
      }),
  };
}

function chromiumPath() {
  const chosen = process.env.PC98DRV_CHROMIUM;
  if (chosen) return chosen;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh --playground installs it)');
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

// The start-up of a test file: before its tests the site is served and Chromium launched, and
// with `viewport` a page of that size opens the site and waits for its first run; after them
// both stop. Returns { server, browser, page }, filled in once the tests begin.
export function startUp({ viewport } = {}) {
  const up = { server: null, browser: null, page: null };
  before(async () => {
    up.server = await startServer();
    up.browser = await launchBrowser();
    if (viewport) {
      up.page = await newPage(up.browser, viewport);
      await up.page.goto(up.server.url);
      await settled(up.page);
    }
  });
  after(async () => {
    await up.browser?.close();
    await up.server?.stop();
  });
  return up;
}

// A page whose errors fail the test that reads `page.problems`.
export async function newPage(browser, viewport = { width: 1400, height: 1000 }) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') page.problems.push(`console: ${m.text()}`);
  });
  return page;
}

export function linkTo(url, text) {
  return `${url}#script=${Buffer.from(text, 'utf8').toString('base64url')}`;
}

// Waits for the page to finish a run; returns 'done' or 'error'.
export async function settled(page) {
  await page.waitForFunction(() => ['done', 'error'].includes(document.body.dataset.state));
  return page.evaluate(() => document.body.dataset.state);
}

// Clicks `selector` and waits for the run it starts.
export async function clickAndSettle(page, selector) {
  await page.evaluate(() => {
    document.body.dataset.state = 'clicked';
  });
  await page.click(selector);
  return settled(page);
}

// Puts the caret at the start of `line` (from 1) in the editor.
export async function putCaret(page, line) {
  await page.evaluate((line) => {
    const text = document.querySelector('#script');
    const lines = text.value.split('\n');
    const offset = lines.slice(0, line - 1).reduce((n, l) => n + l.length + 1, 0);
    text.focus();
    text.setSelectionRange(offset, offset);
    text.dispatchEvent(new Event('click'));
  }, line);
}

// The RGBA bytes of a canvas.
export async function canvasBytes(page, id) {
  const base64 = await page.evaluate((id) => {
    const canvas = document.getElementById(id);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }, id);
  return Buffer.from(base64, 'base64');
}

export async function markedLine(page, kind) {
  return page.evaluate((kind) => {
    const div = document.querySelector(`.gutter [data-mark="${kind}"]`);
    return div ? Number(div.dataset.line) : 0;
  }, kind);
}

// Where an element lies in the viewport ({ left, top, right, bottom }), whether all of it is
// inside the viewport, and whether it is what shows at its centre (nothing covers it).
export async function placement(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    const inside = r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
    const top = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return {
      box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
      inView: inside && r.width > 0 && r.height > 0,
      onTop: top !== null && e.contains(top),
    };
  });
}

// The rectangle the change outline marks, in screen pixels ({ x, y, width, height }), or null
// when it is hidden.
export async function outlinedArea(page) {
  return page.evaluate(() => {
    const box = document.querySelector('#changed');
    if (box.hidden) return null;
    const canvas = document.querySelector('#screen').getBoundingClientRect();
    const r = box.getBoundingClientRect();
    const scale = canvas.width / 640;
    return {
      x: Math.round((r.left - canvas.left) / scale),
      y: Math.round((r.top - canvas.top) / scale),
      width: Math.round(r.width / scale),
      height: Math.round(r.height / scale),
    };
  });
}

// ---- The command and its pictures ----------------------------------------------------------

// A palette-indexed PNG as libpng decodes it: { width, height, palette: [[r, g, b], ...], codes }.
export function decodePng(path) {
  const out = execFileSync(pngDump, [path], { maxBuffer: 16 << 20 });
  const head = out.subarray(0, out.indexOf(0x0a)).toString().split(' ').map(Number);
  const [width, height, colours] = head;
  const body = out.subarray(out.indexOf(0x0a) + 1);
  const palette = [];
  for (let i = 0; i < colours; ++i) palette.push([...body.subarray(3 * i, 3 * i + 3)]);
  return { width, height, palette, codes: body.subarray(3 * colours) };
}

// An animated GIF as giflib decodes it: { width, height, loops (-1: no loop block), palette:
// [[r, g, b], ...], delays: [hundredths of a second, ...], frames: [codes of the whole picture
// as each frame shows it, ...] }.
export function decodeGif(path) {
  const out = execFileSync(gifDump, [path], { maxBuffer: 512 << 20 });
  const first = out.indexOf(0x0a);
  const second = out.indexOf(0x0a, first + 1);
  const [width, height, colours, count, loops] = out.subarray(0, first).toString().split(' ').map(Number);
  const delays = out.subarray(first + 1, second).toString().split(' ').filter(Boolean).map(Number);
  let at = second + 1;
  const palette = [];
  for (let i = 0; i < colours; ++i, at += 3) palette.push([...out.subarray(at, at + 3)]);
  const frames = [];
  for (let i = 0; i < count; ++i, at += width * height) frames.push(out.subarray(at, at + width * height));
  return { width, height, loops, palette, delays, frames };
}

// `pc98drv run NAME --png --planes --log --trace` with the script written to NAME in a fresh
// folder, so that its messages name the file as the page does. Returns the status, the error
// output, the log and the trace (empty when run wrote none) and, on success, the picture and the
// plane bytes.
export function runTool(text, name = 'script.calls') {
  const dir = mkdtempSync(join(tmpdir(), 'pc98drv-playground-'));
  try {
    mkdirSync(join(dir, dirname(name)), { recursive: true });
    writeFileSync(join(dir, name), text);
    const outputs = ['--png', 'out.png', '--planes', 'out.planes', '--log', 'out.log', '--trace', 'out.trace'];
    const r = spawnSync(tool, ['run', name, ...outputs], { cwd: dir, encoding: 'utf8' });
    const result = { status: r.status, stdout: r.stdout, stderr: r.stderr };
    // A run that fails in a call still writes the log and the trace up to that call.
    const written = (file) => (existsSync(join(dir, file)) ? readFileSync(join(dir, file), 'utf8') : '');
    result.log = written('out.log');
    result.trace = written('out.trace');
    if (r.status === 0) {
      result.png = decodePng(join(dir, 'out.png'));
      result.planes = readFileSync(join(dir, 'out.planes'));
    }
    return result;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The animation `pc98drv run NAME --gif` writes of a script (with `--gif-mark` when `mark`), as
// decodeGif reads it.
export function runGif(text, mark = false) {
  const dir = mkdtempSync(join(tmpdir(), 'pc98drv-playground-'));
  try {
    writeFileSync(join(dir, 'script.calls'), text);
    const args = ['run', 'script.calls', '--gif', 'out.gif', ...(mark ? ['--gif-mark'] : [])];
    const r = spawnSync(tool, args, { cwd: dir, encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`pc98drv ${args.join(' ')}: ${r.stderr}`);
    return decodeGif(join(dir, 'out.gif'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// What `pc98drv entries NAME` says of one entry, its wrapped lines joined:
//   { name, index, bytes, file, summary, usage, args: [{ name, kind, meaning }], result }
// where `result` is the whole "Result: ..." line.
export function entryFacts(name) {
  const r = spawnSync(tool, ['entries', name], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`pc98drv entries ${name}: ${r.stderr}`);
  const lines = r.stdout.split('\n');
  const head = /^(\w+): entry (\d+), removes (\d+) argument bytes \(src\/(.+)\)$/.exec(lines[0]);
  if (!head) throw new Error(`unexpected first line: ${lines[0]}`);
  const facts = { name: head[1], index: Number(head[2]), bytes: Number(head[3]), file: head[4], args: [] };
  let k = 1;
  const summary = [];
  while (lines[k] !== '') summary.push(lines[k++]);
  facts.summary = summary.join(' ');
  for (; k < lines.length; ++k) {
    const line = lines[k];
    const arg = /^ {2}(\S+) +\((.+)\)$/.exec(line);
    if (line.startsWith('Script: ')) {
      facts.usage = line.slice('Script: '.length);
    } else if (line.startsWith('Result: ')) {
      facts.result = line;
    } else if (arg) {
      facts.args.push({ name: arg[1], kind: arg[2], meaning: '' });
    } else if (/^ {4,}\S/.test(line) && facts.args.length) {
      const last = facts.args.at(-1);
      last.meaning = last.meaning ? `${last.meaning} ${line.trim()}` : line.trim();
    }
  }
  return facts;
}

// The lines that call the driver: every statement but comments, blank lines and block definitions.
export function callLines(text) {
  const lines = [];
  text.split('\n').forEach((line, k) => {
    const word = line.replace(/#.*/, '').trim().split(/\s+/)[0];
    if (word && word !== 'data' && word !== 'words') lines.push(k + 1);
  });
  return lines;
}

// The text up to and including line `line`.
export function firstLines(text, line) {
  return text.split('\n').slice(0, line).join('\n') + '\n';
}

// ---- Comparisons -------------------------------------------------------------------------

// The smallest rectangle of whole plane bytes (8 pixels wide, from a multiple of 8) that holds
// every pixel whose code differs between two pictures' codes; null when none does.
export function changedBytes(before, after) {
  let [x0, y0, x1, y1] = [kWidth, kHeight, -1, -1];
  for (let i = 0; i < kWidth * kHeight; ++i) {
    if (before[i] === after[i]) continue;
    const [x, y] = [i % kWidth, Math.floor(i / kWidth)];
    [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
  }
  if (x1 < 0) return null;
  const left = x0 & ~7;
  return { x: left, y: y0, width: (x1 | 7) + 1 - left, height: y1 - y0 + 1 };
}

// The frames `run` gives of a script, one per call that changed the screen, each found as the
// picture of the script cut after that call: [{ line, codes }, ...]. A script whose calls change
// nothing gives the one picture it leaves.
export function framesOfCalls(text) {
  const frames = [];
  let shown = new Uint8Array(kWidth * kHeight);
  let last = null;
  for (const line of callLines(text)) {
    const cut = runTool(firstLines(text, line));
    if (cut.status !== 0) throw new Error(`line ${line}: ${cut.stderr}`);
    last = cut.png.codes;
    if (changedBytes(shown, last) !== null) frames.push({ line, codes: last });
    shown = last;
  }
  return frames.length ? frames : [{ line: 0, codes: last ?? shown }];
}

// The first pixel at which the canvas differs from the picture's colours, or null.
export function firstScreenDifference(rgba, png) {
  for (let i = 0; i < kWidth * kHeight; ++i) {
    const want = png.palette[png.codes[i]];
    const got = rgba.subarray(4 * i, 4 * i + 4);
    if (got[0] !== want[0] || got[1] !== want[1] || got[2] !== want[2] || got[3] !== 255) {
      return { x: i % kWidth, y: Math.floor(i / kWidth), got: [...got], want: [...want, 255] };
    }
  }
  return null;
}

// The first pixel at which a plane picture (lit where the bit is set, black elsewhere) differs
// from plane `k` of a `run --planes` dump (80 bytes a row, bit 7 the leftmost pixel), or null.
export function firstPlaneDifference(rgba, planes, k) {
  for (let y = 0; y < kHeight; ++y) {
    for (let x = 0; x < kWidth; ++x) {
      const byte = planes[k * kPlaneWindow + y * 80 + (x >> 3)];
      const set = ((byte >> (7 - (x & 7))) & 1) === 1;
      const i = 4 * (y * kWidth + x);
      const lit = rgba[i] !== 0 || rgba[i + 1] !== 0 || rgba[i + 2] !== 0;
      if (set !== lit) return { plane: k, x, y, set, lit };
    }
  }
  return null;
}
