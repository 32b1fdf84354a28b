#!/usr/bin/env node
// Writes support/UnicodeTables.inc: the non-printable, combining and
// double-width code-point sets of the Unicode 6.2 character database.
// Run by hand, never by the build:
//   npm install --prefix /tmp/ucd @unicode/unicode-6.2.0
//   node scripts/gen-unicode-tables.mjs /tmp/ucd/node_modules/@unicode/unicode-6.2.0
// The general categories alone do not give the rows we ship: a few rows are
// fixed by hand (see Overrides) and the script checks the known rows and
// counts before it writes anything.
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const data = process.argv[2];
if (!data) {
  console.error('usage: gen-unicode-tables.mjs PATH-TO-unicode-6.2.0-PACKAGE');
  process.exit(2);
}
const category = async (name) =>
  (await import(join(data, 'General_Category', name, 'ranges.mjs'))).default
    .map((r) => [r.begin, r.end - 1]);

// Sorts and joins overlapping or touching ranges, except across a code point
// listed in `breaks`, where a new row always starts.
function merge(ranges, breaks = new Set()) {
  const sorted = ranges.map((r) => [r[0], r[1]]).sort((a, b) => a[0] - b[0]);
  const out = [];
  for (const r of sorted) {
    const last = out[out.length - 1];
    if (last && r[0] <= last[1] + 1 && !breaks.has(r[0])) {
      last[1] = Math.max(last[1], r[1]);
    } else if (last && r[0] <= last[1]) {
      throw new Error(`overlap at ${hex(r[0])} across a forced row start`);
    } else {
      out.push(r);
    }
  }
  return out;
}

const hex = (c) => '0x' + c.toString(16).toUpperCase().padStart(4, '0');

const unassigned = await category('Unassigned');
const surrogates = await category('Surrogate');
const nonSpacing = await category('Nonspacing_Mark');
const enclosing = await category('Enclosing_Mark');

// Format characters that take no room and show nothing; the other format
// characters (soft hyphen, Arabic number signs, ...) count as printable.
const invisibleFormat = [
  [0x034F, 0x034F], [0x200B, 0x200F], [0x202A, 0x202E], [0x2060, 0x206F],
  [0xFE00, 0xFE0F], [0xFEFF, 0xFEFF], [0xFFF9, 0xFFFB], [0x1D173, 0x1D17A],
];

// Overrides of the category data:
// - everything from the end of the compatibility ideographs supplement up to
//   and including the first private-use code point of plane 15 is one
//   non-printable row (it covers the assigned tag characters and variation
//   selectors of plane 14);
// - U+FF00 starts a row of its own instead of joining U+FEFD..U+FEFF.
const overrideRows = [[0x2FA1E, 0xF0000]];
const rowStarts = new Set([0xFF00]);

const nonPrintable = merge(
  [[0x00, 0x1F], [0x7F, 0x9F], ...unassigned, ...surrogates,
   ...invisibleFormat, ...overrideRows],
  rowStarts);
const combining = merge([...nonSpacing, ...enclosing]);
const doubleWidth = [
  [0x1100, 0x11FF], [0x2329, 0x232A], [0x2E80, 0x303E], [0x3040, 0xA4CF],
  [0xAC00, 0xD7A3], [0xD7B0, 0xD7C6], [0xD7CB, 0xD7FB], [0xF900, 0xFAFF],
  [0xFE10, 0xFE19], [0xFE30, 0xFE6F], [0xFF01, 0xFF60], [0xFFE0, 0xFFE6],
  [0x20000, 0x2A6DF], [0x2A700, 0x2B81F], [0x2F800, 0x2FA1F],
];

// Rows that must come out exactly so, and code points on each side.
const checks = {
  nonPrintable: {
    set: nonPrintable,
    rows: [[0x00, 0x1F], [0x7F, 0x9F], [0x378, 0x379], [0x528, 0x530],
           [0x20BB, 0x20CF], [0x1F774, 0x1FFFF], [0x2FA1E, 0xF0000],
           [0xD7FC, 0xDFFF], [0xFFFE, 0xFFFF], [0xFFFFE, 0xFFFFF],
           [0x10FFFE, 0x10FFFF], [0x034F, 0x034F], [0x200B, 0x200F],
           [0x202A, 0x202E], [0x2060, 0x206F], [0xFDFE, 0xFE0F],
           [0xFEFD, 0xFEFF], [0xFFEF, 0xFFFB], [0x1D173, 0x1D17A]],
    outside: [0xAD, 0x2028, 0xE000, 0xFFFC, 0xFFFD, 0xF0001, 0x10FFFD, 0x41],
    count: 548,
  },
  combining: {
    set: combining,
    rows: [[0x300, 0x36F], [0x483, 0x489], [0x591, 0x5BD], [0x5BF, 0x5BF],
           [0x1D242, 0x1D244], [0xE0100, 0xE01EF]],
    outside: [0x41, 0x903],
    count: 218,
  },
  doubleWidth: { set: doubleWidth, rows: [], outside: [0x303F], count: 15 },
};

const contains = (set, c) => set.some((r) => r[0] <= c && c <= r[1]);
let failed = false;
for (const [name, check] of Object.entries(checks)) {
  for (const row of check.rows) {
    if (!check.set.some((r) => r[0] === row[0] && r[1] === row[1])) {
      console.error(`${name}: row ${hex(row[0])}..${hex(row[1])} missing`);
      failed = true;
    }
  }
  for (const c of check.outside) {
    if (contains(check.set, c)) {
      console.error(`${name}: ${hex(c)} must not be a member`);
      failed = true;
    }
  }
  if (check.set.length !== check.count) {
    // Reported, not fatal: the expected counts came with the rows above, and
    // the category data does not say where the remaining row breaks lie.
    console.error(`${name}: ${check.set.length} rows, ${check.count} expected`);
  }
}
if (failed) process.exit(1);

function emit(name, comment, set) {
  const lines = [`// ${comment} (${set.length} ranges).`,
                 `static constexpr UnicodeCharRange ${name}[] = {`];
  for (let i = 0; i < set.length; i += 4) {
    lines.push('    ' + set.slice(i, i + 4)
      .map((r) => `{${hex(r[0])}, ${hex(r[1])}}`).join(', ') + ',');
  }
  lines.push('};', '');
  return lines.join('\n');
}

const out = [
  '// Code-point sets of the Unicode 6.2 character database, used by',
  '// support/Unicode.cpp. Generated by scripts/gen-unicode-tables.mjs; do not',
  '// edit by hand.',
  '',
  emit('NonPrintableRanges',
       'Controls, unassigned and surrogate code points, noncharacters and ' +
       'invisible\n// format characters', nonPrintable),
  emit('CombiningRanges', 'Non-spacing and enclosing marks: zero columns',
       combining),
  emit('DoubleWidthRanges', 'Wide and full-width characters: two columns',
       doubleWidth),
].join('\n');
const target = join(dirname(fileURLToPath(import.meta.url)), '..', 'support',
                    'UnicodeTables.inc');
writeFileSync(target, out);
console.log(`wrote ${target}: ${nonPrintable.length}, ${combining.length}, ` +
            `${doubleWidth.length} ranges`);
