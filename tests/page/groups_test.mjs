// The trunk groups' tab: a table pasted or a CSV file chosen, sent whole as the body of POST
// /api/groups, its rows shown with the groups' names, its refused lines named one by one, its
// CSV downloaded and its table printed under a surname (browser.mjs runs them).
//
// node groups_test.mjs PROGRAM
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { assertShowsRows, base, page, problems, shownTable, tableOf } from './browser.mjs';

const kGroups = [
  'group,site,loss,load',
  'North,"Depot 1, east",1%,25',
  'South,Depot 2,0.5%,40',
  '"West ""old""",Depot 3,2%,7.5',
].join('\n');

// The server's answer to the same table, as the page's own request asks it.
async function serverGroups(body, query = '') {
  return fetch(new URL(`/api/groups?${query}`, base), {
    method: 'POST', body, headers: { Host: new URL(base).host, 'Content-Type': 'text/csv' },
  });
}

// The table is set as a paste sets it, at once, however long it is.
async function sendGroups(table, lang = 'en') {
  await page.goto(`${base}?lang=${lang}`);
  await page.click('[data-calc="groups"]');
  await page.$eval('#groups-table', (field, text) => { field.value = text; }, table);
  await page.click('#form-groups button[type="submit"]');
}

test('a pasted table is computed and shown with the groups\' names, in the order of the table', async () => {
  await sendGroups(kGroups);
  await page.waitForSelector('#table tbody tr');
  const table = await shownTable();
  const { rows } = await (await serverGroups(kGroups)).json();
  // The names and the sites, quoted as spreadsheets write them, come through as they are.
  assert.deepEqual(table.rows.map((cells) => cells.slice(0, 2)),
    [['North', 'Depot 1, east'], ['South', 'Depot 2'], ['West "old"', 'Depot 3']]);
  assert.deepEqual(await assertShowsRows(tableOf(rows), 'groups'), []);
  assert.deepEqual(table.headers.slice(0, 3), ['group', 'site', 'Loss']);
  assert.equal(await page.textContent('#status'), '3 rows');
  assert.equal(await page.isVisible('#chart'), false);
  // The address says which tab is open; the table stays in the page.
  const address = new URL(page.url()).searchParams;
  assert.deepEqual([...address.keys()], ['calc', 'lang']);
  assert.equal(address.get('calc'), 'groups');

  // The model chosen goes with the table, as it does with the calculations.
  await page.check('#model-choice-retries');
  await page.fill('#model-recall', '50%');
  await page.click('#form-groups button[type="submit"]');
  await page.waitForSelector('#table th[data-column="offered"]');
  const retried = await (await serverGroups(kGroups, 'recall=50%25')).json();
  assert.deepEqual(await assertShowsRows(tableOf(retried.rows), 'groups with retries'), ['recall']);
});

test('the loads of the table are read in the unit chosen, and the carried traffic shown when asked', async () => {
  const table = 'group,loss,load\nNorth,3%,5700\nSouth,1%,360';
  await page.goto(`${base}?lang=en`);
  await page.click('[data-calc="groups"]');
  await page.check('#traffic-choice-ccs');
  await page.check('#traffic-carried');
  await page.fill('#groups-table', table);
  await page.click('#form-groups button[type="submit"]');
  await page.waitForSelector('#table th[data-column="occupancy"]');
  const shown = await shownTable();
  const { rows } = await (await serverGroups(table, 'unit=ccs&carried=1')).json();
  await assertShowsRows(tableOf(rows), 'groups in CCS');
  // 5700 CCS are the published 158.333 E, which need 168 lines at 3%.
  assert.deepEqual(shown.rows[0].slice(0, 5), ['North', '0.03', '5700', '158.333', '168']);
  assert.equal(shown.headers[shown.columns.indexOf('carried')], 'Carried, CCS');
  const address = new URL(page.url()).searchParams;
  assert.equal(address.get('unit'), 'ccs');
  assert.equal(address.get('carried'), '1');
});

