// The rest of the page: what it says it is, links that carry the script, the entry reference for
// the line under the caret (the facts `pc98drv entries NAME` prints), the platform trace, the
// plane captions, the zoom and the screen kept in view on a laptop's window and a phone's; and
// the screenshot the README shows, with those of the window sizes beside it.
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { test } from 'node:test';

import {
  canvasBytes,
  clickAndSettle,
  entryFacts,
  examples,
  firstScreenDifference,
  linkTo,
  newPage,
  placement,
  putCaret,
  runTool,
  settled,
  startUp,
} from './support.mjs';

const up = startUp();

const kUtf8Script = [
  'OpenGraphics * 1 *',
  'SetClipWindow 0 0 639 399',
  'SetColor 14',
  'DrawText "café ✓ naïve" 16 64   # UTF-8 bytes, drawn byte by byte',
  'FillRect 10 100 200 150',
  '',
].join('\n');

test('a link draws its script at once, and Run puts the script in the address', async () => {
  const page = await newPage(up.browser);
  await page.goto(linkTo(up.server.url, kUtf8Script));
  assert.equal(await settled(page), 'done');
  assert.equal(await page.inputValue('#script'), kUtf8Script);
  const expected = runTool(kUtf8Script);
  assert.equal(expected.status, 0, expected.stderr);
  assert.equal(firstScreenDifference(await canvasBytes(page, 'screen'), expected.png), null);
  assert.equal(await page.textContent('#log'), expected.log);

  const edited = `${kUtf8Script}SetColor 9\nLine 0 0 639 399 # ∕\n`;
  await page.fill('#script', edited);
  assert.equal(await clickAndSettle(page, '#run'), 'done');
  const hash = await page.evaluate(() => location.hash);
  assert.match(hash, /^#script=[A-Za-z0-9_-]+$/);
  assert.equal(Buffer.from(hash.slice('#script='.length), 'base64url').toString('utf8'), edited);

  const again = await newPage(up.browser);
  await again.goto(`${up.server.url}${hash}`);
  assert.equal(await settled(again), 'done');
  const drawn = runTool(edited);
  assert.equal(firstScreenDifference(await canvasBytes(again, 'screen'), drawn.png), null);
  assert.deepEqual([...page.problems, ...again.problems], []);
  await page.close();
  await again.close();
});

test('the reference describes the entry under the caret, in any case', async () => {
  const script =
    'fillrect 1 2 3 4\n# a comment\nOpenGraphics * 1 *\nwords pts 1 2\nDrawText "x" 3 4\n' +
    'data b 1 "x"\ninit 0xA55A\nData c 1   # directives are lower case only\n';
  const page = await newPage(up.browser);
  await page.goto(linkTo(up.server.url, script));
  await settled(page);

  await putCaret(page, 1);
  assert.match(await page.textContent('#help .usage'), /^FillRect( \S+){4}$/);
  assert.deepEqual(await page.$$eval('#help .arg-kind', (s) => s.map((e) => e.textContent)), [
    'word',
    'word',
    'word',
    'word',
  ]);
  assert.match(await page.textContent('#help .facts'), /^entry \d+ · removes 8 argument bytes · /);
  assert.equal(await page.textContent('#help .result'), 'Result: none');

  await putCaret(page, 2);
  assert.match(await page.textContent('#help'), /cursor on a call/);

  await putCaret(page, 3);
  assert.deepEqual(await page.$$eval('#help .arg-kind', (s) => s.map((e) => e.textContent)), [
    'far: word written',
    'word',
    'far: byte written',
  ]);
  assert.match(await page.textContent('#help .facts'), /^entry 0 · removes 10 argument bytes · /);
  assert.match(await page.textContent('#help .result'), /^Result: word, /);

  await putCaret(page, 4);
  assert.equal(await page.textContent('#help .usage'), 'words NAME w ...');

  await putCaret(page, 5);
  assert.deepEqual(await page.$$eval('#help .arg-kind', (s) => s.map((e) => e.textContent)), [
    'far: length-prefixed string',
    'word',
    'word',
  ]);

  // The directives, described as the module's copy of the parser's description has them.
  for (const [line, usage, meaning] of [
    [6, 'data NAME item ...', /^defines a block of bytes; /],
    [7, 'init MAGIC', /^calls the hand-shake at offset 0 /],
  ]) {
    await putCaret(page, line);
    assert.equal(await page.textContent('#help .usage'), usage);
    assert.match(await page.textContent('#help p'), meaning);
  }
  await putCaret(page, 8);
  assert.match(await page.textContent('#help'), /cursor on a call/);
  assert.deepEqual(page.problems, []);
  await page.close();
});

// An entry of each shape: a long summary, a low-byte argument, far outputs and a result, no
// arguments, a string.
const kReferenceEntries = ['DrawArc', 'ThickLine', 'OpenGraphics', 'CloseGraphics', 'DrawText'];

test('the reference shows what pc98drv entries says of the entry', async () => {
  const page = await newPage(up.browser);
  await page.goto(up.server.url);
  await settled(page);
  await page.fill('#script', kReferenceEntries.map((name) => `${name}   # explain`).join('\n'));
  for (const [k, name] of kReferenceEntries.entries()) {
    const want = entryFacts(name);
    await putCaret(page, k + 1);
    const shown = await page.$eval('#help .entry', (box) => {
      const text = (selector, root = box) => root.querySelector(selector)?.textContent ?? null;
      return {
        usage: text('.usage'),
        summary: text('.summary'),
        facts: text('.facts'),
        args: [...box.querySelectorAll('.args li')].map((li) => ({
          name: text('.arg-name', li),
          kind: text('.arg-kind', li),
          meaning: text('.meaning', li),
        })),
        noArgs: text('.no-args'),
        result: text('.result'),
        all: box.textContent,
      };
    });
    assert.equal(shown.usage, want.usage, name);
    assert.equal(shown.summary, want.summary, name);
    assert.equal(shown.facts, `entry ${want.index} · removes ${want.bytes} argument bytes · src/${want.file}`);
    assert.deepEqual(shown.args, want.args, name);
    assert.equal(shown.noArgs, want.args.length ? null : 'Arguments: none', name);
    assert.equal(shown.result, want.result, name);
    for (const fact of [want.summary, want.result, ...want.args.flatMap((a) => [a.name, a.kind, a.meaning])]) {
      assert.ok(shown.all.includes(fact), `${name}: the panel shows "${fact}"`);
    }
  }
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the platform trace lists what the machine did, each event with its line and entry', async () => {
  const page = await newPage(up.browser);
  await page.goto(linkTo(up.server.url, 'SetColor 3\nOpenGraphics * 1 *\nFillRect 0 0 9 9\nCloseGraphics\n'));
  await settled(page);
  const trace = (await page.textContent('#trace')).split('\n');
  assert.equal(trace[0], '# pc98drv platform trace, format 1');
  assert.equal(trace.at(-1), '', 'every line ends with a line feed');
  // Graphics on, and the 16-colour switch on the mode port.
  assert.ok(trace.includes('2: OpenGraphics: int 18h AH=40'), trace.join('\n'));
  assert.ok(trace.includes('2: OpenGraphics: out 6Ah, 01h'), trace.join('\n'));
  assert.ok(trace.indexOf('4: CloseGraphics: int 18h AH=12') > trace.indexOf('2: OpenGraphics: out 6Ah, 01h'));
  // SetColor and FillRect ask nothing of the machine: no line of theirs.
  for (const line of trace.slice(1, -1)) assert.match(line, /^(2: OpenGraphics|4: CloseGraphics): /);
  await page.close();
});

test('the page says what it is and links to the documentation', async () => {
  const page = await newPage(up.browser);
  await page.goto(up.server.url);
  await settled(page);
  assert.match(await page.textContent('.intro'), /display driver .* in\s+your browser/);
  assert.equal(await page.textContent('#docs'), 'Documentation');
  const href = await page.getAttribute('#docs', 'href');
  const guide = await page.evaluate(async (href) => {
    const r = await fetch(href);
    return { ok: r.ok, text: await r.text() };
  }, href);
  assert.ok(guide.ok, href);
  assert.match(guide.text, /^# A first call script\n/);
  // Each plane's caption says which bit of the colour code it holds.
  assert.deepEqual(await page.$$eval('.planes figcaption', (f) => f.map((e) => e.textContent)), [
    'plane A800h: colour code bit 0, blue',
    'plane B000h: colour code bit 1, red',
    'plane B800h: colour code bit 2, green',
    'plane E000h: colour code bit 3, intensity',
  ]);
  assert.deepEqual(page.problems, []);
  await page.close();
});

// Where the screen canvas lies, whether the page scrolls sideways, and its pixels' shape.
async function screenFit(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('#screen');
    const r = canvas.getBoundingClientRect();
    return {
      box: [r.left, r.top, r.right, r.bottom],
      size: [canvas.clientWidth, canvas.clientHeight],
      pageWidth: document.documentElement.scrollWidth,
      rendering: getComputedStyle(canvas).imageRendering,
    };
  });
}

