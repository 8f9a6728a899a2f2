// How the loads are given on the page: in Erlangs or one conversion of what is measured (calls
// with their holding time, minutes a day with the busy-hour share, CCS), the switch of the
// carried traffic and occupancy, and the offered load behind a carried traffic as a tab of its
// own (browser.mjs runs them).
//
// node traffic_test.mjs PROGRAM
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { assertMessages, assertShowsServer, base, openAddress, page, problems, shownTable } from './browser.mjs';

const cellOf = (table, column, row = 0) => table.rows[row][table.columns.indexOf(column)];
const headOf = (table, column) => table.headers[table.columns.indexOf(column)];

test('a conversion typed into the form asks the server for it and heads the load in its unit', async () => {
  for (const { choice, field, value, load, api, lines, erlangs, label, head } of [
    { choice: 'holding', field: '#traffic-holding', value: '180', load: '1200', lines: '75', erlangs: '60.0000',
      api: '/api/lines?loss=1%25&load=1200&holding=180', label: 'Calls in the busy hour', head: 'Calls in the busy hour' },
    // 50,000 minutes a day with 19% in the busy hour are 158.333 E, which need 168 lines at 3%.
    { choice: 'busy_hour_share', field: '#traffic-busy_hour_share', value: '19%', load: '50000', lines: '168',
      erlangs: '158.333', api: '/api/lines?loss=1%25&load=50000&busy_hour_share=19%25',
      label: 'Minutes of traffic a day', head: 'Minutes a day' },
    { choice: 'ccs', field: null, value: null, load: '5700', lines: '168', erlangs: '158.333',
      api: '/api/lines?loss=1%25&load=5700&unit=ccs', label: 'Load, CCS', head: 'Load, CCS' },
  ]) {
    await page.goto(`${base}?lang=en`);
    await page.check(`#traffic-choice-${choice}`);
    // Only the chosen conversion's own value is offered.
    for (const other of ['#traffic-holding', '#traffic-busy_hour_share']) {
      assert.equal(await page.isVisible(other), other === field, `${choice}: ${other}`);
    }
    if (field) await page.fill(field, value);
    assert.equal(await page.textContent('label[for="lines-load"]'), label);
    await page.fill('#lines-loss', choice === 'holding' ? '1%' : '3%');
    await page.fill('#lines-load', load);
    await page.press('#lines-load', 'Enter');
    await page.waitForSelector('#table tbody tr');
    const table = await shownTable();
    assert.equal(cellOf(table, 'load'), load, choice);
    assert.equal(cellOf(table, 'erlangs'), erlangs, choice);
    assert.equal(cellOf(table, 'lines'), lines, choice);
    assert.equal(headOf(table, 'load'), head, choice);
    await assertShowsServer(choice === 'holding' ? api : api.replace('loss=1%25', 'loss=3%25'));
    const address = new URL(page.url()).searchParams;
    assert.deepEqual(['holding', 'busy_hour_share', 'unit'].filter((name) => address.has(name)),
      [choice === 'ccs' ? 'unit' : choice], choice);
  }
});

test('an address with a conversion opens with it chosen, and another choice replaces it', async () => {
  await openAddress('/?calc=load&lines=15&loss=1%25&holding=180&lang=en');
  assert.equal(await page.isChecked('#traffic-choice-holding'), true);
  assert.equal(await page.inputValue('#traffic-holding'), '180');
  // 15 lines at 1% with 180 s calls take 162 calls, 8.1 E.
  let table = await shownTable();
  assert.equal(cellOf(table, 'load'), '162');
  assert.equal(cellOf(table, 'erlangs'), '8.10000');
  await page.check('#traffic-choice-erlangs');
  assert.equal(await page.isVisible('#traffic-holding'), false);
  await page.click('#form-load button[type="submit"]');
  await page.waitForFunction(() => !document.querySelector('#table th[data-column="erlangs"]'));
  const address = new URL(page.url()).searchParams;
  assert.equal(address.has('holding'), false);
  table = await shownTable();
  assert.equal(cellOf(table, 'load'), '8.1080');
  assert.equal(headOf(table, 'load'), 'Load, E');
});

