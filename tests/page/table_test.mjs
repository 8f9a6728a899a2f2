// The capacity table's tab: lines or loads down the side, the losses across, the server's
// answer in every cell; heads kept in view and marked from the cell pointed at, the mark of a
// cell without an answer, the CSV, and the print view as a book page whose heads repeat on every
// printed page (browser.mjs runs them).
//
// node table_test.mjs PROGRAM
import { inflateSync } from 'node:zlib';
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { assertMessages, base, page, problems } from './browser.mjs';

const kGrades = ['0.001%', '0.005%', '0.01%', '0.05%', '0.1%', '0.2%', '0.5%', '1%', '2%', '3%', '5%', '10%', '20%', '40%'];

async function serverAnswer(api) {
  return (await fetch(new URL(api, base), { headers: { Host: new URL(base).host } })).json();
}

// The capacity table as the page shows it: the title, the heads, and each row as its side's
// value then its cells.
const shownCapacity = () => page.evaluate(() => {
  const table = document.querySelector('#table');
  const [title, heads] = table.tHead.rows;
  return {
    title: title.textContent,
    columns: [...heads.cells].map((th) => th.dataset.column),
    headers: [...heads.cells].map((th) => th.textContent),
    rows: [...table.tBodies[0].rows].map((tr) => [...tr.cells].map((cell) => cell.textContent)),
  };
});

// The server's rows as the page shows them: the mark where a cell has no answer.
const cellsOf = (answer, columns) => answer.rows.map((row) => columns.map((name) => {
  const value = row[name];
  if (value === null) return name === 'reasons' ? '' : '—';
  return String(value);
}));

async function openTable(query) {
  await page.goto(new URL(query, base).href);
  await page.waitForSelector('#table.capacity tbody tr');
}

test('a shared address opens its table: every cell the server\'s, the model in the title', async () => {
  await openTable('/?calc=table&lines=1:20:1&loss=1%25%200.1%25&model=retries&recall=50%25&lang=en');
  const shown = await shownCapacity();
  const answer = await serverAnswer('/api/table?lines=1:20:1&loss=1%25&loss=0.1%25&recall=50%25');
  assert.deepEqual(shown.columns, ['lines', '1%', '0.1%']);
  assert.deepEqual(shown.headers, ['Lines', '1%', '0.1%']);
  assert.deepEqual(shown.rows, cellsOf(answer, shown.columns));
  assert.equal(shown.title, 'Load in Erlangs that each number of lines takes at each loss, Extended Erlang B, retrying 50%');
  assert.equal(await page.isVisible('#chart'), false);
  assert.equal(await page.isChecked('#table-side-lines'), true);
  // The download is the server's CSV of the same table.
  const csv = new URL(await page.getAttribute('#download', 'href'), base);
  assert.equal(csv.pathname, '/api/table');
  assert.equal(csv.searchParams.get('format'), 'csv');
  assert.deepEqual(csv.searchParams.getAll('loss'), ['1%', '0.1%']);

  // The cell pointed at marks its column's head and its row's, and says both.
  const cell = page.locator('#table tbody tr:nth-child(3) td:nth-child(3)');
  await cell.hover();
  const crossed = await page.$$eval('#table .crossed', (marked) => marked.map((node) => node.textContent));
  assert.deepEqual(crossed, ['0.1%', '3']);
  assert.equal(await cell.getAttribute('title'), 'Lines 3, loss 0.1%');
});

test('loads down the side, typed, with the published grades across when no loss is given', async () => {
  await page.goto(`${base}?lang=ru`);
  await page.click('[data-calc="table"]');
  await page.check('#table-side-load');
  assert.equal(await page.isVisible('#table-lines'), false);
  await page.$eval('#table-lines', (field) => { field.value = '5'; });  // not shown, so not asked
  await page.fill('#table-load', '10 2E6');
  await page.press('#table-load', 'Enter');
  await page.waitForSelector('#table.capacity tbody tr');
  const address = new URL(page.url()).searchParams;
  assert.deepEqual(address.getAll('load'), ['10', '2E6']);
  assert.equal(address.has('lines'), false);
  const shown = await shownCapacity();
  const answer = await serverAnswer('/api/table?load=10&load=2E6');
  assert.deepEqual(answer.losses, kGrades);
  // A cell without an answer shows the mark, explained under the table, and its reason.
  assert.deepEqual(shown.columns, ['load', ...kGrades, 'reasons']);
  assert.deepEqual(shown.rows, cellsOf(answer, shown.columns));
  assert.equal(shown.rows[1][1], '—');
  assert.ok(shown.rows[1].at(-1).includes('1,000,000'), shown.rows[1].at(-1));
  assert.equal(shown.headers[0], 'НАГРУЗКА');
  assert.ok((await page.textContent('#capacity-note')).startsWith('— нет ответа'));
  assert.ok(shown.title.startsWith('Число линий, нужное нагрузке (Эрл)'), shown.title);
});

