// The calculator's page in a real headless chromium (Debian's), driven by playwright-core against
// the built program serving on a free loopback port. Skips with exit code 77 when chromium or
// playwright-core is missing, except in CI, where that is a failure.
//
// node page_test.mjs PROGRAM SCREENSHOT.png
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';

const [program, screenshot] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));

function unavailable(why) {
  if (process.env.CI === 'true') {
    console.error(`page test cannot run in CI: ${why}`);
    process.exit(1);
  }
  console.log(`page test skipped: ${why}`);
  process.exit(77);
}

let chromiumPath = '';
try {
  chromiumPath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
} catch {
  unavailable('chromium not found on PATH (apt-get install chromium)');
}
if (!existsSync(join(here, 'node_modules', 'playwright-core'))) {
  unavailable(`playwright-core not installed (npm ci --prefix ${here})`);
}
const { chromium } = await import('playwright-core');
const { test, before, after } = await import('node:test');

let server;
let base;
let context;
let page;
const problems = [];  // console errors, page errors and requests that leave the server
const profile = mkdtempSync(join(tmpdir(), 'erlang-lines-chromium-'));

before(async () => {
  server = spawn(program, ['serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no address line within 10 s')), 10000);
    createInterface({ input: server.stdout }).once('line', (text) => {
      clearTimeout(timer);
      resolve(text);
    });
  });
  assert.match(line, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  base = line;
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ];
  // chromium refuses its sandbox to root; only then is it left out.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args,
    acceptDownloads: true,
    locale: 'en-US',
    viewport: { width: 1200, height: 900 },
    timeout: 30000,
  });
  context.setDefaultTimeout(10000);
  page = context.pages()[0] ?? (await context.newPage());
  // A refused value is a 400 that the browser reports as a failed load; it is expected.
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.text().includes('status of 400')) {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    if (!request.url().startsWith(base) && !request.url().startsWith('blob:')) {
      problems.push(`request elsewhere: ${request.url()}`);
    }
  });
});

after(async () => {
  await context?.close();
  server?.kill('SIGTERM');
  rmSync(profile, { recursive: true, force: true });
});

// The table as the page shows it: header texts, and the text of every cell.
async function shownTable() {
  return page.evaluate(() => ({
    columns: [...document.querySelectorAll('#table thead th')].map((th) => th.dataset.column),
    headers: [...document.querySelectorAll('#table thead th')].map((th) => th.textContent),
    rows: [...document.querySelectorAll('#table tbody tr')].map((tr) =>
      [...tr.cells].map((td) => td.textContent)),
  }));
}

// The columns said once above the table, each as [column, value].
async function shownGiven() {
  return page.$$eval('#given > div', (items) => items.map((item) =>
    [item.dataset.column, item.querySelector('dd').textContent]));
}

// The server's own rows for the same query: its columns, and every row's cells as text.
async function serverTable(api) {
  const response = await fetch(new URL(api, base), { headers: { Host: new URL(base).host } });
  const { rows } = await response.json();
  return {
    columns: rows.length ? Object.keys(rows[0]) : [],
    rows: rows.map((row) => Object.values(row).map((v) => (v === null ? '' : String(v)))),
  };
}

// The page shows the server's rows for the same query: the table holds the server's columns in
// its order but those empty in every row, which it leaves out, and those of one value in every
// row, which it says once above the table. Returns the columns said once.
async function assertShowsServer(api) {
  const server = await serverTable(api);
  const table = await shownTable();
  const given = await shownGiven();
  const cellsOf = (name) => server.rows.map((cells) => cells[server.columns.indexOf(name)]);
  assert.deepEqual(table.columns, server.columns.filter((name) => table.columns.includes(name)), api);
  assert.deepEqual(table.rows, server.rows.map((cells) =>
    table.columns.map((name) => cells[server.columns.indexOf(name)])), api);
  for (const [name, value] of given) {
    assert.ok(value !== '' && cellsOf(name).every((cell) => cell === value), `${api}: ${name}`);
  }
  const said = new Set([...table.columns, ...given.map(([name]) => name)]);
  for (const name of server.columns.filter((n) => !said.has(n))) {
    assert.ok(cellsOf(name).every((cell) => cell === ''), `${api}: ${name} left out`);
  }
  return given.map(([name]) => name);
}

