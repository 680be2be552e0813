// Step mode: running to the caret's line and stepping one call forward or back shows the screen,
// the log and the platform trace of `pc98drv run` of the script cut after the line the editor
// marks, and the driver's state after that call.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  callLines,
  canvasBytes,
  changedBytes,
  clickAndSettle,
  examples,
  firstLines,
  firstScreenDifference,
  markedLine,
  outlinedArea,
  putCaret,
  runTool,
  settled,
  startUp,
} from './support.mjs';

const up = startUp({ viewport: { width: 1400, height: 1000 } });

const byName = Object.fromEntries(examples().map((e) => [e.name, e]));

async function pick(name) {
  await up.page.evaluate(() => {
    document.body.dataset.state = 'picked';
  });
  await up.page.selectOption('#example', name);
  assert.equal(await settled(up.page), 'done');
}

// The page shows the run cut after `line`, and marks `line` as the current one.
async function assertShowsCut(text, line) {
  const expected = runTool(firstLines(text, line));
  assert.equal(expected.status, 0, expected.stderr);
  assert.equal(await markedLine(up.page, 'current'), line);
  assert.equal(firstScreenDifference(await canvasBytes(up.page, 'screen'), expected.png), null, `line ${line}`);
  assert.equal(await up.page.textContent('#log'), expected.log);
  assert.equal(await up.page.textContent('#trace'), expected.trace, `trace to line ${line}`);
}

async function stateRow(label) {
  return up.page.$eval(`#state-table tr:has(th:text-is("${label}")) td`, (td) => td.textContent);
}

for (const [name, lines] of [
  ['showcase.calls', [23, 95, 111, 182]],
  ['shapes.calls', [11, 38]],
  ['images.calls', [40]],
]) {
  test(`${name}: run to a line, then step forward and back`, async () => {
    const { text } = byName[name];
    const calls = callLines(text);
    await pick(name);
    for (const line of lines) {
      assert.ok(calls.includes(line), `line ${line} of ${name} calls the driver`);
      await putCaret(up.page, line);
      assert.equal(await clickAndSettle(up.page, '#run-to-line'), 'done');
      await assertShowsCut(text, line);

      const next = calls[calls.indexOf(line) + 1];
      assert.equal(await clickAndSettle(up.page, '#step-forward'), 'done');
      await assertShowsCut(text, next);

      const before = calls[calls.indexOf(line) - 1];
      await clickAndSettle(up.page, '#step-back');
      assert.equal(await clickAndSettle(up.page, '#step-back'), 'done');
      await assertShowsCut(text, before);
    }
  });
}