test('the carried traffic switch adds the carried and occupancy columns, in the unit of the loads', async () => {
  await page.goto(`${base}?lang=ru`);
  await page.check('#traffic-choice-ccs');
  await page.check('#traffic-carried');
  await page.fill('#lines-loss', '3%');
  await page.fill('#lines-load', '5700');
  await page.press('#lines-load', 'Enter');
  await page.waitForSelector('#table th[data-column="carried"]');
  const table = await shownTable();
  assert.deepEqual(table.columns, ['loss', 'load', 'erlangs', 'lines', 'blocking', 'carried', 'occupancy']);
  assert.equal(headOf(table, 'carried'), 'ОБСЛУЖЕННАЯ, CCS');
  assert.equal(headOf(table, 'load'), 'НАГРУЗКА, CCS');
  await assertShowsServer('/api/lines?loss=3%25&load=5700&unit=ccs&carried=1');
  const address = new URL(page.url()).searchParams;
  assert.equal(address.get('carried'), '1');
  assert.equal(address.get('unit'), 'ccs');
  await page.reload();
  await page.waitForSelector('#table th[data-column="occupancy"]');
  assert.equal(await page.isChecked('#traffic-carried'), true);
});

test('a refused conversion shows its message beside its field, or in the status line', async () => {
  await assertMessages([
    ['calc=lines&loss=1%25&load=10&holding=0&lang=en', '#traffic-holding-refusal', 'This holding time is not taken'],
    ['calc=lines&loss=1%25&load=10&busy_hour_share=120%25&lang=ru', '#traffic-busy_hour_share-refusal', 'Такая доля не принимается'],
    // Two conversions at once: the address was made by hand, and the server says why.
    ['calc=lines&loss=1%25&load=10&holding=180&unit=ccs&lang=en', '#traffic-holding-refusal', 'two conversions'],
    ['calc=lines&loss=1%25&load=10&unit=e&lang=en', '#status', "unit 'e' is not erlangs or ccs"],
  ]);
});

test('the offered load: a tab of its own, without models or the conversions of calls and minutes', async () => {
  await page.goto(`${base}?lang=en&model=retries&recall=50%25&holding=180`);
  await page.click('[data-calc="offered"]');
  assert.equal(await page.isVisible('#model'), false);
  for (const [choice, offered] of [['erlangs', true], ['holding', false], ['busy_hour_share', false], ['ccs', true]]) {
    assert.equal(await page.isVisible(`#traffic-choice-${choice}`), offered, choice);
  }
  assert.equal(await page.isVisible('#traffic-carried'), false);
  await page.fill('#offered-lines', '10 20');
  await page.fill('#offered-carried', '5:8:1');
  await page.press('#offered-carried', 'Enter');
  await page.waitForSelector('#table tbody tr');
  const table = await shownTable();
  assert.deepEqual(table.columns.slice(0, 4), ['lines', 'carried', 'load', 'blocking']);
  assert.equal(table.rows.length, 8);
  await assertShowsServer('/api/offered?lines=10&lines=20&carried=5:8:1');
  const address = new URL(page.url()).searchParams;
  assert.equal(address.get('calc'), 'offered');
  assert.deepEqual(['model', 'recall', 'holding'].filter((name) => address.has(name)), []);
  // One curve per number of lines, the offered load against the carried traffic.
  const labels = await page.evaluate(() => Chart.getChart('chart').data.datasets.map((d) => d.label));
  assert.deepEqual(labels, ['10 lines', '20 lines']);

  // In CCS the carried traffic is read, and the load written, in CCS.
  await openAddress('/?calc=offered&lines=10&carried=180&unit=ccs&lang=en');
  assert.equal(await page.isChecked('#traffic-choice-ccs'), true);
  assert.equal(await page.textContent('label[for="offered-carried"]'), 'Carried traffic, CCS');
  await assertShowsServer('/api/offered?lines=10&carried=180&unit=ccs');
  assert.equal(headOf(await shownTable(), 'load'), 'Load, CCS');

  // A group cannot carry more than its lines.
  await page.goto(`${base}?calc=offered&lines=10&carried=12&lang=en`);
  await page.waitForFunction(() => document.querySelector('#offered-carried-refusal').textContent !== '');
  assert.ok((await page.textContent('#offered-carried-refusal')).includes('This carried traffic is not taken'));
  assert.deepEqual(problems, []);
});
