// The calculator's page. The address holds its whole state (the calculation, its values and the
// language), so a link opens the same table; every number shown is the server's own text, and
// every text from the address or the server goes into the page as text, never as markup.
import { TEXTS } from './texts.js';

// The three calculations: the fields each one asks for (query parameters of /api/NAME, in
// order) and how its chart is drawn. A model with further fields adds them here.
const CALCULATIONS = {
  lines: { fields: ['loss', 'load'], chart: { x: 'load', y: 'lines', group: 'loss', stepped: true } },
  loss: { fields: ['lines', 'load'], chart: { x: 'load', y: 'blocking', group: 'lines', log: true } },
  load: { fields: ['lines', 'loss'], chart: { x: 'lines', y: 'load', group: 'loss' } },
};
const COLOURS = ['#0b5cad', '#c2410c', '#15803d', '#7e22ce', '#b91c1c', '#0e7490', '#a16207', '#be185d'];

const page = {
  lang: 'en',
  calc: 'lines',
  rows: null,       // the rows last shown
  refusal: null,    // the server's last refusal, shown beside its field
  problem: null,    // a message for the whole request: a key of TEXTS
  request: 0,       // the number of the latest request; older answers are dropped
  chart: null,
  forms: {},        // calc -> { form, tab, heading, about, submit, fields: name -> parts }
};

const $ = (id) => document.getElementById(id);
const texts = () => TEXTS[page.lang];
const element = (tag, properties = {}) => Object.assign(document.createElement(tag), properties);

function chooseLanguage(params) {
  const asked = params.get('lang');
  if (asked === 'ru' || asked === 'en') return asked;
  const browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  return browser.toLowerCase().startsWith('ru') ? 'ru' : 'en';
}

function buildForms() {
  const nav = $('calculations');
  const holder = $('forms');
  for (const [calc, definition] of Object.entries(CALCULATIONS)) {
    const tab = element('button', { type: 'button' });
    tab.dataset.calc = calc;
    tab.addEventListener('click', () => showCalculation(calc, true));
    nav.append(tab);

    const form = element('form', { id: `form-${calc}`, noValidate: true });
    form.dataset.calc = calc;
    const heading = element('h2');
    const about = element('p', { className: 'hint' });
    form.append(heading, about);
    const fields = {};
    for (const name of definition.fields) {
      const id = `${calc}-${name}`;
      const label = element('label', { htmlFor: id });
      const input = element('input', { id, name, type: 'text', autocomplete: 'off', spellcheck: false });
      const hint = element('small', { id: `${id}-hint`, className: 'hint' });
      const refusal = element('p', { id: `${id}-refusal`, className: 'refusal' });
      refusal.setAttribute('aria-live', 'polite');
      input.setAttribute('aria-describedby', `${hint.id} ${refusal.id}`);
      const field = element('div', { className: 'field' });
      field.append(label, input, hint, refusal);
      form.append(field);
      fields[name] = { label, input, hint, refusal };
    }
    const submit = element('button', { type: 'submit' });
    form.append(submit);
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      submitForm(calc);
    });
    holder.append(form);
    page.forms[calc] = { form, tab, heading, about, submit, fields };
  }
}

function showCalculation(calc, focus) {
  page.calc = calc;
  for (const [name, parts] of Object.entries(page.forms)) {
    parts.form.hidden = name !== calc;
    parts.tab.setAttribute('aria-pressed', String(name === calc));
  }
  if (focus) page.forms[calc].fields[CALCULATIONS[calc].fields[0]].input.focus();
}

// The values of a field: what is typed, split at blanks, each one a value of the parameter.
const valuesOf = (input) => input.value.split(/\s+/).filter((v) => v !== '');

function submitForm(calc) {
  const params = new URLSearchParams();
  params.set('calc', calc);
  for (const [name, { input }] of Object.entries(page.forms[calc].fields)) {
    for (const value of valuesOf(input)) params.append(name, value);
  }
  if (new URLSearchParams(location.search).has('lang')) params.set('lang', page.lang);
  history.pushState(null, '', `/?${params}`);
  runFromAddress();
}

