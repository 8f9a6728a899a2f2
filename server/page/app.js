// The calculator's page. The address holds its whole state (the calculation, its values and the
// language), so a link opens the same table; every number shown is the server's own text, and
// every text from the address or the server goes into the page as text, never as markup.
import { TEXTS } from './texts.js';

// The three calculations: the fields each one asks for (query parameters of /api/NAME, in
// order) and how its chart is drawn; the model's fields and switches come from MODELS.
const CALCULATIONS = {
  lines: { fields: ['loss', 'load'], chart: { x: 'load', y: 'lines', group: 'loss', stepped: true } },
  loss: { fields: ['lines', 'load'], chart: { x: 'load', y: 'blocking', group: 'lines', log: true } },
  load: { fields: ['lines', 'loss'], chart: { x: 'lines', y: 'load', group: 'loss' } },
};
// The loss models: plain Erlang B, or one of the two with its fields and switches, which are
// query parameters of the API with the command line's meaning.
const MODELS = {
  plain: { fields: [], switches: [] },
  retries: { fields: ['recall'], switches: [] },
  sources: { fields: ['sources'], switches: ['per_idle_source', 'time_congestion'] },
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
  model: 'plain',
  models: null,     // { legend, choices: model -> { radio, label, box }, fields, switches }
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

// A labelled text field with its hint and the place for a refusal of its value.
function buildField(id, name) {
  const label = element('label', { htmlFor: id });
  const input = element('input', { id, name, type: 'text', autocomplete: 'off', spellcheck: false });
  const hint = element('small', { id: `${id}-hint`, className: 'hint' });
  const refusal = element('p', { id: `${id}-refusal`, className: 'refusal' });
  refusal.setAttribute('aria-live', 'polite');
  input.setAttribute('aria-describedby', `${hint.id} ${refusal.id}`);
  const field = element('div', { className: 'field' });
  field.append(label, input, hint, refusal);
  return { field, parts: { label, input, hint, refusal } };
}

// The choice of model, shared by the three calculations: a radio button for each, and the
// fields and switches of the chosen one.
function buildModels() {
  const set = element('fieldset', { id: 'model', className: 'model' });
  const legend = element('legend');
  set.append(legend);
  const choices = {};
  const fields = {};
  const switches = {};
  const radios = element('div', { className: 'choices' });
  const boxes = element('div', { className: 'model-fields' });
  for (const [model, definition] of Object.entries(MODELS)) {
    const radio = element('input', { type: 'radio', name: 'model', id: `model-choice-${model}`, value: model });
    radio.addEventListener('change', () => showModel(radio.value));
    const label = element('label', { htmlFor: radio.id });
    const choice = element('span', { className: 'choice' });
    choice.append(radio, label);
    radios.append(choice);
    const box = element('div', { className: 'model-box' });
    box.dataset.model = model;
    for (const name of definition.fields) {
      const { field, parts } = buildField(`model-${name}`, name);
      box.append(field);
      fields[name] = parts;
    }
    for (const name of definition.switches) {
      const input = element('input', { type: 'checkbox', id: `model-${name}`, name });
      const label = element('label', { htmlFor: input.id });
      const line = element('span', { className: 'switch' });
      line.append(input, label);
      box.append(line);
      switches[name] = { input, label };
    }
    boxes.append(box);
    choices[model] = { radio, label, box };
  }
  set.append(radios, boxes);
  $('models').append(set);
  page.models = { legend, choices, fields, switches };
}

function showModel(model) {
  page.model = Object.hasOwn(MODELS, model) ? model : 'plain';
  for (const [name, choice] of Object.entries(page.models.choices)) {
    choice.radio.checked = name === page.model;
    choice.box.hidden = name !== page.model || MODELS[name].fields.length + MODELS[name].switches.length === 0;
  }
}

// The model that an address names: its model parameter, or else the one whose value it holds.
function modelOf(params) {
  const named = params.get('model');
  if (Object.hasOwn(MODELS, named)) return named;
  if (params.has('recall')) return 'retries';
  if (params.has('sources')) return 'sources';
  return 'plain';
}

const switchedOn = (value) => value === '1' || value === 'true' || value === 'on';

// The chosen model's parameters from the address into the query of the API.
function addModel(params, query) {
  const model = modelOf(params);
  for (const name of MODELS[model].fields) {
    for (const value of params.getAll(name)) query.append(name, value);
  }
  for (const name of MODELS[model].switches) {
    if (switchedOn(params.get(name))) query.set(name, '1');
  }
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
      const { field, parts } = buildField(`${calc}-${name}`, name);
      form.append(field);
      fields[name] = parts;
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
  if (page.model !== 'plain') {
    params.set('model', page.model);
    for (const name of MODELS[page.model].fields) {
      for (const value of valuesOf(page.models.fields[name].input)) params.append(name, value);
    }
    for (const name of MODELS[page.model].switches) {
      if (page.models.switches[name].input.checked) params.set(name, '1');
    }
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
  addModel(params, query);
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
  showModel(modelOf(params));
  for (const [name, { input }] of Object.entries(page.models.fields)) {
    input.value = params.getAll(name).join(' ');
  }
  for (const [name, { input }] of Object.entries(page.models.switches)) {
    input.checked = switchedOn(params.get(name));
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
  page.models.legend.textContent = t.model;
  for (const [model, choice] of Object.entries(page.models.choices)) {
    choice.label.textContent = t.models[model];
  }
  for (const [name, field] of Object.entries(page.models.fields)) {
    field.label.textContent = t.fields[name] ?? name;
    field.hint.textContent = t.hints[name] ?? '';
  }
  for (const [name, { label }] of Object.entries(page.models.switches)) {
    label.textContent = t.switches[name] ?? name;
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
  const everyField = [...Object.values(page.forms).flatMap((parts) => Object.values(parts.fields)),
    ...Object.values(page.models.fields)];
  for (const field of everyField) {
    field.refusal.replaceChildren();
    field.input.removeAttribute('aria-invalid');
  }
  const refusal = page.refusal;
  if (refusal === null) return;
  const field = page.forms[page.calc].fields[refusal.parameter] ?? page.models.fields[refusal.parameter];
  const target = field ? field.refusal : $('status');
  if (field) field.input.setAttribute('aria-invalid', 'true');
  if (refusal.value === '') {
    target.textContent = t.missing;
    return;
  }
  // A total traffic of the sources stays below their number: a rule of its own for the load.
  const sourcesLoad = refusal.parameter === 'load' && page.model === 'sources' &&
    !page.models.switches.per_idle_source.input.checked;
  const ownText = sourcesLoad ? t.refusedSourcesLoad : t.refused[refusal.parameter];
  const own = element('span', { textContent: ownText ?? refusal.error });
  const typed = element('span', { className: 'typed' });
  typed.append(`${t.youTyped} `, element('code', { textContent: refusal.value }));
  const parts = [own, element('br'), typed];
  if (page.lang === 'en' && ownText) {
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

// One dataset per value of the chart's group column (and per share of retries, which may be a
// range); each point keeps the index of its row, which the tooltip shows whole.
function datasetsOf(rows, chart, t) {
  const groups = new Map();
  rows.forEach((row, index) => {
    const x = row[chart.x];
    const y = row[chart.y];
    if (x === null || y === null || (chart.log && Number(y) <= 0)) return;
    const recall = row.recall === undefined ? '' : t.series.recall(cellText(row.recall));
    const key = t.series[chart.group](cellText(row[chart.group])) + recall;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push({ x: Number(x), y: Number(y), row: index });
  });
  return [...groups].map(([key, points], i) => ({
    label: key,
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
  buildModels();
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
