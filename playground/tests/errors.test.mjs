// Scripts with errors, opened from a link: the page reports each with the very line `pc98drv run`
// prints for the same file (FILE:LINE: error: MESSAGE, the file named "the editor"), marks that
// line in the editor and keeps the log and the platform trace of the calls made before a failed
// one, as run writes them. An example keeps its file name until its text is edited. Warnings are
// shown beside the log as run writes them on standard error.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  clickAndSettle,
  examples,
  linkTo,
  markedLine,
  newPage,
  runTool,
  settled,
  startUp,
} from './support.mjs';

const up = startUp();

const bigData = (name) => `data ${name}${' 1'.repeat(30000)}`;

// The driver's code segment lies at 1102h in a fresh session: writing two words over entries 7
// and 8 of its entry table sends the next GetColor into the middle of the code.
const kCases = [
  { what: 'a wrong number of arguments', text: 'SetColor 1\n# two words\nFillRect 1 2 3\nLine 0 0 1 1\n', line: 3 },
  { what: 'an unknown entry', text: 'SetColor 1\nFrobnicate 3\n', line: 2 },
  { what: 'an undefined block', text: 'SetColor 1\nDrawText @nope 1 2\n', line: 2 },
  { what: 'a bad escape in a string', text: 'DrawText "a\\q" 1 2\n', line: 1 },
  { what: 'data too large for the caller', text: `GetColor\n${bigData('a')}\n${bigData('b')}\n`, line: 3 },
  {
    what: 'a call that cannot complete',
    text: 'GetColor\nGetScreenLimits 1102:0081 1102:0083\nGetColor\n',
    line: 3,
    logged: true,
  },
];

for (const c of kCases) {
  test(`${c.what} is shown at its line as run reports it`, async () => {
    const expected = runTool(c.text);
    assert.notEqual(expected.status, 0);
    const message = expected.stderr.trimEnd().replace(/^script\.calls:/, 'the editor:');
    assert.match(message, new RegExp(`^the editor:${c.line}: error: `));

    const page = await newPage(up.browser);
    await page.goto(linkTo(up.server.url, c.text));
    assert.equal(await settled(page), 'error');
    assert.equal(await page.textContent('#message'), message);
    assert.equal(await page.isVisible('#message'), true);
    assert.equal(await markedLine(page, 'error'), c.line);
    assert.equal(await page.textContent('#log'), c.logged ? expected.log : '');
    assert.equal(await page.textContent('#trace'), expected.trace);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
}

test('a mended script clears the error and its mark', async () => {
  const page = await newPage(up.browser);
  await page.goto(linkTo(up.server.url, 'SetColor 1\nFrobnicate 3\n'));
  assert.equal(await settled(page), 'error');
  await page.fill('#script', 'SetColor 1\nFillRect 0 0 9 9\n');
  await page.evaluate(() => {
    document.body.dataset.state = 'edited';
  });
  await page.click('#run');
  assert.equal(await settled(page), 'done');
  assert.equal(await page.isVisible('#message'), false);
  assert.equal(await markedLine(page, 'error'), 0);
  await page.close();
});

test('an example is named by its file until it is edited, then "the editor"', async () => {
  const page = await newPage(up.browser);
  await page.goto(up.server.url);
  await settled(page);
  await page.selectOption('#example', 'house.calls');
  assert.equal(await settled(page), 'done');
  const { text } = examples().find((e) => e.name === 'house.calls');
  await page.fill('#script', `${text}FilRect 0 0 9 9\n`);
  assert.equal(await clickAndSettle(page, '#run'), 'error');
  const line = text.split('\n').length;
  assert.equal(
    await page.textContent('#message'),
    `the editor:${line}: error: unknown entry or directive 'FilRect'; did you mean FillRect?`,
  );
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('warnings are shown beside the log as run writes them', async () => {
  const script = 'OpenGraphics * 1 *\nSetColor 99\nFillRect 0 0 9 9\nGetColor\n';
  const expected = runTool(script);
  assert.equal(expected.status, 0);
  const page = await newPage(up.browser);
  await page.goto(linkTo(up.server.url, script));
  assert.equal(await settled(page), 'done');
  assert.equal(await page.textContent('#warnings'), expected.stderr.replaceAll('script.calls:', 'the editor:'));
  assert.match(await page.textContent('#warnings'), /^the editor:2: warning: colour index 99 /);
  assert.equal(await page.textContent('#log'), expected.log);

  await page.fill('#script', 'OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\nFillRect 0 0 9 9\n');
  assert.equal(await clickAndSettle(page, '#run'), 'done');
  assert.equal(await page.textContent('#warnings'), 'none\n');
  assert.deepEqual(page.problems, []);
  await page.close();
});