// The query of the calculation that the address names, or null when it names none.
function apiQuery(params) {
  const definition = CALCULATIONS[page.calc];
  const query = new URLSearchParams();
  for (const name of definition.fields) {
    for (const value of params.getAll(name)) query.append(name, value);
  }
  return query;
}

async function runFromAddress() {
  const params = new URLSearchParams(location.search);
  page.lang = chooseLanguage(params);
  const calc = params.get('calc');
  showCalculation(Object.hasOwn(CALCULATIONS, calc) ? calc : 'lines', false);
  for (const [name, { input }] of Object.entries(page.forms[page.calc].fields)) {
    input.value = params.getAll(name).join(' ');
  }
  applyTexts();
  if (!Object.hasOwn(CALCULATIONS, calc)) return;

  const query = apiQuery(params);
  const number = ++page.request;
  let outcome;
  try {
    const response = await fetch(`/api/${page.calc}?${query}`);
    outcome = { status: response.status, body: await response.json() };
  } catch {
    outcome = { status: 0, body: null };
  }
  if (number !== page.request) return;
  page.refusal = null;
  page.problem = null;
  if (outcome.status === 200) {
    page.rows = outcome.body.rows;
    query.set('format', 'csv');
    $('download').href = `/api/${page.calc}?${query}`;
  } else if (outcome.status === 400) {
    page.rows = null;
    page.refusal = outcome.body;
  } else {
    page.rows = null;
    page.problem = outcome.status === 413 ? 'tooLarge' : 'failed';
  }
  render();
}

function applyTexts() {
  const t = texts();
  document.documentElement.lang = page.lang;
  document.title = t.title;
  for (const node of document.querySelectorAll('[data-text]')) node.textContent = t[node.dataset.text];
  const switcher = $('language');
  switcher.textContent = t.switchTo;
  switcher.setAttribute('aria-label', t.switchLabel);
  switcher.lang = page.lang === 'ru' ? 'en' : 'ru';
  for (const [calc, parts] of Object.entries(page.forms)) {
    parts.tab.textContent = t.calc[calc];
    parts.heading.textContent = t.calc[calc];
    parts.about.textContent = t.about[calc];
    parts.submit.textContent = t.calculate;
    for (const [name, field] of Object.entries(parts.fields)) {
      field.label.textContent = t.fields[name] ?? name;
      field.hint.textContent = t.hints[name] ?? '';
    }
  }
}

function render() {
  applyTexts();
  renderRefusal();
  const t = texts();
  const status = $('status');
  status.classList.toggle('bad', page.problem !== null);
  status.textContent = page.problem !== null ? t[page.problem] : page.rows ? t.rows(page.rows.length) : '';
  $('results').hidden = page.rows === null && page.problem === null;
  renderTable();
  renderChart();
}

function renderRefusal() {
  const t = texts();
  for (const parts of Object.values(page.forms)) {
    for (const field of Object.values(parts.fields)) {
      field.refusal.replaceChildren();
      field.input.removeAttribute('aria-invalid');
    }
  }
  const refusal = page.refusal;
  if (refusal === null) return;
  const field = page.forms[page.calc].fields[refusal.parameter];
  const target = field ? field.refusal : $('status');
  if (field) field.input.setAttribute('aria-invalid', 'true');
  if (refusal.value === '') {
    target.textContent = t.missing;
    return;
  }
  const own = element('span', { textContent: t.refused[refusal.parameter] ?? refusal.error });
  const typed = element('span', { className: 'typed' });
  typed.append(`${t.youTyped} `, element('code', { textContent: refusal.value }));
  const parts = [own, element('br'), typed];
  if (page.lang === 'en' && t.refused[refusal.parameter]) {
    parts.push(element('br'), element('small', { textContent: refusal.error }));
  }
  target.replaceChildren(...parts);
}

