// Writes the example call scripts into one ES module, so that the page needs no request for
// them: `export default [{ name, text }, ...]`, in file-name order.
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

const [output, ...inputs] = process.argv.slice(2);
const examples = inputs
  .map((path) => ({ name: basename(path), text: readFileSync(path, 'utf8') }))
  .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
writeFileSync(output, `export default ${JSON.stringify(examples, null, 1)};\n`);