async function openAddress(query) {
  await page.goto(new URL(query, base).href);
  await page.waitForSelector('#table tbody tr');
}

test('loss 2% and load 10, typed, need 17 lines', async () => {
  await page.goto(`${base}?lang=en`);
  await page.fill('#lines-loss', '2%');
  await page.fill('#lines-load', '10');
  await page.press('#lines-load', 'Enter');
  await page.waitForSelector('#table tbody tr');
  const table = await shownTable();
  // Every row has its answer, so the reason is left out; a single row keeps its other columns.
  assert.deepEqual(table.columns, ['loss', 'load', 'lines', 'blocking']);
  assert.equal(table.rows.length, 1);
  assert.equal(table.rows[0][table.columns.indexOf('lines')], '17');
  assert.deepEqual(await assertShowsServer('/api/lines?loss=2%25&load=10'), []);
  const address = new URL(page.url());
  assert.equal(address.searchParams.get('calc'), 'lines');
  assert.equal(address.searchParams.get('loss'), '2%');
  assert.equal(address.searchParams.get('load'), '10');
});

test('a shared address opens with its table and chart', async () => {
  await openAddress('/?calc=lines&loss=1%25&load=1:100:1');
  const table = await shownTable();
  assert.equal(table.rows.length, 100);
  assert.deepEqual(table.columns, ['load', 'lines', 'blocking']);
  assert.deepEqual(await assertShowsServer('/api/lines?loss=1%25&load=1:100:1'), ['loss']);
  assert.deepEqual(await shownGiven(), [['loss', '0.01']]);
  assert.equal(await page.inputValue('#lines-loss'), '1%');
  assert.equal(await page.inputValue('#lines-load'), '1:100:1');
});

test('a shared address holds several values in one parameter, separated by spaces', async () => {
  for (const [query, field, typed] of [
    ['/?calc=lines&loss=0.1%25%200.01%205%25&load=10', '#lines-loss', '0.1% 0.01 5%'],
    ['/?calc=lines&loss=%200.1%25%20%200.01%20&loss=5%25&load=10', '#lines-loss', ' 0.1%  0.01  5%'],
  ]) {
    await openAddress(query);
    await assertShowsServer('/api/lines?loss=0.1%25&loss=0.01&loss=5%25&load=10');
    assert.equal((await shownTable()).rows.length, 3, query);
    assert.equal(await page.inputValue(field), typed, query);
    // The page asks for each value in a parameter of its own, as its download link shows.
    const asked = new URL(await page.getAttribute('#download', 'href'), base).searchParams;
    assert.deepEqual(asked.getAll('loss'), ['0.1%', '0.01', '5%'], query);
  }
});