// The columns in the server's order: loss, load, lines, blocking, then a model's own, then the
// reason.
const columnsOf = (rows) => (rows.length ? Object.keys(rows[0]) : []);
const cellText = (value) => (value === null || value === undefined ? '' : String(value));

function renderTable() {
  const t = texts();
  const table = $('table');
  const rows = page.rows ?? [];
  const columns = columnsOf(rows);
  const head = element('tr');
  for (const name of columns) {
    const th = element('th', { scope: 'col', textContent: t.columns[name] ?? name });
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

// One dataset per value of the chart's group column; each point keeps the index of its row,
// which the tooltip shows whole.
function datasetsOf(rows, chart, t) {
  const groups = new Map();
  rows.forEach((row, index) => {
    const x = row[chart.x];
    const y = row[chart.y];
    if (x === null || y === null || (chart.log && Number(y) <= 0)) return;
    const key = cellText(row[chart.group]);
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push({ x: Number(x), y: Number(y), row: index });
  });
  return [...groups].map(([key, points], i) => ({
    label: t.series[chart.group](key),
    data: points,
    stepped: chart.stepped ? 'after' : false,
    borderColor: COLOURS[i % COLOURS.length],
    backgroundColor: COLOURS[i % COLOURS.length],
    pointRadius: points.length > 60 ? 0 : 3,
    pointHitRadius: 6,
    borderWidth: 2,
  }));
}

// A logarithmic axis is labelled at its powers of ten only, as 1E-3.
function powerOfTen(value) {
  const exponent = Math.round(Math.log10(value));
  return Math.abs(Math.log10(value) - exponent) < 1e-9 ? `1E${exponent}` : '';
}

function renderChart() {
  if (page.chart) {
    page.chart.destroy();
    page.chart = null;
  }
  const rows = page.rows;
  const figure = $('chart').closest('figure');
  figure.hidden = !rows || rows.length === 0 || typeof Chart === 'undefined';
  if (figure.hidden) return;
  const t = texts();
  const chart = CALCULATIONS[page.calc].chart;
  $('chart-caption').textContent = t.chart[page.calc];
  $('chart').setAttribute('aria-label', t.chart[page.calc]);
  const rowText = (row) => columnsOf(rows)
    .filter((name) => row[name] !== null)
    .map((name) => `${t.columns[name] ?? name}: ${cellText(row[name])}`);
  page.chart = new Chart($('chart'), {
    type: 'line',
    data: { datasets: datasetsOf(rows, chart, t) },
    options: {
      animation: false,
      maintainAspectRatio: false,
      interaction: { mode: 'nearest', intersect: false },
      scales: {
        x: { type: 'linear', title: { display: true, text: t.columns[chart.x] } },
        y: {
          type: chart.log ? 'logarithmic' : 'linear',
          title: { display: true, text: t.columns[chart.y] },
          ticks: chart.log ? { callback: powerOfTen } : {},
        },
      },
      plugins: {
        tooltip: {
          callbacks: {
            title: () => '',
            label: (context) => rowText(rows[context.raw.row]),
          },
        },
      },
    },
  });
}

async function copyCsv() {
  const t = texts();
  const status = $('status');
  try {
    const response = await fetch($('download').href);
    await navigator.clipboard.writeText(await response.text());
    status.textContent = t.copied;
  } catch {
    status.textContent = t.notCopied;
  }
}

function start() {
  buildForms();
  $('language').addEventListener('click', () => {
    const params = new URLSearchParams(location.search);
    params.set('lang', page.lang === 'ru' ? 'en' : 'ru');
    history.replaceState(null, '', `/?${params}`);
    page.lang = params.get('lang');
    render();
  });
  $('surname').addEventListener('input', () => {
    $('surname-heading').textContent = $('surname').value;
  });
  $('copy').addEventListener('click', copyCsv);
  $('print').addEventListener('click', () => window.print());
  window.addEventListener('popstate', runFromAddress);
  runFromAddress();
}

start();
