// The capacity table: numbers of lines or loads down the side, the losses across, and in each
// cell the server's answer for that row and column, as engineers file such tables. The side is
// a choice of the form, one field shown at a time; the table's heads, with the model and its
// values above them, stay in view as it scrolls and repeat on every printed page.
import { $, element, textOf } from './dom.js';
import { sideOf } from './address.js';
import { buildChoice } from './fields.js';
import { CALCULATIONS, TABLE } from './models.js';

const sides = { legend: null, choices: {}, fields: null };
const kNoAnswer = '—';

// The heads stay in view under the title, however many lines the title takes at this width.
const titleHeight = new ResizeObserver(([entry]) => {
  $('table').style.setProperty('--title-height', `${entry.target.offsetHeight}px`);
});

// The choice of the side before the fields of the form.
export function buildSides(form, fields) {
  const set = element('fieldset', { className: 'sides' });
  sides.legend = element('legend');
  set.append(sides.legend);
  for (const side of CALCULATIONS[TABLE].sides) {
    const parts = buildChoice(`table-side-${side}`, 'side', side);
    parts.radio.addEventListener('change', () => showSide(side));
    set.append(parts.choice);
    sides.choices[side] = parts;
  }
  fields[CALCULATIONS[TABLE].sides[0]].input.closest('.field').before(set);
  sides.fields = fields;
}

// The side that an address asks: its loads when it holds only those, else its lines.
export function showSides(params) {
  showSide(sideOf(params));
}

function showSide(shown) {
  for (const [side, parts] of Object.entries(sides.choices)) {
    parts.radio.checked = side === shown;
    sides.fields[side].input.closest('.field').hidden = side !== shown;
  }
}

export function labelSides(t) {
  sides.legend.textContent = t.tableSide;
  for (const [side, parts] of Object.entries(sides.choices)) parts.label.textContent = t.tableSides[side];
}

// The heads: the title over every column, then the side's head and each loss as given.
function headOf(table, t, title) {
  const titleRow = element('tr', { className: 'title' });
  titleRow.append(element('th', { colSpan: table.columns.length, textContent: title }));
  const heads = element('tr');
  table.columns.forEach((name, index) => {
    const text = index === 0 ? textOf(t.columns, name) : name === 'reasons' ? t.columns.reasons : name;
    const th = element('th', { scope: 'col', textContent: text });
    th.dataset.column = name;
    heads.append(th);
  });
  return [titleRow, heads];
}

function rowOf(row, table, t) {
  const tr = element('tr');
  const side = row[table.side];
  table.columns.forEach((name, index) => {
    const value = row[name];
    if (index === 0) {
      tr.append(element('th', { scope: 'row', textContent: String(side) }));
      return;
    }
    const cell = element('td', { textContent: value === null ? (name === 'reasons' ? '' : kNoAnswer) : String(value) });
    if (name === 'reasons') cell.className = 'reason';
    else cell.title = t.tableCell(textOf(t.columns, table.side), side, name);
    if (value === null && name !== 'reasons') cell.classList.add('none');
    tr.append(cell);
  });
  return tr;
}

// The row and the column of the cell pointed at are marked, their heads with them.
function crossAt(event) {
  for (const marked of document.querySelectorAll('#table .crossed')) marked.classList.remove('crossed');
  const cell = event.target.closest('td');
  if (!cell || cell.classList.contains('reason')) return;
  const heads = $('table').tHead.rows[1].cells;
  heads[cell.cellIndex].classList.add('crossed');
  cell.parentElement.cells[0].classList.add('crossed');
}

// The server's table ({ side, losses, rows }) under title; the reasons column only when a cell
// has none, and then a note under the table that says what the mark means.
export function renderCapacity(answer, title, t) {
  const table = $('table');
  const hasReasons = answer.rows.some((row) => row.reasons !== null);
  const view = { side: answer.side, columns: [answer.side, ...answer.losses, ...(hasReasons ? ['reasons'] : [])] };
  table.tHead.replaceChildren(...headOf(view, t, title));
  titleHeight.disconnect();
  titleHeight.observe(table.tHead.rows[0].cells[0]);
  table.tBodies[0].replaceChildren(...answer.rows.map((row) => rowOf(row, view, t)));
  table.onmouseover = crossAt;
  table.onmouseleave = crossAt;
  table.classList.add('capacity');
  $('capacity-note').textContent = hasReasons ? t.tableMark(kNoAnswer) : '';
  $('given').hidden = true;
}

// The rows of the other calculations take the table back.
export function leaveCapacity() {
  const table = $('table');
  titleHeight.disconnect();
  table.classList.remove('capacity');
  table.onmouseover = null;
  table.onmouseleave = null;
  $('capacity-note').textContent = '';
}

// The title over the table: what its cells are, in the unit of the loads, then the model with
// its values and the switches that are on.
export function capacityTitle({ answer, query, model, conversion }, t) {
  const converted = { holding: 'holding', busy_hour_share: 'busy_hour_share' }[conversion];
  const unit = t.tableUnits[conversion](converted ? query.get(converted) : '');
  const values = model.fields.filter((name) => query.has(name)).map((name) => t.series[name](query.get(name)));
  const switches = model.switches.filter((name) => query.has(name)).map((name) => textOf(t.curveSwitches, name));
  return [t.tableTitles[answer.side](unit), textOf(t.modelNames, model.name), ...values, ...switches].join(', ');
}