test('the screen and the status under it stay in view at 1x to 3x on a laptop window and a phone', async () => {
  const shots = dirname(process.env.PC98DRV_SCREENSHOT);
  for (const viewport of [
    { width: 1366, height: 768 },
    { width: 390, height: 844 },
  ]) {
    const page = await newPage(up.browser, viewport);
    // The showcase with an error on a line of its own, so that the status holds the error over
    // the line saying where the screen stands.
    await page.goto(up.server.url);
    await settled(page);
    await page.fill('#script', `${await page.inputValue('#script')}GetColor 1\n`);
    assert.equal(await clickAndSettle(page, '#run'), 'error');
    for (const factor of ['1', '2', '3']) {
      await page.selectOption('#zoom', factor);
      const fit = await screenFit(page);
      const where = `${viewport.width} x ${viewport.height} at ${factor}x: ${JSON.stringify(fit)}`;
      const [left, top, right, bottom] = fit.box;
      assert.ok(left >= 0 && top >= 0 && right <= viewport.width && bottom <= viewport.height, where);
      assert.ok(fit.pageWidth <= viewport.width, `no sideways scrolling, ${where}`);
      assert.ok(Math.abs(fit.size[0] * 400 - fit.size[1] * 640) <= 640, `square pixels, ${where}`);
      assert.ok(fit.size[0] <= 640 * factor, where);
      assert.equal(fit.rendering, 'pixelated');
      for (const status of ['#message', '#position']) {
        const at = await placement(page, status);
        assert.ok(at.inView && at.onTop, `${status} in view, ${where}: ${JSON.stringify(at.box)}`);
      }
      await page.screenshot({ path: join(shots, `playground-${viewport.width}x${viewport.height}-zoom${factor}.png`) });
    }
    // At 1x the laptop's window shows the screen at its own size.
    if (viewport.width === 1366) {
      await page.selectOption('#zoom', '1');
      assert.deepEqual((await screenFit(page)).size, [640, 400]);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  }
});

test('on a window large enough the zoom is exact', async () => {
  const page = await newPage(up.browser, { width: 2100, height: 1500 });
  await page.goto(up.server.url);
  await settled(page);
  for (const factor of ['1', '2', '3']) {
    await page.selectOption('#zoom', factor);
    assert.deepEqual((await screenFit(page)).size, [640 * factor, 400 * factor]);
  }
  await page.close();
});

test('a screenshot of the page in step mode', async () => {
  const page = await newPage(up.browser, { width: 1400, height: 1000 });
  await page.goto(up.server.url);
  await settled(page);
  const { text } = examples().find((e) => e.name === 'showcase.calls');
  const line = text.split('\n').findIndex((l) => l.startsWith('PutImageRel @flag 32 4 0 0 31 31 3')) + 1;
  await putCaret(page, line);
  assert.equal(await clickAndSettle(page, '#run-to-line'), 'done');
  await page.screenshot({ path: process.env.PC98DRV_SCREENSHOT, fullPage: true });
  await page.close();
});