test('the chart datasets hold the table rows', async () => {
  for (const [query, x, y, group, scale] of [
    ['/?calc=lines&loss=1%25&loss=5%25&load=1:40:1', 'load', 'lines', 'loss', 'linear'],
    ['/?calc=loss&lines=5&lines=10&load=1:20:1', 'load', 'blocking', 'lines', 'logarithmic'],
    ['/?calc=load&lines=1:30:1&loss=0.01&loss=0.05', 'lines', 'load', 'loss', 'linear'],
  ]) {
    await openAddress(query);
    const table = await shownTable();
    const chart = await page.evaluate(() => {
      const c = Chart.getChart('chart');
      return {
        scale: c.options.scales.y.type,
        datasets: c.data.datasets.map((d) => ({ label: d.label, stepped: d.stepped, data: d.data })),
      };
    });
    assert.equal(chart.scale, scale, query);
    const col = (name) => table.columns.indexOf(name);
    const answered = table.rows
      .map((cells, index) => ({ cells, index }))
      .filter(({ cells }) => cells[col(x)] !== '' && cells[col(y)] !== '');
    const points = chart.datasets.flatMap((d) => d.data.map((p) => ({ ...p, label: d.label })));
    assert.equal(points.length, answered.length, query);
    const groups = new Set(answered.map(({ cells }) => cells[col(group)]));
    assert.equal(chart.datasets.length, groups.size, query);
    for (const point of points) {
      const cells = table.rows[point.row];
      assert.equal(point.x, Number(cells[col(x)]), query);
      assert.equal(point.y, Number(cells[col(y)]), query);
      assert.ok(point.label.includes(cells[col(group)]), `${query}: ${point.label}`);
    }
    assert.deepEqual(new Set(points.map((p) => p.row)), new Set(answered.map((a) => a.index)));
  }
  // Pointing at a point shows its row.
  await openAddress('/?calc=lines&loss=1%25&load=10:14:1');
  await page.locator('#chart').scrollIntoViewIfNeeded();
  const where = await page.evaluate(() => {
    const c = Chart.getChart('chart');
    const element = c.getDatasetMeta(0).data[2];
    const box = c.canvas.getBoundingClientRect();
    return { x: box.left + element.x, y: box.top + element.y };
  });
  await page.mouse.move(where.x, where.y);
  const tooltip = await page.waitForFunction(() => {
    const t = Chart.getChart('chart').tooltip;
    return t.opacity > 0 && t.body.length > 0 && t.body[0].lines.join(' | ');
  });
  const text = await tooltip.jsonValue();
  const row = (await shownTable()).rows[2];
  for (const cell of row.filter((c) => c !== '')) assert.ok(text.includes(cell), `${text} lacks ${cell}`);
});

test('the language switch and the address choose the language', async () => {
  await openAddress('/?calc=lines&loss=1%25&load=10');
  assert.equal((await shownTable()).headers[0], 'Loss');
  await page.click('#language');
  await page.waitForFunction(() => document.documentElement.lang === 'ru');
  const headers = (await shownTable()).headers;
  assert.deepEqual(headers.slice(0, 3), ['ПОТЕРИ', 'НАГРУЗКА', 'ЧИСЛО ЛИНИЙ']);
  assert.notEqual(headers[3], headers[0], 'the two losses share a label');
  assert.equal(new URL(page.url()).searchParams.get('lang'), 'ru');
  await page.reload();
  await page.waitForSelector('#table tbody tr');
  assert.equal((await shownTable()).headers[0], 'ПОТЕРИ');
  assert.equal(await page.textContent('label[for="lines-loss"]'), 'ПОТЕРИ');
  await page.goto(`${base}?lang=en&calc=lines&loss=1%25&load=10`);
  await page.waitForSelector('#table tbody tr');
  assert.equal((await shownTable()).headers[0], 'Loss');
});

test('a refused value shows its message beside the field, as typed', async () => {
  for (const [lang, typed, message] of [
    ['en', '0,5', 'This load is not taken'],
    ['ru', '0,5', 'Такая нагрузка не принимается'],
    ['en', '<img/src=x/onerror=window.ran=1>', 'This load is not taken'],
    ['en', '"\\\'', 'This load is not taken'],
  ]) {
    await page.goto(`${base}?lang=${lang}`);
    await page.fill('#lines-loss', '0.01');
    await page.fill('#lines-load', typed);
    await page.click('#form-lines button[type="submit"]');
    await page.waitForFunction(() => document.querySelector('#lines-load-refusal').textContent !== '');
    const shown = await page.evaluate(() => ({
      text: document.querySelector('#lines-load-refusal').textContent,
      code: document.querySelector('#lines-load-refusal code').textContent,
      invalid: document.querySelector('#lines-load').getAttribute('aria-invalid'),
      images: document.querySelectorAll('img').length,
      ran: window.ran,
    }));
    assert.ok(shown.text.includes(message), shown.text);
    assert.equal(shown.code, typed);
    assert.equal(shown.invalid, 'true');
    assert.equal(shown.images, 0);
    assert.equal(shown.ran, undefined);
  }
});

