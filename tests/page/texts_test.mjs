// The page's dictionary holds the same keys in both of its languages, at every depth, each of one
// kind in both (a text, a group, or a function of as many arguments), so that no label of the
// page falls back to its bare name in one language only.
//
// node texts_test.mjs TEXTS.js
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const [file] = process.argv.slice(2);
const { TEXTS } = await import(pathToFileURL(resolve(file)).href);

function kindOf(value) {
  if (typeof value === 'function') return `a function of ${value.length}`;
  if (value !== null && typeof value === 'object') return 'a group';
  return `a ${typeof value}`;
}

// Where two dictionaries part, each as "path: how", in the order of their keys.
function differences(one, other, [oneName, otherName], path = '') {
  const found = [];
  for (const key of new Set([...Object.keys(one), ...Object.keys(other)])) {
    const where = path + key;
    if (!Object.hasOwn(other, key)) {
      found.push(`${where}: only in ${oneName}`);
    } else if (!Object.hasOwn(one, key)) {
      found.push(`${where}: only in ${otherName}`);
    } else if (kindOf(one[key]) !== kindOf(other[key])) {
      found.push(`${where}: ${kindOf(one[key])} in ${oneName}, ${kindOf(other[key])} in ${otherName}`);
    } else if (kindOf(one[key]) === 'a group') {
      found.push(...differences(one[key], other[key], [oneName, otherName], `${where}.`));
    }
  }
  return found;
}

test('the page speaks English and Russian', () => {
  assert.deepEqual(Object.keys(TEXTS).sort(), ['en', 'ru']);
});

test('both languages hold the same keys, each of one kind', () => {
  assert.deepEqual(differences(TEXTS.en, TEXTS.ru, ['en', 'ru']), []);
});

test('a key missing or of another kind at any depth is found', () => {
  const rows = (n) => `${n}`;
  for (const [one, other, expected] of [
    [{ a: 'x', b: 'y' }, { a: 'x' }, ['b: only in en']],
    [{ a: 'x' }, { a: 'x', b: 'y' }, ['b: only in ru']],
    [{ g: { h: { k: 'x' } } }, { g: { h: {} } }, ['g.h.k: only in en']],
    [{ g: { k: 'x' } }, { g: 'x' }, ['g: a group in en, a string in ru']],
    [{ rows }, { rows: 'x' }, ['rows: a function of 1 in en, a string in ru']],
    [{ rows }, { rows: () => '' }, ['rows: a function of 1 in en, a function of 0 in ru']],
    [{ a: 'x', g: { k: 'x' } }, { a: 'y', g: { k: 'y' } }, []],
  ]) {
    assert.deepEqual(differences(one, other, ['en', 'ru']), expected, JSON.stringify([one, other]));
  }
});
