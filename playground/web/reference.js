// The entry reference, built from the module's copy of the entry table and of the script's
// directives: for the entry under the caret the facts `pc98drv entries NAME` prints (usage, what it
// does, its index, argument bytes and source file, each argument's name, kind and meaning, the
// result), and how a script writes each argument; for a directive its usage and meaning.

// How a script writes an argument of each kind; far arguments are told apart by what they point to.
const kArgForms = {
  word: 'a number',
  'low byte': 'a number; only its low 8 bits count',
};

function argForm(arg) {
  if (!arg.far) return kArgForms[arg.kind];
  if (arg.writes === 0) return 'a far address: "text", @block or SSSS:OOOO';
  return `a far address the entry writes ${arg.writes} byte${arg.writes > 1 ? 's' : ''} to (* logs them)`;
}

// A one-line summary as a sentence, as the command's reference prints it.
function sentence(text) {
  if (!text) return text;
  const capital = text[0].toUpperCase() + text.slice(1);
  return capital.endsWith('.') ? capital : `${capital}.`;
}

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

export class Reference {
  // `entries` and `directives` as the module lists them.
  constructor(entries, directives) {
    this.entries = entries;
    this.byName = new Map(entries.map((e) => [e.name.toLowerCase(), e]));
    // Directives are written in lower case only, as the parser takes them.
    this.directives = new Map(directives.map((d) => [d.name, d]));
  }

  // The entry or directive a script line names, or null.
  lookUp(line) {
    const word = line.replace(/#.*/, '').trim().split(/[ \t]+/)[0] ?? '';
    if (this.directives.has(word)) return { directive: this.directives.get(word) };
    return this.byName.get(word.toLowerCase()) ?? null;
  }

  // The help for `found` (from lookUp) as a DOM node.
  render(found) {
    const box = element('div', 'entry');
    if (!found) {
      box.append(element('p', 'hint', 'Put the cursor on a call to see its entry here.'));
      return box;
    }
    if (found.directive) {
      const d = found.directive;
      box.append(element('code', 'usage', d.usage), element('p', '', d.meaning));
      return box;
    }
    const e = found;
    box.append(
      element('code', 'usage', e.usage),
      element('p', 'summary', sentence(e.summary)),
      element('p', 'facts', `entry ${e.index} · removes ${e.bytes} argument bytes · src/${e.file}`),
    );
    if (e.args.length) {
      const list = element('ol', 'args');
      for (const a of e.args) {
        const item = element('li');
        item.append(element('span', 'arg-name', a.name), ' (', element('span', 'arg-kind', a.kind), ')');
        const form = argForm(a);
        if (form) item.append(element('span', 'arg-form', ` — ${form}`));
        item.append(element('div', 'meaning', a.meaning));
        list.append(item);
      }
      box.append(list);
    } else {
      box.append(element('p', 'no-args', 'Arguments: none'));
    }
    const result = e.result === 'none' ? e.result : `${e.result}, ${e.resultMeaning}`;
    box.append(element('p', 'result', `Result: ${result}`));
    return box;
  }
}