test('running to a line without a call shows the screen after the last call before it', async () => {
  const { text } = byName['showcase.calls'];
  await pick('showcase.calls');
  const comment = 22; // "# Panel frames ..." after the blocks, which call nothing
  assert.match(text.split('\n')[comment - 1], /^#/);
  await putCaret(up.page, comment);
  await clickAndSettle(up.page, '#run-to-line');
  const expected = runTool(firstLines(text, comment));
  assert.equal(firstScreenDifference(await canvasBytes(up.page, 'screen'), expected.png), null);
  assert.equal(await markedLine(up.page, 'current'), 14);
});

test('stepping stops at the first and at the last call', async () => {
  const { text } = byName['band.calls'];
  const calls = callLines(text);
  await pick('band.calls');
  await putCaret(up.page, calls[0]);
  await clickAndSettle(up.page, '#run-to-line');
  await clickAndSettle(up.page, '#step-back');
  await assertShowsCut(text, calls[0]);
  await putCaret(up.page, calls.at(-1));
  await clickAndSettle(up.page, '#run-to-line');
  await clickAndSettle(up.page, '#step-forward');
  await assertShowsCut(text, calls.at(-1));
});

test('the driver state beside the screen is the state after the marked call', async () => {
  const { text } = byName['showcase.calls'];
  const lineOf = (statement) => text.split('\n').findIndex((l) => l.startsWith(statement)) + 1;
  await pick('showcase.calls');

  await putCaret(up.page, lineOf('SetColor 12'));
  await clickAndSettle(up.page, '#run-to-line');
  // Colour 12 is bright red, code A on this display (intensity and the red plane), written in
  // hex as the docs write codes.
  assert.match(await stateRow('colour'), /^12 → code A $/);
  assert.equal(await stateRow('write mode'), 'OR');
  assert.equal(await stateRow('clip window'), '(0, 0) – (639, 399)');
  assert.equal(await stateRow('graphics'), 'on');

  await putCaret(up.page, lineOf('SetXorMode'));
  await clickAndSettle(up.page, '#run-to-line');
  assert.equal(await stateRow('write mode'), 'XOR');

  await putCaret(up.page, lineOf('SetOrigin 488 24'));
  await clickAndSettle(up.page, '#run-to-line');
  assert.equal(await stateRow('divisor'), '1');
  assert.equal(await stateRow('origin'), '(488, 24)');
  assert.equal(await stateRow('clip window'), '(488, 24) – (631, 100)');

  await putCaret(up.page, lineOf('MoveTo 12 88'));
  await clickAndSettle(up.page, '#run-to-line');
  assert.equal(await stateRow('current position'), '(12, 88)');
  assert.deepEqual(up.page.problems, []);
});

test('Step ▶ on a freshly loaded example starts at its first call', async () => {
  const { text } = byName['house.calls'];
  await pick('house.calls');
  assert.match(await up.page.textContent('#position'), /^After the whole script/);
  assert.equal(await clickAndSettle(up.page, '#step-forward'), 'done');
  await assertShowsCut(text, callLines(text)[0]);
  assert.equal(await clickAndSettle(up.page, '#step-forward'), 'done');
  await assertShowsCut(text, callLines(text)[1]);
});

test('a call that fails heads the state with its line', async () => {
  // GetScreenLimits writes over entries 7 and 8 of the entry table, so GetColor cannot complete.
  await up.page.fill('#script', 'SetColor 3\nGetScreenLimits 1102:0081 1102:0083\nGetColor   # fails\n');
  assert.equal(await clickAndSettle(up.page, '#run'), 'error');
  assert.equal(
    await up.page.textContent('#position'),
    'Line 3 failed: GetColor. The state after the calls before it:',
  );
  assert.match(await stateRow('colour'), /^3 → code 5 /);
});

// Calls of the showcase that change the screen in different shapes, and one that changes
// nothing: the outline in step mode marks the plane bytes that differ between the picture before
// the call and after it, at each zoom.
test('step mode outlines what the call changed, and the status says it', async () => {
  const { text } = byName['showcase.calls'];
  const calls = callLines(text);
  const lineOf = (statement) => text.split('\n').findIndex((l) => l.startsWith(statement)) + 1;
  await pick('showcase.calls');
  assert.equal(await outlinedArea(up.page), null, 'no outline after the whole script');
  for (const [statement, zoom] of [
    ['DrawArc 224 146 234 146 224 156 28 9', '1'],
    ['FillRect 370 46 440 88', '2'],
    ['SetXorMode', '1'],
    ['DrawText "LINES" 8 14', '3'],
  ]) {
    const line = lineOf(statement);
    assert.ok(calls.includes(line), statement);
    await up.page.selectOption('#zoom', zoom);
    await putCaret(up.page, line);
    assert.equal(await clickAndSettle(up.page, '#run-to-line'), 'done');
    const before = runTool(firstLines(text, calls[calls.indexOf(line) - 1])).png.codes;
    const after = runTool(firstLines(text, line)).png.codes;
    const want = changedBytes(before, after);
    assert.deepEqual(await outlinedArea(up.page), want, `${statement} at ${zoom}x`);
    const status = await up.page.textContent('#position');
    if (want === null) {
      assert.ok(status.endsWith('It changed nothing on the screen.'), status);
    } else {
      const [x1, y1] = [want.x + want.width - 1, want.y + want.height - 1];
      assert.ok(status.endsWith(`It changed x ${want.x}–${x1}, y ${want.y}–${y1} (outlined).`), status);
    }
  }
  await up.page.selectOption('#zoom', '1');
  assert.deepEqual(up.page.problems, []);
});
