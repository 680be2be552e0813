// Every example, picked from the page's list, against `pc98drv run` of the same file: the screen
// canvas pixel for pixel, each plane picture bit for bit, the log and the platform trace line for
// line, and the downloaded PNG code for code with the same palette.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import {
  canvasBytes,
  examples,
  firstPlaneDifference,
  firstScreenDifference,
  decodePng,
  runTool,
  settled,
  startUp,
} from './support.mjs';

const up = startUp({ viewport: { width: 1400, height: 1000 } });

const all = examples();

test('the page lists every example', async () => {
  const listed = await up.page.$$eval('#example option', (options) => options.map((o) => o.value));
  assert.deepEqual(listed, all.map((e) => e.name));
});

for (const example of all) {
  test(`${example.name} shows what run draws, logs and traces`, async () => {
    const expected = runTool(example.text, `examples/${example.name}`);
    assert.equal(expected.status, 0, expected.stderr);

    await up.page.evaluate(() => {
      document.body.dataset.state = 'picked';
    });
    await up.page.selectOption('#example', example.name);
    assert.equal(await settled(up.page), 'done');
    assert.equal(await up.page.inputValue('#script'), example.text);

    assert.equal(firstScreenDifference(await canvasBytes(up.page, 'screen'), expected.png), null);
    for (let k = 0; k < 4; ++k) {
      assert.equal(firstPlaneDifference(await canvasBytes(up.page, `plane${k}`), expected.planes, k), null);
    }
    assert.equal(await up.page.textContent('#log'), expected.log);
    assert.equal(await up.page.textContent('#trace'), expected.trace);

    const [download] = await Promise.all([up.page.waitForEvent('download'), up.page.click('#download')]);
    assert.equal(download.suggestedFilename(), example.name.replace(/\.calls$/, '.png'));
    const saved = decodePng(await download.path());
    assert.equal(saved.width, expected.png.width);
    assert.equal(saved.height, expected.png.height);
    assert.deepEqual(saved.palette, expected.png.palette);
    assert.ok(Buffer.compare(saved.codes, expected.png.codes) === 0, 'the downloaded codes differ');
    assert.deepEqual(up.page.problems, []);
  });
}

test('the downloaded PNG has 4 bits per pixel, as run writes it', async () => {
  const [download] = await Promise.all([up.page.waitForEvent('download'), up.page.click('#download')]);
  const bytes = readFileSync(await download.path());
  // IHDR follows the 8-byte signature and its length and type: width, height, depth, colour type.
  assert.equal(bytes.toString('latin1', 12, 16), 'IHDR');
  assert.equal(bytes[24], 4);
  assert.equal(bytes[25], 3);
});
