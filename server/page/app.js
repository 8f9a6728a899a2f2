// The calculator's page. The address holds its whole state (the calculation, its values and the
// language), so a link opens the same table; the trunk groups' table alone stays in the page,
// being too long for an address. Every number shown is the server's own text, and every text
// from the address or the server goes into the page as text, never as markup. This module wires
// the parts together: the address (address.js), the forms (forms.js, groups.js, traffic.js), the
// table (table.js) and the chart (charts.js).
import { $, textOf } from './dom.js';
import { apiQuery, calculationOf, conversionOf, languageOf, modelOf, withLanguage } from './address.js';
import { addressOfForm, buildForms, labelForms, showAddress, showRefusal } from './forms.js';
import { groupsTable, showGroupsRefusal } from './groups.js';
import { capacityTitle, leaveCapacity, renderCapacity } from './capacity.js';
import { renderChart } from './charts.js';
import { CALCULATIONS, ERLANGS, FIRST_CALCULATION, GROUPS, MODELS, PLAIN_MODEL, TABLE } from './models.js';
import { renderTable } from './table.js';
import { TEXTS } from './texts.js';

const page = {
  lang: 'en',
  model: null,      // the model of the address, which the title names
  rows: null,       // the rows last shown
  calc: null,       // the calculation that they answer, whose chart draws them
  capacity: null,   // a capacity table's answer and what it was asked with, which its title says
  curve: null,      // what the rows were asked with besides the chart's columns: their model and its
                    // switches that are on, which every curve's legend names
  conversion: ERLANGS, // how the loads of the rows were given, which names their columns
  refusal: null,    // the server's last refusal, shown beside its field
  groupsRefusal: null, // the refused lines of the trunk groups' table
  problem: null,    // a message for the whole request: a key of TEXTS
  request: 0,       // the number of the latest request; older answers are dropped
  download: null,   // the object URL of the trunk groups' CSV, freed when another replaces it
  csv: null,        // and its text, for the copy: the page may fetch only from its server
};

const texts = () => TEXTS[page.lang];

// A calculation is asked when its form is sent or its address opened; the trunk groups only
// when their form is sent, as the address does not hold their table.
function submitForm(calc) {
  const lang = new URLSearchParams(location.search).has('lang') ? page.lang : null;
  history.pushState(null, '', addressOfForm(calc, lang));
  runFromAddress(true);
}

// The server's answer: its status and its JSON body, or status 0 when none came.
async function answerOf(request) {
  try {
    const response = await request();
    return { status: response.status, body: await response.json() };
  } catch {
    return { status: 0, body: null };
  }
}

const postGroups = (query, body) => fetch(`/api/groups?${query}`, {
  method: 'POST', headers: { 'Content-Type': 'text/csv; charset=utf-8' }, body,
});

// The trunk groups' rows, and their CSV as the server writes it, kept for the download: a link
// cannot send a body. An empty table is refused here, as an empty field is.
async function askGroups(query) {
  const table = groupsTable();
  if (table.trim() === '') return { status: 400, body: { parameter: 'table', value: '' } };
  const outcome = await answerOf(() => postGroups(query, table));
  if (outcome.status !== 200) return outcome;
  query.set('format', 'csv');
  try {
    const csv = await postGroups(query, table);
    if (!csv.ok) throw new Error(`status ${csv.status}`);
    outcome.csv = await csv.text();
    outcome.download = URL.createObjectURL(new Blob([outcome.csv], { type: 'text/csv' }));
  } catch {
    return { status: 0, body: null };
  }
  return outcome;
}

function setDownload(href, name) {
  if (page.download !== null && page.download !== href) URL.revokeObjectURL(page.download);
  page.download = href.startsWith('blob:') ? href : null;
  $('download').href = href;
  $('download').download = name;
}