test('the print view shows only the table under the surname', async () => {
  await openAddress('/?calc=lines&loss=1%25&load=1:5:1&lang=ru');
  await page.fill('#surname', 'Иванов');
  await page.emulateMedia({ media: 'print' });
  for (const hidden of ['#forms', '#calculations', '.tools', '#chart', 'header', 'footer']) {
    assert.equal(await page.isVisible(hidden), false, hidden);
  }
  assert.equal(await page.isVisible('#table'), true);
  // The loss that every row shares is printed once above the table.
  assert.equal(await page.isVisible('#given'), true);
  assert.equal(await page.textContent('#given dd'), '0.01');
  assert.equal(await page.textContent('#surname-heading'), 'Иванов');
  assert.equal(await page.isVisible('#surname-heading'), true);
  await page.emulateMedia({ media: 'screen' });
  assert.equal(await page.isVisible('#surname-heading'), false);
});

test('the CSV download holds the table rows', async () => {
  await openAddress('/?calc=lines&loss=0.1%25&loss=1%25&load=1:30:1&lang=en');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.equal(download.suggestedFilename(), 'erlang-lines-lines.csv');
  const text = readFileSync(await download.path(), 'utf8');
  const lines = text.split('\r\n');
  assert.equal(lines.pop(), '');
  // The CSV holds every column, the reason that the table leaves out too.
  const server = await serverTable('/api/lines?loss=0.1%25&loss=1%25&load=1:30:1');
  assert.equal(lines.shift(), server.columns.join(','));
  assert.ok(server.columns.includes('reason'));
  assert.deepEqual(lines.map((line) => line.split(',')), server.rows);
  assert.equal((await shownTable()).columns.includes('reason'), false);
  await assertShowsServer('/api/lines?loss=0.1%25&loss=1%25&load=1:30:1');
});

test('the page fits a phone and works from the keyboard', async () => {
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto(`${base}?lang=en`);
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  assert.ok(overflow <= 0, `wider than the phone by ${overflow} px`);
  // From the address bar on: Tab reaches the switch, the calculations and the fields.
  await page.focus('#lines-loss');
  await page.keyboard.type('1%');
  await page.keyboard.press('Tab');
  await page.keyboard.type('20');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#table tbody tr');
  const table = await shownTable();
  assert.equal(table.rows[0][table.columns.indexOf('lines')], '30');
  await page.setViewportSize({ width: 1200, height: 900 });
});

