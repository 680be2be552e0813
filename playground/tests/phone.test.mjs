// On a phone's window (390 x 844) the screen comes first and what a run or a step says stands
// right under it: the script's error, which call the screen stands after, and a link that
// cannot be read. A script that cannot run leaves the last picture on the screen. Each case is
// photographed beside the other window sizes' screenshots.
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { test } from 'node:test';

import {
  canvasBytes,
  clickAndSettle,
  examples,
  firstLines,
  firstScreenDifference,
  linkTo,
  newPage,
  placement,
  runTool,
  settled,
  startUp,
} from './support.mjs';

const kPhone = { width: 390, height: 844 };
const up = startUp();
const shots = dirname(process.env.PC98DRV_SCREENSHOT);
const shoot = (page, name) => page.screenshot({ path: join(shots, `playground-390x844-${name}.png`) });
const byName = Object.fromEntries(examples().map((e) => [e.name, e]));

async function assertInView(page, selector, where) {
  const at = await placement(page, selector);
  assert.ok(at.inView, `${selector} lies in the window, ${where}: ${JSON.stringify(at.box)}`);
  assert.ok(at.onTop, `nothing covers ${selector}, ${where}`);
}

const kGood = byName['house.calls'].text;
const kDrawn = 'OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\nSetColor 12\nFillRect 0 0 99 99\n';

// An edit that breaks the script, and the picture the screen then shows: the last one drawn
// when nothing can run, the calls before the failing one otherwise.
const kBroken = [
  { what: 'an unknown entry', text: `${kGood}FilRect 0 0 9 9\n`, shows: kGood },
  { what: 'a wrong number of arguments', text: `FillRect 1 2 3\n${kGood}`, shows: kGood },
  {
    what: 'a call that cannot complete',
    text: `${kDrawn}GetScreenLimits 1102:0081 1102:0083\nGetColor\n`,
    shows: kDrawn,
  },
];

for (const c of kBroken) {
  test(`on a phone, ${c.what} is reported under the screen, which keeps its picture`, async () => {
    const page = await newPage(up.browser, kPhone);
    await page.goto(linkTo(up.server.url, kGood));
    assert.equal(await settled(page), 'done');
    await page.fill('#script', c.text);
    assert.equal(await clickAndSettle(page, '#run'), 'error');
    await shoot(page, `error-${c.what.replaceAll(' ', '-')}`);

    const expected = runTool(c.shows);
    assert.equal(expected.status, 0, expected.stderr);
    assert.equal(firstScreenDifference(await canvasBytes(page, 'screen'), expected.png), null);
    await assertInView(page, '#screen', c.what);
    await assertInView(page, '#message', c.what);
    await assertInView(page, '#position', c.what);
    assert.match(await page.textContent('#message'), /^the editor:\d+: error: /);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
}

test('on a phone, each step says under the screen which call it stands after', async () => {
  const page = await newPage(up.browser, kPhone);
  await page.goto(up.server.url);
  await settled(page);
  const { text } = byName['showcase.calls'];
  for (let k = 0; k < 12; ++k) assert.equal(await clickAndSettle(page, '#step-forward'), 'done');
  await shoot(page, 'step');
  const line = Number(/^After line (\d+): /.exec(await page.textContent('#position'))?.[1]);
  assert.equal(await page.inputValue('#script'), text);
  const statement = text.split('\n')[line - 1].replace(/#.*/, '').trim();
  assert.ok((await page.textContent('#position')).startsWith(`After line ${line}: ${statement}. `));
  await assertInView(page, '#position', 'in step mode');
  await assertInView(page, '#step-forward', 'in step mode');
  const expected = runTool(firstLines(text, line));
  assert.equal(firstScreenDifference(await canvasBytes(page, 'screen'), expected.png), null);
  assert.deepEqual(page.problems, []);
  await page.close();
});

// Addresses whose #script= cannot be read: not base64url, bytes that are not UTF-8, a code cut
// one character into a group.
const kBrokenLinks = [
  { what: 'not base64url', hash: '#script=%%%' },
  { what: 'not UTF-8', hash: `#script=${Buffer.from([0x53, 0xc3, 0x28]).toString('base64url')}` },
  { what: 'cut short', hash: `#script=${Buffer.from('SetColor 12\n').toString('base64url')}A` },
];

for (const c of kBrokenLinks) {
  test(`a link whose script is ${c.what} says so over the showcase`, async () => {
    const page = await newPage(up.browser, kPhone);
    await page.goto(`${up.server.url}${c.hash}`);
    assert.equal(await settled(page), 'done');
    if (c.what === 'not base64url') await shoot(page, 'broken-link');
    assert.match(await page.textContent('#notice'), /^The script in this address cannot be read: /);
    await assertInView(page, '#notice', c.what);
    assert.equal(await page.evaluate(() => location.hash), c.hash, 'the address keeps the link');
    const { text } = byName['showcase.calls'];
    assert.equal(await page.inputValue('#script'), text);
    const expected = runTool(text);
    assert.equal(firstScreenDifference(await canvasBytes(page, 'screen'), expected.png), null);

    // The word stays until the next run.
    assert.equal(await clickAndSettle(page, '#run'), 'done');
    assert.equal(await page.isVisible('#notice'), false);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
}

test('a link that cannot be read, opened on the page, says so and leaves the script as it is', async () => {
  const page = await newPage(up.browser, kPhone);
  await page.goto(linkTo(up.server.url, kGood));
  assert.equal(await settled(page), 'done');
  await page.evaluate(() => {
    location.hash = '#script=%%%';
  });
  await page.waitForSelector('#notice:not([hidden])');
  assert.match(await page.textContent('#notice'), /^The script in this address cannot be read: /);
  await assertInView(page, '#notice', 'after the address changed');
  assert.equal(await page.inputValue('#script'), kGood);
  assert.deepEqual(page.problems, []);
  await page.close();
});
