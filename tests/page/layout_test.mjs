// How the page lays out its results (browser.mjs runs it): the columns that the table leaves out
// or says once, the title's model, the legends' values and switches, the chart's room beside the
// table or below it and the page's width from a phone's to a wide screen's, the table's own
// scrolling under its heads.
//
// node layout_test.mjs PROGRAM
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { base, openAddress, page, problems } from './browser.mjs';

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

test('rows without a chart take the whole width, and every tab fits a phone', async () => {
  for (const width of [390, 1280]) {
    await page.setViewportSize({ width, height: 900 });
    for (const query of [
      '/?calc=table&lines=1:50:1&lang=ru',
      '/?calc=offered&lines=10&carried=5&unit=ccs&lang=ru',
      '/?calc=lines&loss=1%25&load=1200&holding=180&carried=1&lang=ru',
    ]) {
      await openAddress(query);
      const m = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth, window: window.innerWidth,
        chart: !document.querySelector('.chart').hidden,
        wrap: document.querySelector('.table-wrap').getBoundingClientRect().width,
        output: document.querySelector('.output').getBoundingClientRect().width,
      }));
      const where = `${query} at ${width} px: ${JSON.stringify(m)}`;
      assert.ok(m.page <= m.window, `the page scrolls sideways, ${where}`);
      if (!m.chart) assert.ok(m.wrap >= m.output - 1, `the table leaves room for no chart, ${where}`);
    }
    await page.goto(`${base}?calc=groups&lang=ru`);
    const groups = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(groups <= 0, `the trunk groups' form scrolls sideways at ${width} px`);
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

test('the page met no console error, page error or request elsewhere', () => {
  assert.deepEqual(problems, []);
});
