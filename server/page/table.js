// The table of the rows as the server sent them, every cell the server's own text.
import { $, element, textOf } from './dom.js';

// The columns in the server's order: loss, load, lines, blocking, then a model's own, then the
// reason.
export const columnsOf = (rows) => (rows.length ? Object.keys(rows[0]) : []);
export const cellText = (value) => (value === null || value === undefined ? '' : String(value));

export function renderTable(shownRows, t) {
  const table = $('table');
  const rows = shownRows ?? [];
  const columns = columnsOf(rows);
  const head = element('tr');
  for (const name of columns) {
    const th = element('th', { scope: 'col', textContent: textOf(t.columns, name) });
    th.dataset.column = name;
    head.append(th);
  }
  table.tHead.replaceChildren(head);
  const body = rows.map((row) => {
    const tr = element('tr');
    for (const name of columns) {
      const td = element('td', { textContent: cellText(row[name]) });
      if (name === 'reason') td.className = 'reason';
      tr.append(td);
    }
    return tr;
  });
  table.tBodies[0].replaceChildren(...body);
}
