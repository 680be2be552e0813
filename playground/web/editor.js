// The script editor: a plain textarea with a gutter of line numbers and a layer behind the text
// that marks whole lines (the line the screen stands after, the line of an error). Lines never
// wrap, so line N always sits at (N - 1) * lineHeight.

export class Editor {
  constructor(root) {
    this.root = root;
    this.text = root.querySelector('textarea');
    this.gutter = root.querySelector('.gutter');
    this.layer = root.querySelector('.marks');
    this.marks = new Map(); // line -> class name
    this.lineCount = 0;
    this.text.addEventListener('input', () => this.refresh());
    this.text.addEventListener('scroll', () => this.scrolled());
  }

  get value() {
    return this.text.value;
  }

  set value(text) {
    this.text.value = text;
    this.text.scrollTop = 0;
    this.clearMarks();
    this.refresh();
  }

  // The line (from 1) that holds the caret.
  caretLine() {
    const before = this.text.value.slice(0, this.text.selectionStart);
    return before.split('\n').length;
  }

  lineText(line) {
    return this.text.value.split('\n')[line - 1] ?? '';
  }

  lineHeight() {
    return parseFloat(getComputedStyle(this.text).lineHeight);
  }

  // Marks `line` with `kind` ('current' or 'error'); one line per kind.
  mark(kind, line) {
    for (const [l, k] of this.marks) if (k === kind) this.marks.delete(l);
    if (line > 0) this.marks.set(line, kind);
    this.paintMarks();
  }

  clearMarks() {
    this.marks.clear();
    this.paintMarks();
  }

  // Scrolls so that `line` is in view, without moving the caret.
  reveal(line) {
    const h = this.lineHeight();
    const top = (line - 1) * h;
    const view = this.text.clientHeight;
    if (top < this.text.scrollTop || top + h > this.text.scrollTop + view) {
      this.text.scrollTop = Math.max(0, top - view / 3);
    }
  }

  refresh() {
    const count = this.text.value.split('\n').length;
    if (count !== this.lineCount) {
      this.lineCount = count;
      const numbers = [];
      for (let i = 1; i <= count; ++i) numbers.push(i);
      this.gutter.replaceChildren(
        ...numbers.map((n) => {
          const div = document.createElement('div');
          div.textContent = n;
          div.dataset.line = n;
          return div;
        }),
      );
      // Room below the last line, so that the gutter scrolls as far as the text does.
      this.gutter.append(document.createElement('footer'));
    }
    this.paintMarks();
    this.scrolled();
  }

  paintMarks() {
    for (const div of this.gutter.querySelectorAll('[data-mark]')) delete div.dataset.mark;
    const h = this.lineHeight();
    const bars = [];
    for (const [line, kind] of this.marks) {
      const number = this.gutter.querySelector(`[data-line="${line}"]`);
      if (number) number.dataset.mark = kind;
      const bar = document.createElement('div');
      bar.className = `mark ${kind}`;
      bar.style.top = `${(line - 1) * h}px`;
      bar.style.height = `${h}px`;
      bars.push(bar);
    }
    this.layer.replaceChildren(...bars);
  }

  scrolled() {
    this.gutter.scrollTop = this.text.scrollTop;
    this.layer.style.transform = `translate(${-this.text.scrollLeft}px, ${-this.text.scrollTop}px)`;
  }
}
