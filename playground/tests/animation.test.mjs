// Download GIF: the script as an animation, one frame per call that changed the screen, each the
// whole screen in the 16 colours, 200 ms a frame, looping; decoded by giflib and held frame by
// frame against the pictures `pc98drv run --png` draws of the script cut after each call, and
// against `pc98drv run --gif`. With "mark changes" each frame outlines what its call changed, as
// `--gif-mark` does.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  clickAndSettle,
  decodeGif,
  examples,
  framesOfCalls,
  linkTo,
  runGif,
  runTool,
  settled,
  startUp,
} from './support.mjs';

const up = startUp({ viewport: { width: 1400, height: 1000 } });
const byName = Object.fromEntries(examples().map((e) => [e.name, e]));

async function downloadedGif(page, mark = false) {
  await page.setChecked('#gif-mark', mark);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-gif')]);
  return { name: download.suggestedFilename(), gif: decodeGif(await download.path()) };
}

// The page's GIF shows what `run --gif` shows: the same colours, delays, loop and pictures frame
// by frame (the files differ: run writes only the rectangle each frame changes).
function assertSameGif(page, run) {
  const { frames, ...facts } = page;
  const { frames: runFrames, ...runFacts } = run;
  assert.deepEqual(facts, runFacts);
  assert.equal(frames.length, runFrames.length);
  frames.forEach((f, k) => assert.ok(Buffer.compare(f, runFrames[k]) === 0, `frame ${k} differs from run's`));
}

const kCases = [
  {
    what: 'calls that change nothing make no frame; an XOR that draws back makes one',
    text: [
      'OpenGraphics * 1 *',
      'SetClipWindow 0 0 639 399',
      'SetColor 12',
      'FillRect 0 0 15 15',
      'SetColor 9      # changes nothing',
      'FillRect 8 8 23 23',
      'SetXorMode',
      'FillRect 8 8 23 23',
      'FillRect 8 8 23 23   # and back',
      '',
    ].join('\n'),
    frameLines: [4, 6, 8, 9],
  },
  { what: 'a script whose calls change nothing gives one frame', text: 'SetColor 3\nGetColor\n', frameLines: [0] },
  { what: 'an example', text: byName['house.calls'].text, example: 'house.calls' },
];

for (const c of kCases) {
  test(`the GIF: ${c.what}`, async () => {
    const want = framesOfCalls(c.text);
    if (c.frameLines) assert.deepEqual(want.map((f) => f.line), c.frameLines);
    const { palette } = runTool(c.text).png;
    // A link to the page already open only changes the address's hash: the page runs it then.
    await up.page.evaluate(() => {
      document.body.dataset.state = 'loading';
    });
    if (c.example) {
      await up.page.selectOption('#example', c.example);
    } else {
      await up.page.goto(linkTo(up.server.url, c.text));
    }
    assert.equal(await settled(up.page), 'done');
    const { name, gif } = await downloadedGif(up.page);
    assert.equal(name, c.example ? c.example.replace(/\.calls$/, '.gif') : 'script.gif');
    assert.deepEqual([gif.width, gif.height, gif.loops], [640, 400, 0]);
    assert.deepEqual(gif.palette, palette);
    assert.deepEqual(gif.delays, want.map(() => 20));
    assert.equal(gif.frames.length, want.length, `frames after lines ${want.map((f) => f.line)}`);
    want.forEach((frame, k) => {
      assert.ok(Buffer.compare(gif.frames[k], frame.codes) === 0, `frame ${k}, after line ${frame.line}`);
    });
    assertSameGif(gif, runGif(c.text));
    assert.deepEqual(up.page.problems, []);
  });
}

test('every example gives the GIF run gives, plain and marked', async () => {
  for (const { name, text } of examples()) {
    await up.page.evaluate(() => {
      document.body.dataset.state = 'picked';
    });
    await up.page.selectOption('#example', name);
    assert.equal(await settled(up.page), 'done');
    for (const mark of [false, true]) {
      const { gif } = await downloadedGif(up.page, mark);
      assertSameGif(gif, runGif(text, mark));
    }
  }
  await up.page.setChecked('#gif-mark', false);
  assert.deepEqual(up.page.problems, []);
});

test('the GIF of a script that does not run to its end is refused with its error', async () => {
  await up.page.goto(up.server.url);
  await settled(up.page);
  await up.page.fill('#script', 'SetColor 3\nFillRect 0 0 9 9\nFrobnicate 1\n');
  let downloaded = false;
  up.page.on('download', () => {
    downloaded = true;
  });
  await up.page.click('#download-gif');
  assert.equal(
    await up.page.textContent('#message'),
    "the editor:3: error: unknown entry or directive 'Frobnicate'",
  );
  assert.equal(await up.page.isVisible('#message'), true);
  // A run after it downloads nothing either: the page waited for no file.
  assert.equal(await clickAndSettle(up.page, '#run'), 'error');
  assert.equal(downloaded, false);
});

// Part of a frame as a picture, one character per pixel: '.' code 0, the code in hex otherwise,
// 'o' the outline.
function picture(codes, x0, y0, x1, y1) {
  const rows = [];
  for (let y = y0; y <= y1; ++y) {
    let row = '';
    for (let x = x0; x <= x1; ++x) {
      const code = codes[y * 640 + x];
      row += code === 0 ? '.' : code === 16 ? 'o' : code.toString(16).toUpperCase();
    }
    rows.push(row);
  }
  return rows;
}

test('the GIF with its changes marked outlines what each call changed, just outside it', async () => {
  const script = [
    'OpenGraphics * 1 *',
    'SetClipWindow 0 0 639 399',
    'SetColor 12',
    'FillRect 8 8 11 10',
    'SetColor 9',
    'Line 0 399 3 396   # at the corner: the sides off the screen are left out',
    '',
  ].join('\n');
  await up.page.evaluate(() => {
    document.body.dataset.state = 'loading';
  });
  await up.page.goto(linkTo(up.server.url, script));
  assert.equal(await settled(up.page), 'done');
  const { gif } = await downloadedGif(up.page, true);
  assert.deepEqual(gif.palette.slice(0, 17), [...runTool(script).png.palette, [0xff, 0x88, 0x00]]);
  assert.equal(gif.frames.length, 2);
  // The first frame: the rectangle in code A, the outline around it.
  assert.deepEqual(picture(gif.frames[0], 6, 6, 13, 12), [
    '........',
    '.oooooo.',
    '.oAAAAo.',
    '.oAAAAo.',
    '.oAAAAo.',
    '.oooooo.',
    '........',
  ]);
  // The second: the first's outline gone, the line in code 9 and its outline on the screen's
  // side only.
  assert.deepEqual(picture(gif.frames[1], 6, 6, 13, 12), picture(framesOfCalls(script)[0].codes, 6, 6, 13, 12));
  assert.deepEqual(picture(gif.frames[1], 0, 394, 5, 399), [
    '......',
    'ooooo.',
    '...9o.',
    '..9.o.',
    '.9..o.',
    '9...o.',
  ]);
  assertSameGif(gif, runGif(script, true));
  await up.page.setChecked('#gif-mark', false);
  assert.deepEqual(up.page.problems, []);
});
