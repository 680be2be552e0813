// The entry reference, built from the module's copy of the entry table. An entry carries at least
// index, name, args (each with its kind), bytes and result; every other key of an entry or of an
// argument (a name, a one-line meaning) is shown too, so fields added to the table appear here
// without a change to this file.

const kEntryKeys = new Set(['index', 'name', 'args', 'bytes', 'result']);
const kArgKeys = new Set(['kind', 'far', 'name', 'writes']);

const kDirectives = {
  data: {
    usage: 'data NAME item ...',
    meaning: 'defines a block of bytes; each item a number in -128 … 255 or a string literal',
  },
  words: {
    usage: 'words NAME w ...',
    meaning: 'defines a block of 16-bit little-endian words',
  },
  init: {
    usage: 'init MAGIC',
    meaning: 'calls the hand-shake at offset 0 of the image with this caller magic',
  },
};

const kArgForms = {
  Word: 'a number',
  LowByte: 'a number; only its low 8 bits count',
};

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// Keys whose value is a sentence of its own, shown without the key.
const kSentenceKeys = new Set(['meaning', 'summary', 'description']);

function extraRows(object, known) {
  return Object.entries(object)
    .filter(([key]) => !known.has(key))
    .map(([key, value]) => {
      const text = Array.isArray(value) ? value.join(', ') : String(value);
      return kSentenceKeys.has(key) ? text : `${key}: ${text}`;
    });
}

export class Reference {
  constructor(entries) {
    this.entries = entries;
    this.byName = new Map(entries.map((e) => [e.name.toLowerCase(), e]));
  }

  // The entry or directive a script line names, or null.
  lookUp(line) {
    const word = line.replace(/#.*/, '').trim().split(/[ \t]+/)[0] ?? '';
    if (Object.hasOwn(kDirectives, word)) return { directive: word };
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
      const d = kDirectives[found.directive];
      box.append(element('code', 'usage', d.usage), element('p', '', d.meaning));
      return box;
    }
    const e = found;
    const names = e.args.map((a, k) => a.name ?? `arg${k + 1}`);
    box.append(element('code', 'usage', [e.name, ...names].join(' ')));
    const facts = element('p', 'facts');
    facts.textContent =
      `entry ${e.index} · removes ${e.bytes} bytes · ` +
      (e.result === 'None' ? 'no result' : `result: ${e.result}`);
    box.append(facts);
    for (const row of extraRows(e, kEntryKeys)) box.append(element('p', 'meaning', row));
    if (e.args.length) {
      const list = element('ol', 'args');
      e.args.forEach((a, k) => {
        const item = element('li');
        item.append(element('span', 'arg-name', names[k]), ' ', element('span', 'arg-kind', a.kind));
        const form = a.far
          ? a.writes
            ? `a far address the entry writes ${a.writes} byte${a.writes > 1 ? 's' : ''} to (* logs them)`
            : 'a far address: "text", @block or SSSS:OOOO'
          : kArgForms[a.kind];
        if (form) item.append(element('span', 'arg-form', ` — ${form}`));
        for (const row of extraRows(a, kArgKeys)) item.append(element('div', 'meaning', row));
        list.append(item);
      });
      box.append(list);
    } else {
      box.append(element('p', 'facts', 'no arguments'));
    }
    return box;
  }
}