test('refused lines are listed by their line and column, and nothing is computed', async () => {
  await sendGroups('group,loss,load\nNorth,1%,25\nSouth,x,40\nEast,1%,10\nWest,1%,-3');
  await page.waitForSelector('#groups-refused li');
  const listed = await page.$$eval('#groups-refused li', (items) => items.map((item) => item.textContent));
  assert.equal(listed.length, 2, listed.join('\n'));
  assert.match(listed[0], /^groups:3:2: /);
  assert.match(listed[1], /^groups:5:3: /);
  assert.ok((await page.textContent('#groups-refused p')).startsWith('Nothing was computed'));
  assert.equal(await page.getAttribute('#groups-table', 'aria-invalid'), 'true');
  assert.equal(await page.isVisible('#results'), false);

  // Beyond the lines named one by one, how many more there are; in Russian too.
  const many = ['group,loss,load', ...Array.from({ length: 25 }, (_, i) => `G${i},1%,bad`)].join('\n');
  await sendGroups(many, 'ru');
  await page.waitForSelector('#groups-refused li.more');
  const items = await page.$$eval('#groups-refused li', (list) => list.map((item) => item.textContent));
  assert.equal(items.length, 21);
  assert.match(items[19], /^groups:21:3: /);
  assert.equal(items[20], 'и еще не принятых строк: 5');

  // An empty table is asked for before anything is sent; a good one then clears the list.
  await sendGroups('  \n');
  await page.waitForFunction(() => document.querySelector('#groups-table-refusal').textContent !== '');
  assert.equal(await page.textContent('#groups-table-refusal'), 'Fill in this field.');
  await page.fill('#groups-table', kGroups);
  await page.click('#form-groups button[type="submit"]');
  await page.waitForSelector('#table tbody tr');
  assert.equal(await page.isVisible('#groups-refused'), false);
  assert.equal(await page.textContent('#groups-table-refusal'), '');
});

test('more groups than one request may send are refused with the limit named', async () => {
  const rows = Array.from({ length: 10001 }, (_, i) => `${i},1`);
  await sendGroups(['loss,load', ...rows.map((r) => `1%,${r.split(',')[1]}`)].join('\n'));
  await page.waitForFunction(() => document.querySelector('#status').textContent !== '');
  assert.ok((await page.textContent('#status')).includes('at most 10,000 groups'));
  assert.equal((await shownTable()).rows.length, 0);
});

test('a chosen CSV file fills the table: semicolons, a byte order mark and CRLF', async () => {
  await page.goto(`${base}?lang=en`);
  await page.click('[data-calc="groups"]');
  const file = '\ufeffname;lines;load\r\nTrunk A;10;5\r\nTrunk B;20;12\r\n';
  await page.setInputFiles('#groups-file', { name: 'groups.csv', mimeType: 'text/csv', buffer: Buffer.from(file) });
  await page.waitForFunction(() => document.querySelector('#groups-table').value !== '');
  await page.click('#form-groups button[type="submit"]');
  await page.waitForSelector('#table tbody tr');
  const table = await shownTable();
  const { rows } = await (await serverGroups(file)).json();
  assert.deepEqual(table.rows.map((cells) => cells[0]), ['Trunk A', 'Trunk B']);
  assert.deepEqual(table.rows.map((cells) => cells[table.columns.indexOf('blocking')]),
    rows.map((row) => row.blocking));
});

test('the groups\' CSV downloads as the server writes it, and prints under a surname', async () => {
  await sendGroups(kGroups);
  await page.waitForSelector('#table tbody tr');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.equal(download.suggestedFilename(), 'erlang-lines-groups.csv');
  const text = readFileSync(await download.path(), 'utf8');
  assert.equal(text, await (await serverGroups(kGroups, 'format=csv')).text());
  assert.ok(text.startsWith('group,site,loss,load,'), text);
  assert.ok(text.includes('"Depot 1, east"'), text);

  await page.fill('#surname', 'Петрова');
  await page.emulateMedia({ media: 'print' });
  for (const hidden of ['#forms', '#calculations', '#traffic', '#models', '.tools']) {
    assert.equal(await page.isVisible(hidden), false, hidden);
  }
  assert.equal(await page.isVisible('#table'), true);
  assert.equal(await page.textContent('#surname-heading'), 'Петрова');
  await page.emulateMedia({ media: 'screen' });
  assert.deepEqual(problems, []);
});