test('the model choice: its fields, columns and address', async () => {
  await page.goto(`${base}?lang=en`);
  assert.equal(await page.isChecked('#model-choice-plain'), true);
  assert.equal(await page.isVisible('#model-recall'), false);
  // The choice is the server's table of models, in its order, each with its fields.
  const response = await fetch(new URL('/api/models', base), { headers: { Host: new URL(base).host } });
  const { models } = await response.json();
  const choices = await page.$$eval('input[name="model"]', (radios) => radios.map((radio) => radio.value));
  assert.deepEqual(choices, models.map((model) => model.name));
  for (const model of models) {
    const fields = await page.$$eval(`.model-box[data-model="${model.name}"] input[type="text"]`,
      (inputs) => inputs.map((input) => input.name));
    assert.deepEqual(fields, model.fields, model.name);
  }
  // Each model of the table has its texts, in both languages.
  const lacking = await page.evaluate(async (table) => {
    const { TEXTS } = await import('/texts.js');
    const missing = [];
    for (const [lang, t] of Object.entries(TEXTS)) {
      const need = (path) => {
        if (path.reduce((group, key) => group?.[key], t) === undefined) missing.push(`${lang}.${path.join('.')}`);
      };
      for (const model of table) {
        need(['models', model.name]);
        need(['modelNames', model.name]);
        for (const name of model.fields) {
          for (const group of ['fields', 'hints', 'refused', 'series']) need([group, name]);
        }
        for (const name of model.switches) for (const group of ['switches', 'curveSwitches']) need([group, name]);
        for (const name of model.columns) need(['columns', name]);
        for (const name of model.curves) need(['series', name]);
        for (const rule of model.rules) need(['modelRules', model.name, rule.parameter]);
      }
    }
    return missing;
  }, models);
  assert.deepEqual(lacking, []);
  await page.check('#model-choice-retries');
  assert.equal(await page.isVisible('#model-recall'), true);
  await page.fill('#model-recall', '50%');
  await page.fill('#lines-loss', '3%');
  await page.fill('#lines-load', '5.5');
  await page.press('#lines-load', 'Enter');
  await page.waitForSelector('#table tbody tr');
  let table = await shownTable();
  assert.deepEqual(table.columns, ['loss', 'load', 'lines', 'blocking', 'recall', 'offered']);
  assert.equal(table.rows[0][table.columns.indexOf('lines')], '11');
  await assertShowsServer('/api/lines?loss=3%25&load=5.5&recall=50%25');
  let address = new URL(page.url()).searchParams;
  assert.equal(address.get('model'), 'retries');
  assert.equal(address.get('recall'), '50%');

  // Finite sources with their switches; the address keeps the choice, and opens it again.
  await page.click('[data-calc="loss"]');
  await page.check('#model-choice-sources');
  assert.equal(await page.isVisible('#model-recall'), false);
  await page.fill('#model-sources', '10');
  await page.check('#model-time_congestion');
  await page.fill('#loss-lines', '5');
  await page.fill('#loss-load', '2');
  await page.click('#form-loss button[type="submit"]');
  await page.waitForFunction(() => document.querySelector('#table thead th[data-column="sources"]'));
  table = await shownTable();
  // The loss of lines is no value of this calculation: its column is empty and left out.
  assert.deepEqual(table.columns, ['load', 'lines', 'blocking', 'sources']);
  assert.equal(table.rows[0][table.columns.indexOf('blocking')], '0.0262669');
  address = new URL(page.url()).searchParams;
  assert.equal(address.get('model'), 'sources');
  assert.equal(address.get('time_congestion'), '1');
  assert.equal(address.has('per_idle_source'), false);
  await openAddress('/?calc=loss&lines=5&load=2&model=sources&sources=10&lang=en');
  assert.equal(await page.isChecked('#model-choice-sources'), true);
  assert.equal(await page.isChecked('#model-time_congestion'), false);
  table = await shownTable();
  assert.equal(table.rows[0][table.columns.indexOf('blocking')], '0.0163500');
  await assertShowsServer('/api/loss?lines=5&load=2&sources=10');
  assert.equal(table.headers[table.columns.indexOf('sources')], 'Sources');

  // A range of shares draws one curve per loss and share.
  await openAddress('/?calc=lines&loss=1%25&load=1:20:1&model=retries&recall=0:0.5:0.5&lang=ru');
  const labels = await page.evaluate(() => Chart.getChart('chart').data.datasets.map((d) => d.label));
  assert.deepEqual(labels, ['потери 0.01, повторы 0', 'потери 0.01, повторы 0.5']);
  table = await shownTable();
  assert.equal(table.headers[table.columns.indexOf('recall')], 'ДОЛЯ ПОВТОРОВ');
  assert.deepEqual(await shownGiven(), [['loss', '0.01']]);
  assert.equal(await page.textContent('#given dt'), 'ПОТЕРИ');

  // Refusals of the model's values show beside the model's field, in the page's language.
  for (const [lang, query, id, message] of [
    ['en', 'calc=lines&loss=0.01&load=5&model=retries&recall=1', '#model-recall-refusal', 'This share is not taken'],
    ['ru', 'calc=lines&loss=0.01&load=5&model=sources&sources=2.5', '#model-sources-refusal', 'Такое число источников не принимается'],
    ['en', 'calc=lines&loss=0.01&load=12&model=sources&sources=10', '#lines-load-refusal', 'the traffic that all the sources offer'],
  ]) {
    await page.goto(`${base}?lang=${lang}&${query}`);
    await page.waitForFunction((where) => document.querySelector(where).textContent !== '', id);
    assert.ok((await page.textContent(id)).includes(message), await page.textContent(id));
  }
});

