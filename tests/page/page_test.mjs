// The calculator's page: typed and shared addresses, the chart against the table, the languages,
// refusals, the print view, the CSV, a phone's width and the model choice (browser.mjs runs them).
//
// node page_test.mjs PROGRAM SCREENSHOT.png
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  assertMessages, assertShowsServer, base, openAddress, page, problems, serverTable, shownGiven, shownTable,
} from './browser.mjs';

const screenshot = process.argv[3];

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
  await assertMessages([
    ['lang=en&calc=lines&loss=0.01&load=5&model=retries&recall=1', '#model-recall-refusal', 'This share is not taken'],
    ['lang=ru&calc=lines&loss=0.01&load=5&model=sources&sources=2.5', '#model-sources-refusal', 'Такое число источников не принимается'],
    ['lang=en&calc=lines&loss=0.01&load=12&model=sources&sources=10', '#lines-load-refusal', 'the traffic that all the sources offer'],
  ]);
});

test('calls that wait: Erlang C sends its switch and times, and shows the waits', async () => {
  await openAddress('/?calc=loss&lines=14&load=10&model=queue&service_time=180&within=20&lang=en');
  assert.equal(await page.isChecked('#model-choice-queue'), true);
  // The switch that chooses the model is no checkbox of its own.
  assert.equal(await page.$('#model-queue'), null);
  const table = await shownTable();
  assert.deepEqual(table.columns,
    ['load', 'lines', 'blocking', 'waiting', 'mean_wait', 'mean_wait_waiting', 'service_level']);
  assert.deepEqual(table.rows[0].slice(3), ['0.174132', '7.83594', '45.0000', '0.888350']);
  await assertShowsServer('/api/loss?lines=14&load=10&within=20&service_time=180&queue=1');
  assert.equal(await page.title(), 'Erlang C calculator');

  // Typed: 80% of the calls answered within 20 s need 14 lines.
  await page.goto(`${base}?lang=ru`);
  await page.check('#model-choice-queue');
  await page.fill('#model-within', '20s');
  await page.fill('#model-service_time', '3m');
  await page.fill('#lines-loss', '80%');
  await page.fill('#lines-load', '10');
  await page.press('#lines-load', 'Enter');
  await page.waitForSelector('#table tbody tr');
  const typed = await shownTable();
  assert.equal(typed.rows[0][typed.columns.indexOf('lines')], '14');
  assert.equal(typed.headers[typed.columns.indexOf('service_level')], 'ДОЛЯ ОТВЕТОВ В СРОК');
  const address = new URL(page.url()).searchParams;
  assert.equal(address.get('model'), 'queue');
  assert.equal(address.get('within'), '20s');

  // A time without the holding time it is measured against is refused beside its field.
  await page.goto(`${base}?lang=en&calc=lines&loss=80%25&load=10&model=queue&within=20`);
  await page.waitForFunction(() => document.querySelector('#model-within-refusal').textContent !== '');
  assert.ok((await page.textContent('#model-within-refusal')).includes('only with a holding time'));
});

test('screenshot for the README', async () => {
  await openAddress('/?calc=lines&loss=0.1%25&loss=1%25&loss=5%25&load=1:60:1&lang=en');
  await page.screenshot({ path: screenshot, fullPage: false });
  assert.deepEqual(problems, []);
});