async function runFromAddress(sent = false) {
  const params = new URLSearchParams(location.search);
  page.lang = languageOf(params);
  page.model = modelOf(params);
  const calc = calculationOf(params);
  showAddress(params, calc ?? FIRST_CALCULATION);
  applyTexts();
  if (calc === null || (calc === GROUPS && !sent)) return;

  const query = apiQuery(params, calc);
  const model = MODELS[CALCULATIONS[calc]?.plainOnly ? PLAIN_MODEL : page.model];
  const curve = { model, switches: model.switches.filter((name) => query.has(name)) };
  const conversion = conversionOf(params, calc);
  const number = ++page.request;
  const outcome = calc === GROUPS ? await askGroups(query) : await answerOf(() => fetch(`/api/${calc}?${query}`));
  if (number !== page.request) {
    if (outcome.download) URL.revokeObjectURL(outcome.download);
    return;
  }
  takeOutcome(outcome, { calc, query, curve, model, conversion });
  render();
}

// The server's answer to what was asked: the rows to show with what they need besides (their
// curves, their unit, a capacity table's title and the CSV), or else the refusal or problem.
function takeOutcome(outcome, { calc, query, curve, model, conversion }) {
  Object.assign(page, { refusal: null, groupsRefusal: null, problem: null, rows: null });
  if (outcome.status === 200) {
    Object.assign(page, { rows: outcome.body.rows, curve, conversion, calc, csv: outcome.csv ?? null });
    page.capacity = calc === TABLE
      ? { answer: outcome.body, query: new URLSearchParams(query), model, conversion }
      : null;
    query.set('format', 'csv');
    if (calc === GROUPS) setDownload(outcome.download, 'erlang-lines-groups.csv');
    else setDownload(`/api/${calc}?${query}`, '');
  } else if (outcome.status === 400 && Array.isArray(outcome.body?.refused)) {
    page.groupsRefusal = outcome.body;
  } else if (outcome.status === 400) {
    page.refusal = outcome.body;
  } else if (outcome.status === 413) {
    page.problem = { [GROUPS]: 'tooManyGroups', [TABLE]: 'tooManyCells' }[calc] ?? 'tooLarge';
  } else {
    page.problem = 'failed';
  }
}

function applyTexts() {
  const t = texts();
  document.documentElement.lang = page.lang;
  const title = t.title(textOf(t.modelNames, page.model));
  document.title = title;
  $('title').textContent = title;
  for (const node of document.querySelectorAll('[data-text]')) node.textContent = t[node.dataset.text];
  const switcher = $('language');
  switcher.textContent = t.switchTo;
  switcher.setAttribute('aria-label', t.switchLabel);
  switcher.lang = page.lang === 'ru' ? 'en' : 'ru';
  labelForms(t);
}

function render() {
  applyTexts();
  const t = texts();
  const status = $('status');
  status.textContent = page.problem !== null ? t[page.problem] : page.rows ? t.rows(page.rows.length) : '';
  // A refusal of a parameter without a field (a unit, a format) is said in the status line.
  const statusRefusal = showRefusal(page.refusal, t, page.lang);
  showGroupsRefusal(page.groupsRefusal, t);
  status.classList.toggle('bad', page.problem !== null || statusRefusal);
  $('results').hidden = page.rows === null && page.problem === null && !statusRefusal;
  // A load given through a conversion, and its carried traffic, are headed in its unit.
  const headed = { ...t, columns: { ...t.columns, ...t.columnsIn[page.conversion] } };
  if (page.rows && page.calc === TABLE) {
    renderCapacity(page.capacity.answer, capacityTitle(page.capacity, headed), headed);
  } else {
    leaveCapacity();
    renderTable(page.rows, headed);
  }
  renderChart(page.rows, page.calc, page.curve, headed);
}

async function copyCsv() {
  const t = texts();
  const status = $('status');
  try {
    const csv = page.csv ?? (await (await fetch($('download').href)).text());
    await navigator.clipboard.writeText(csv);
    status.textContent = t.copied;
  } catch {
    status.textContent = t.notCopied;
  }
}

function start() {
  buildForms(submitForm);
  $('language').addEventListener('click', () => {
    page.lang = page.lang === 'ru' ? 'en' : 'ru';
    history.replaceState(null, '', withLanguage(location.search, page.lang));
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