test('the table leaves out empty columns and says columns of one value once', async () => {
  await page.goto(`${base}?lang=en`);
  const layouts = await page.evaluate(async () => {
    const { layoutOf } = await import('/table.js');
    const row = (loss, load, lines, reason) => ({ loss, load, lines, reason });
    return [
      [],
      [row('0.01', '10', 18, null)],
      [row('0.01', '1', 5, null), row('0.01', '2', 6, null)],
      [row('0.01', '1', 5, null), row(null, '2', null, 'too many lines')],
      [row('0.01', '1', 5, null), row('0.01', '2', null, 'too many lines')],
      [row('0.01', '1', 5, null), row('0.01', '1', 5, null)],
    ].map(layoutOf);
  });
  assert.deepEqual(layouts, [
    { shown: [], once: [] },
    { shown: ['loss', 'load', 'lines'], once: [] },
    { shown: ['load', 'lines'], once: ['loss'] },
    // A value in some rows and none in others is no single value.
    { shown: ['loss', 'load', 'lines', 'reason'], once: [] },
    { shown: ['load', 'lines', 'reason'], once: ['loss'] },
    // Rows all alike keep their columns in the table, which would else be empty.
    { shown: ['loss', 'load', 'lines'], once: [] },
  ]);
});

test('the title names the model in use', async () => {
  for (const [query, title] of [
    ['lang=en', 'Erlang B calculator'],
    ['lang=en&calc=lines&loss=1%25&load=10&model=retries&recall=0.5', 'Extended Erlang B calculator'],
    ['lang=en&calc=lines&loss=1%25&load=10&model=sources&sources=20', 'Engset calculator'],
    ['lang=ru&calc=lines&loss=1%25&load=10', 'Эрланг B — расчет числа линий'],
    ['lang=ru&calc=lines&loss=1%25&load=10&model=retries&recall=0.5', 'Расширенная формула Эрланга B — расчет числа линий'],
    ['lang=ru&calc=lines&loss=1%25&load=10&model=sources&sources=20', 'Энгсет — расчет числа линий'],
  ]) {
    await page.goto(`${base}?${query}`);
    await page.waitForFunction((text) => document.querySelector('h1').textContent === text, title);
    assert.equal(await page.title(), title, query);
  }
});

test('every legend names the values and switches of its curve', async () => {
  const legend = () => page.evaluate(() => ({
    labels: Chart.getChart('chart').data.datasets.map((d) => d.label),
    buttons: [...document.querySelectorAll('#legend button')].map((b) => b.textContent),
  }));
  for (const [query, labels] of [
    ['calc=loss&lines=5&lines=10&load=1:20:1&model=sources&sources=30&lang=en',
      ['5 lines, 30 sources', '10 lines, 30 sources']],
    ['calc=lines&loss=1%25&load=1:20:1&model=sources&sources=40&time_congestion=1&lang=en',
      ['loss 0.01, 40 sources, time congestion']],
    ['calc=load&lines=1:9:1&loss=1%25&model=sources&sources=40&per_idle_source=1&time_congestion=1&lang=ru',
      ['потери 0.01, источников: 40, нагрузка одного свободного источника, потери по времени']],
    ['calc=lines&loss=1%25&loss=5%25&load=1:20:1&model=retries&recall=0.5&lang=en',
      ['loss 0.01, retrying 0.5', 'loss 0.05, retrying 0.5']],
    ['calc=lines&loss=1%25&load=1:20:1&lang=en', ['loss 0.01']],
  ]) {
    await openAddress(`/?${query}`);
    assert.deepEqual(await legend(), { labels, buttons: labels }, query);
  }
  // A curve's button hides and shows it.
  await openAddress('/?calc=lines&loss=1%25&loss=5%25&load=1:20:1&lang=en');
  const second = page.locator('#legend button').nth(1);
  await second.click();
  assert.equal(await second.getAttribute('aria-pressed'), 'false');
  assert.equal(await page.evaluate(() => Chart.getChart('chart').isDatasetVisible(1)), false);
  await second.click();
  assert.equal(await page.evaluate(() => Chart.getChart('chart').isDatasetVisible(1)), true);
});

