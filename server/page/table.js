// The table of the rows as the server sent them, every cell the server's own text. A column that
// is empty in every row is left out, and one that holds the same value in every row of several
// (a loss given once, the share of retries) is said once above the table; the CSV keeps both.
import { $, element, textOf } from './dom.js';

// The columns in the server's order: loss, load, lines, blocking, then a model's own, then the
// reason.
export const columnsOf = (rows) => (rows.length ? Object.keys(rows[0]) : []);
export const cellText = (value) => (value === null || value === undefined ? '' : String(value));

// The columns shown in the table and those said once above it, each in the server's order. Rows
// all alike (a single row is) keep their columns in the table, which would else have none.
export function layoutOf(rows) {
  const shown = [];
  const once = [];
  for (const name of columnsOf(rows)) {
    const values = new Set(rows.map((row) => cellText(row[name])));
    if (values.size === 1 && values.has('')) continue;
    (values.size === 1 ? once : shown).push(name);
  }
  return shown.length ? { shown, once } : { shown: once, once: [] };
}

// The columns of one value, each as its head and that value.
function renderOnce(rows, once, t) {
  const items = once.map((name) => {
    const item = element('div');
    item.dataset.column = name;
    item.append(element('dt', { textContent: textOf(t.columns, name) }),
      element('dd', { textContent: cellText(rows[0][name]) }));
    return item;
  });
  $('given').replaceChildren(...items);
  $('given').hidden = items.length === 0;
}

export function renderTable(shownRows, t) {
  const table = $('table');
  const rows = shownRows ?? [];
  const { shown, once } = layoutOf(rows);
  renderOnce(rows, once, t);
  const head = element('tr');
  for (const name of shown) {
    const th = element('th', { scope: 'col', textContent: textOf(t.columns, name) });
    th.dataset.column = name;
    head.append(th);
  }
  table.tHead.replaceChildren(head);
  const body = rows.map((row) => {
    const tr = element('tr');
    for (const name of shown) {
      const td = element('td', { textContent: cellText(row[name]) });
      if (name === 'reason') td.className = 'reason';
      tr.append(td);
    }
    return tr;
  });
  table.tBodies[0].replaceChildren(...body);
}
