// The playground page: runs the editor's call script through the driver compiled to WebAssembly
// and shows the screen, the four planes, the driver's state, the log and the platform trace.
//
//   Links     the script in the address as #script=BASE64URL of its UTF-8 bytes
//   Drawing   screen and plane canvases from the palette codes
//   Panels    log, trace, state, messages, the entry reference
//   Running   whole runs and runs cut at a line (step mode)
//   Download  the screen as a PNG, the script as an animated GIF
import { GIFEncoder } from 'gifenc';
import { encode } from 'fast-png';

import examples from './examples.js';
import createPc98drv from './pc98drv.js';
import { Editor } from './editor.js';
import { Reference } from './reference.js';

const kWidth = 640;
const kHeight = 400;
const kLinkPrefix = '#script=';
// What errors and warnings name a script by that is not an example as it stands: one typed,
// edited or opened from a link.
const kEditorName = 'the editor';

const $ = (id) => document.getElementById(id);

// ---- Links ---------------------------------------------------------------------------------

function toBase64Url(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The text of a base64url code; throws when the code is not base64url or its bytes not UTF-8.
function fromBase64Url(code) {
  if (!/^[A-Za-z0-9_-]*$/.test(code) || code.length % 4 === 1) throw new Error('not base64url');
  const plain = code.replace(/-/g, '+').replace(/_/g, '/');
  const binary = atob(plain + '='.repeat((4 - (plain.length % 4)) % 4));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

// The script an address carries: { text }, { broken: true } when the address has a #script=
// that cannot be read, or null when it has none.
function linkedScript() {
  if (!location.hash.startsWith(kLinkPrefix)) return null;
  try {
    return { text: fromBase64Url(location.hash.slice(kLinkPrefix.length)) };
  } catch {
    return { broken: true };
  }
}

const kBrokenLink =
  'The script in this address cannot be read: #script= must be followed by the script\'s ' +
  'UTF-8 bytes in base64url, as Run writes it. The link may have been cut short.';

// ---- Drawing -------------------------------------------------------------------------------

// Colours of a set bit in the plane pictures: the gun each plane drives, intensity in white.
const kPlaneColours = [
  [0x40, 0x80, 0xff],
  [0xff, 0x50, 0x50],
  [0x50, 0xe0, 0x50],
  [0xff, 0xff, 0xff],
];

// The smallest rectangle { x0, y0, x1, y1 } (corners included) holding every pixel whose code
// differs between two screens; null when none does.
function differences(before, after) {
  let [x0, y0, x1, y1] = [kWidth, kHeight, -1, -1];
  for (let y = 0; y < kHeight; ++y) {
    for (let x = 0, i = y * kWidth; x < kWidth; ++x, ++i) {
      if (before[i] === after[i]) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      y1 = y;
    }
  }
  return x1 < 0 ? null : { x0, y0, x1, y1 };
}

// Draws in `codes` the outline one pixel outside `box` in code `mark`, leaving out what lies off
// the screen, so that it never covers what changed.
function outline(codes, box, mark) {
  const put = (x, y) => {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) codes[y * kWidth + x] = mark;
  };
  for (let x = box.x0 - 1; x <= box.x1 + 1; ++x) {
    put(x, box.y0 - 1);
    put(x, box.y1 + 1);
  }
  for (let y = box.y0; y <= box.y1; ++y) {
    put(box.x0 - 1, y);
    put(box.x1 + 1, y);
  }
}

function paint(canvas, codes, colourOf) {
  const context = canvas.getContext('2d');
  const image = context.createImageData(kWidth, kHeight);
  const data = image.data;
  for (let i = 0; i < codes.length; ++i) {
    const c = colourOf(codes[i]);
    data[4 * i] = c[0];
    data[4 * i + 1] = c[1];
    data[4 * i + 2] = c[2];
    data[4 * i + 3] = 255;
  }
  context.putImageData(image, 0, 0);
}

// ---- The page ------------------------------------------------------------------------------

class Page {
  constructor(module) {
    this.playground = new module.Playground();
    this.palette = module.palette();
    // The frame time and the change mark of `run --gif`: { delayMs, markCode, markColour }.
    this.gifLook = module.gifLook();
    this.reference = new Reference(module.entries(), module.directives());
    this.editor = new Editor($('editor'));
    this.example = null; // the example the editor was loaded with; null: from the address
    this.steps = []; // lines of the script's calls, for stepping
    this.shownLine = 0; // the line the screen stands after; 0: the whole script
    this.codes = new Uint8Array(kWidth * kHeight);
    this.notice = ''; // said beside the screen after the next run only
    this.setUpControls();
  }

  setUpControls() {
    const select = $('example');
    for (const e of examples) select.append(new Option(e.name, e.name));
    select.addEventListener('change', () => this.loadExample(select.value));
    $('run').addEventListener('click', () => this.runWhole());
    $('run-to-line').addEventListener('click', () => this.runToCaret());
    $('step-back').addEventListener('click', () => this.step(-1));
    $('step-forward').addEventListener('click', () => this.step(+1));
    $('download').addEventListener('click', () => this.download());
    $('download-gif').addEventListener('click', () => this.downloadGif());
    $('zoom').addEventListener('change', () => this.zoom());
    const text = this.editor.text;
    text.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        this.runWhole();
      }
    });
    for (const type of ['keyup', 'click', 'focus', 'input']) {
      text.addEventListener(type, () => this.showHelp());
    }
    window.addEventListener('resize', () => this.zoom());
    window.addEventListener('hashchange', () => {
      const linked = linkedScript();
      if (linked?.broken) {
        this.showNotice(kBrokenLink);
      } else if (linked !== null && linked.text !== this.editor.value) {
        this.loadLinked(linked.text);
      }
    });
    this.zoom();
  }

  start() {
    this.showHelp();
    const linked = linkedScript();
    if (linked?.text !== undefined) {
      this.loadLinked(linked.text);
    } else {
      // A link that cannot be read says so beside the screen, over the showcase it falls back to;
      // the address keeps it, so that it can be looked at.
      if (linked?.broken) this.notice = kBrokenLink;
      const first = examples.find((e) => e.name === 'showcase.calls') ?? examples[0];
      this.loadExample(first.name, { keepAddress: linked?.broken });
    }
  }

  loadLinked(text) {
    const select = $('example');
    if (![...select.options].some((o) => o.value === '')) {
      select.prepend(new Option('(from the address)', ''));
    }
    select.value = '';
    this.example = null;
    this.editor.value = text;
    this.play(0);
  }

  loadExample(name, { keepAddress = false } = {}) {
    const example = examples.find((e) => e.name === name);
    $('example').value = name;
    this.example = example;
    this.editor.value = example.text;
    // The address names no script while the editor holds an example as it stands.
    if (!keepAddress) history.replaceState(null, '', location.pathname + location.search);
    this.play(0);
  }

  // The name errors and warnings give the script: the example's file while the editor holds it
  // as it stands, "the editor" once it is edited or when it came from the address.
  scriptName() {
    return this.example && this.editor.value === this.example.text
      ? `examples/${this.example.name}`
      : kEditorName;
  }

  // The screen enlarged by the zoom chosen, but never past the window: on a small window it is
  // scaled down to the width there is and to the height below the controls, less room for the
  // status under it (an error's first line and the line saying where the screen stands), so that
  // the whole screen and what a run says of it stay in view; pixels stay square either way.
  zoom() {
    const factor = Number($('zoom').value);
    const screen = $('screen');
    const box = screen.parentElement;
    const frame = box.offsetWidth - box.clientWidth; // the box's border
    const top = box.getBoundingClientRect().top + window.scrollY;
    const margin = 16;
    const statusRoom = 64;
    const width = Math.max(
      0,
      Math.min(
        kWidth * factor,
        document.documentElement.clientWidth - 2 * margin - frame,
        ((window.innerHeight - top - statusRoom - frame) * kWidth) / kHeight,
      ),
    );
    const scale = Math.max(width / kWidth, 0.25);
    screen.style.width = `${kWidth * scale}px`;
    screen.style.height = `${kHeight * scale}px`;
  }

  // ---- Running -----------------------------------------------------------------------------

  runWhole() {
    history.replaceState(null, '', kLinkPrefix + toBase64Url(this.editor.value));
    this.play(0);
  }

  // Runs the script cut after the caret's line: the screen as it stood after the last call at
  // or before that line.
  runToCaret() {
    this.play(this.editor.caretLine());
  }

  // One call forward or back from the line the screen stands after. From the whole script, as a
  // script stands when loaded, Step ▶ starts again at the first call.
  step(direction) {
    if (this.steps.length === 0) this.play(0);
    if (this.steps.length === 0) return;
    if (this.shownLine === 0 && direction > 0) {
      this.play(this.steps[0]);
      return;
    }
    const at = this.shownLine === 0 ? Infinity : this.shownLine;
    let index = -1;
    this.steps.forEach((line, k) => {
      if (line <= at) index = k;
    });
    const next = Math.min(Math.max(index + direction, 0), this.steps.length - 1);
    this.play(this.steps[next]);
  }

  // Plays the script cut after `lastLine` (the whole script when 0) and shows the outcome. When
  // the script has an error that lets nothing run, the screen keeps the last picture drawn, so
  // that the error is read beside what the script drew before it was broken.
  play(lastLine) {
    document.body.dataset.state = 'running';
    const result = this.playground.run(this.editor.value, this.scriptName(), lastLine);
    this.steps = result.steps;
    this.shownLine = lastLine;
    if (result.ran) {
      this.codes = this.playground.screen().slice();
      this.draw();
    }
    document.body.dataset.screen = result.ran ? 'drawn' : 'kept';
    this.showChange(result, lastLine);
    this.showLog(result.log);
    this.showWarnings(result.warnings);
    this.showTrace(result.trace);
    this.showState(this.playground.state(), result, lastLine);
    this.showMessage(result);
    this.showNotice(this.notice);
    this.notice = '';
    document.body.dataset.state = result.ok ? 'done' : 'error';
    return result;
  }

  // ---- Panels ------------------------------------------------------------------------------

  draw() {
    paint($('screen'), this.codes, (code) => this.palette[code]);
    for (let k = 0; k < 4; ++k) {
      const on = kPlaneColours[k];
      const off = [0, 0, 0];
      paint($(`plane${k}`), this.codes, (code) => ((code >> k) & 1 ? on : off));
    }
  }

  showLog(lines) {
    $('log').textContent = lines.map((l) => `${l}\n`).join('');
  }

  // The warnings `pc98drv run` writes on standard error for the same run: calls that drew or
  // changed nothing, for a reason the script can fix.
  showWarnings(lines) {
    $('warnings').textContent = lines.length ? lines.map((l) => `${l}\n`).join('') : 'none\n';
    document.body.dataset.warnings = String(lines.length);
  }

  // The platform trace panel: the text `pc98drv run --trace` writes for the same run, one line
  // per event, each led by the script line and the entry that caused it.
  showTrace(text) {
    $('trace').textContent = text;
  }

  // In step mode, an outline around the plane bytes the call the screen stands after changed:
  // whole bytes, 8 pixels wide, as the driver's change report gives them. Placed in fractions of
  // the screen, so that it follows the zoom.
  showChange(result, lastLine) {
    const box = $('changed');
    const area = result.changed;
    box.hidden = !(result.ran && lastLine > 0 && this.currentStep(lastLine) > 0 && area.width > 0);
    if (box.hidden) return;
    box.style.left = `${(100 * area.x) / kWidth}%`;
    box.style.top = `${(100 * area.y) / kHeight}%`;
    box.style.width = `${(100 * area.width) / kWidth}%`;
    box.style.height = `${(100 * area.height) / kHeight}%`;
  }

  // What the call the screen stands after changed, as the status says it.
  changeText(area) {
    if (area.width === 0) return 'It changed nothing on the screen.';
    const [x1, y1] = [area.x + area.width - 1, area.y + area.height - 1];
    return `It changed x ${area.x}–${x1}, y ${area.y}–${y1} (outlined).`;
  }

  showState(state, result, lastLine) {
    const where = $('position');
    const current = this.currentStep(lastLine);
    this.editor.mark('current', lastLine > 0 ? current : 0);
    if (lastLine > 0) this.editor.reveal(lastLine);
    const statement = (line) => this.editor.lineText(line).replace(/#.*/, '').trim();
    if (!result.ran) {
      where.textContent = 'Nothing ran: the script has an error. The screen keeps the last picture.';
    } else if (!result.ok) {
      where.textContent = `Line ${result.errorLine} failed: ${statement(result.errorLine)}. The state after the calls before it:`;
    } else if (lastLine === 0) {
      where.textContent = 'After the whole script.';
    } else if (current > 0) {
      where.textContent = `After line ${current}: ${statement(current)}. ${this.changeText(result.changed)}`;
    } else {
      where.textContent = 'Before the first call of the script.';
    }
    const body = $('state-table');
    body.replaceChildren();
    if (state === null) return;
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    const rgb = this.palette[state.hwColor];
    swatch.style.background = `rgb(${rgb[0]}, ${rgb[1]}, ${rgb[2]})`;
    const rows = [
      ['current position', `(${state.curX}, ${state.curY})`],
      ['clip window', `(${state.clipXMin}, ${state.clipYMin}) – (${state.clipXMax}, ${state.clipYMax})`],
      ['origin', `(${state.originX}, ${state.originY})`],
      ['divisor', `${state.scale}`],
      // Codes in hex, as the docs write them (code A is bright red).
      ['colour', [`${state.colorIndex} → code ${state.hwColor.toString(16).toUpperCase()} `, swatch]],
      ['write mode', state.writeMode === 'Xor' ? 'XOR' : 'OR'],
      ['graphics', state.graphicsOn ? 'on' : 'off'],
      ['cursor', state.cursorVisible ? 'shown' : 'hidden'],
    ];
    for (const [label, value] of rows) {
      const tr = document.createElement('tr');
      const th = document.createElement('th');
      th.textContent = label;
      const td = document.createElement('td');
      td.append(...(Array.isArray(value) ? value : [value]));
      tr.append(th, td);
      body.append(tr);
    }
  }

  // The line of the last call at or before `lastLine`; 0 when there is none.
  currentStep(lastLine) {
    let found = 0;
    for (const line of this.steps) if (line <= lastLine) found = line;
    return found;
  }

  showMessage(result) {
    const box = $('message');
    box.textContent = result.ok ? '' : result.error;
    box.hidden = result.ok;
    this.editor.mark('error', result.ok ? 0 : result.errorLine);
    if (!result.ok && result.errorLine > 0) this.editor.reveal(result.errorLine);
  }

  // A word beside the screen that is not the script's error (a link that cannot be read).
  showNotice(text) {
    $('notice').textContent = text;
    $('notice').hidden = !text;
  }

  showHelp() {
    const found = this.reference.lookUp(this.editor.lineText(this.editor.caretLine()));
    if (found === this.helpShown) return;
    this.helpShown = found;
    $('help').replaceChildren(this.reference.render(found));
  }

  // ---- Download ----------------------------------------------------------------------------

  // The screen as `pc98drv run --png` writes it: 4 bits per pixel, the power-on palette.
  pngBytes() {
    const packed = new Uint8Array((kWidth / 2) * kHeight);
    for (let i = 0; i < packed.length; ++i) {
      packed[i] = (this.codes[2 * i] << 4) | this.codes[2 * i + 1];
    }
    return encode({
      width: kWidth,
      height: kHeight,
      data: packed,
      depth: 4,
      channels: 1,
      palette: this.palette,
    });
  }

  // The whole script as `pc98drv run --gif` writes it: one frame per call that changed the
  // screen, each the whole screen in the 16 colours of the power-on palette, looping; a script
  // whose calls change nothing gives one frame of the screen as it stands. With `mark`, as with
  // `--gif-mark`, each frame outlines what its call changed in a 17th colour. Null, with the
  // script's error shown, when the script does not run to its end.
  gifBytes(mark) {
    const gif = GIFEncoder();
    const { delayMs, markCode, markColour } = this.gifLook;
    const palette = mark ? [...this.palette, markColour] : this.palette;
    let frames = 0;
    // The palette goes once, as the global colour table: given again, it would be written as a
    // table of each frame's own.
    const frame = (codes) =>
      gif.writeFrame(codes, kWidth, kHeight, {
        palette: frames === 0 ? palette : undefined,
        delay: delayMs,
        colorDepth: mark ? 5 : 4,
      });
    let before = new Uint8Array(kWidth * kHeight); // a fresh session's screen: code 0
    const result = this.playground.animate(this.editor.value, this.scriptName(), (codes) => {
      if (mark) {
        const after = codes.slice();
        const shown = after.slice();
        const changed = differences(before, after);
        if (changed) outline(shown, changed, markCode);
        before = after;
        frame(shown);
      } else {
        frame(codes);
      }
      ++frames;
    });
    if (!result.ok) {
      this.showMessage(result);
      document.body.dataset.state = 'error';
      return null;
    }
    if (frames === 0) frame(this.playground.screen());
    gif.finish();
    return gif.bytes();
  }

  fileBase() {
    return this.example ? this.example.name.replace(/\.calls$/, '') : 'script';
  }

  save(bytes, type, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  download() {
    const base = this.fileBase();
    const name = this.shownLine > 0 ? `${base}-line${this.shownLine}.png` : `${base}.png`;
    this.save(this.pngBytes(), 'image/png', name);
  }

  downloadGif() {
    const bytes = this.gifBytes($('gif-mark').checked);
    if (bytes) this.save(bytes, 'image/gif', `${this.fileBase()}.gif`);
  }
}

try {
  new Page(await createPc98drv()).start();
} catch (error) {
  $('message').textContent = `The driver module could not be started: ${error}`;
  $('message').hidden = false;
  document.body.dataset.state = 'error';
}