test('the times in the title say their unit, a plain number in seconds', async () => {
  const queue = 'model=queue&loss=80%25&service_time=180&within=20';
  for (const [query, words] of [['holding=180&loss=1%25', ['busy-hour calls of 180 s']],
    ['holding=3m&loss=1%25&lang=en', ['busy-hour calls of 3m']], ['holding=180&loss=1%25&lang=ru', ['вызовов в ЧНН по 180 с']],
    [queue, ['within 20 s', 'holding 180 s']], [`${queue}&lang=ru`, ['в течение 20 с', 'занятие 180 с']]]) {
    await openTable(`/?calc=table&lines=15&${query.includes('lang=') ? query : `${query}&lang=en`}`);
    const { title } = await shownCapacity();
    for (const word of words) assert.ok(title.includes(word), title);
  }
});

test('the heads stay in view under the title as the table scrolls, at a phone\'s width too', async () => {
  // A narrow table's title takes several lines.
  for (const [width, losses] of [[1200, ''], [390, '&loss=1%25']]) {
    await page.setViewportSize({ width, height: 844 });
    await openTable(`/?calc=table&lines=1:200:1${losses}&model=retries&recall=50%25&lang=en`);
    await assertHeadsInView(width);
  }
  await page.setViewportSize({ width: 1200, height: 900 });
});

async function assertHeadsInView(width) {
  const heads = await page.evaluate(() => {
    const wrap = document.querySelector('.table-wrap');
    wrap.scrollTop = wrap.scrollHeight;
    const top = wrap.getBoundingClientRect().top;
    const [title, row] = document.querySelector('#table').tHead.rows;
    const titleBox = title.cells[0].getBoundingClientRect();
    return { wrap: top, title: titleBox.top, titleBottom: titleBox.bottom,
      heads: row.cells[0].getBoundingClientRect().top, scrolled: wrap.scrollTop };
  });
  const where = `${width} px: ${JSON.stringify(heads)}`;
  assert.ok(heads.scrolled > 0, where);
  assert.ok(Math.abs(heads.title - heads.wrap) < 2, where);
  // The heads just under the title, not under it nor below a gap.
  assert.ok(Math.abs(heads.heads - heads.titleBottom) < 2, where);
}

// The text runs of each page of a PDF in order, each as its glyphs: enough to see which runs
// every page repeats, without the fonts' maps.
function pageRuns(pdf) {
  const text = pdf.toString('latin1');
  const pages = [];
  for (const found of text.matchAll(/stream\r?\n/g)) {
    const start = found.index + found[0].length;
    let content;
    try {
      content = inflateSync(pdf.subarray(start, text.indexOf('endstream', start))).toString('latin1');
    } catch {
      continue;
    }
    const runs = [...content.matchAll(/BT([\s\S]*?)ET/g)].map((run) => [...run[1].matchAll(/<([0-9A-Fa-f]+)>\s*Tj/g)]
      .map((glyph) => glyph[1]).join(' '));
    if (runs.length > 0) pages.push(runs);
  }
  return pages;
}

test('the print view: a book page of A4 whose title and heads repeat on every page', async () => {
  await openTable('/?calc=table&lines=1:100:1&lang=en');
  await page.emulateMedia({ media: 'print' });
  for (const hidden of ['#forms', '#calculations', '#traffic', '#models', '.tools', '#chart']) {
    assert.equal(await page.isVisible(hidden), false, hidden);
  }
  const pages = pageRuns(await page.pdf({ format: 'A4' }));
  assert.ok(pages.length >= 2, `${pages.length} pages`);
  // The title, the side's head and the fourteen grades head every page.
  const heads = pages[0].slice(0, 2 + kGrades.length);
  for (const [index, runs] of pages.entries()) {
    assert.deepEqual(runs.slice(0, heads.length), heads, `page ${index + 1}`);
  }
  assert.notDeepEqual(pages[0].slice(heads.length, heads.length + 4), pages[1].slice(heads.length, heads.length + 4));

  // Ten columns of losses fit the width of A4 portrait within its margins (186 mm).
  await openTable('/?calc=table&lines=990:1000:1&loss=0.001%25:0.01%25:0.001%25&lang=en');
  await page.emulateMedia({ media: 'print' });
  await page.setViewportSize({ width: Math.floor((186 / 25.4) * 96), height: 1000 });
  const fit = await page.evaluate(() => ({
    table: document.querySelector('#table').scrollWidth, page: document.documentElement.clientWidth,
    columns: document.querySelector('#table').tHead.rows[1].cells.length,
  }));
  assert.equal(fit.columns, 11);
  assert.ok(fit.table <= fit.page, JSON.stringify(fit));
  await page.setViewportSize({ width: 1200, height: 900 });
  await page.emulateMedia({ media: 'screen' });
});

test('a refused value of the table shows beside its field, too large a table in the status line', async () => {
  await assertMessages([
    ['calc=table&lines=0&lang=en', '#table-lines-refusal', 'This number of lines is not taken'],
    ['calc=table&lines=1:3:1&loss=x&lang=en', '#table-loss-refusal', 'This loss is not taken'],
    ['calc=table&lang=en', '#table-lines-refusal', 'Fill in this field.'],
    ['calc=table&lines=1:1000:1&lang=en', '#status', 'at most 10,000 cells'],
  ]);
  // The rows of another calculation take the table back from the capacity table.
  await page.goto(`${base}?calc=lines&loss=1%25&load=10&lang=en`);
  await page.waitForSelector('#table tbody tr');
  assert.equal(await page.$('#table.capacity'), null);
  assert.equal(await page.textContent('#capacity-note'), '');
  assert.deepEqual(problems, []);
});