// The boxes of the table and the chart, the legend's and the caption's, and the page's width.
async function measureOutput() {
  return page.evaluate(() => {
    const box = (node) => node.getBoundingClientRect();
    const caption = document.querySelector('#chart-caption');
    return {
      window: window.innerWidth,
      page: document.documentElement.scrollWidth,
      output: box(document.querySelector('.output')),
      table: box(document.querySelector('.table-wrap')),
      chart: box(document.querySelector('#chart')),
      figure: box(document.querySelector('#chart').closest('figure')),
      legend: [...document.querySelectorAll('#legend button')].map(box),
      captionLines: Math.round(box(caption).height / parseFloat(getComputedStyle(caption).lineHeight)),
    };
  });
}

test('the chart keeps its room beside the table or below it, and the page fits its window', async () => {
  const shares = '/?calc=lines&loss=0.1%25&loss=1%25&loss=5%25&load=1:60:1&model=retries&recall=50%25&lang=en';
  const sources =
    '/?calc=lines&loss=0.1%25&loss=1%25&loss=5%25&load=1:30:1&model=sources&sources=40&time_congestion=1&lang=ru';
  for (const width of [390, 800, 1024, 1280, 1920]) {
    await page.setViewportSize({ width, height: 900 });
    for (const query of [shares, sources]) {
      await openAddress(query);
      const m = await measureOutput();
      const where = `${query} at ${width} px: ${JSON.stringify(m)}`;
      assert.ok(m.page <= m.window, `the page scrolls sideways, ${where}`);
      const beside = m.chart.left >= m.table.right;
      // A phone has the chart below the table; 1280 px has room for it beside.
      if (width === 390 || width === 1280) assert.equal(beside, width === 1280, where);
      if (beside) {
        // The canvas takes whole pixels of its box.
        assert.ok(m.chart.width >= 0.4 * m.window - 1, `the chart is squeezed, ${where}`);
      } else {
        const below = m.chart.top >= m.table.bottom && m.chart.width >= m.output.width - 1;
        assert.ok(below, `not below at full width, ${where}`);
      }
      assert.ok(m.figure.right <= m.window, where);
      for (const item of m.legend) {
        assert.ok(item.left >= m.figure.left && item.right <= m.figure.right + 0.5, `legend cut, ${where}`);
      }
      assert.ok(m.captionLines <= 2, `the caption takes ${m.captionLines} lines, ${where}`);
    }
  }
  await page.setViewportSize({ width: 1200, height: 900 });
});

test('the table scrolls in its own box with its heads in view', async () => {
  await openAddress('/?calc=lines&loss=0.1%25&loss=1%25&loss=5%25&load=1:60:1&model=retries&recall=50%25&lang=en');
  const scrolled = await page.evaluate(() => {
    const wrap = document.querySelector('.table-wrap');
    const before = window.scrollY;
    wrap.scrollTop = 600;
    const head = document.querySelector('#table thead th').getBoundingClientRect();
    const box = wrap.getBoundingClientRect().top;
    return { top: wrap.scrollTop, page: window.scrollY - before, head: head.top, box };
  });
  assert.ok(scrolled.top > 0, 'the table does not scroll in its box');
  assert.equal(scrolled.page, 0);
  assert.ok(Math.abs(scrolled.head - scrolled.box) < 1, JSON.stringify(scrolled));
});

test('screenshot for the README', async () => {
  await openAddress('/?calc=lines&loss=0.1%25&loss=1%25&loss=5%25&load=1:60:1&lang=en');
  await page.screenshot({ path: screenshot, fullPage: false });
  assert.deepEqual(problems, []);
});
