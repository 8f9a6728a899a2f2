// The calculator's page. The address holds its whole state (the calculation, its values and the
// language), so a link opens the same table; every number shown is the server's own text, and
// every text from the address or the server goes into the page as text, never as markup. This
// module wires the parts together: the address (address.js), the forms (forms.js), the table
// (table.js) and the chart (charts.js).
import { $, textOf } from './dom.js';
import { apiQuery, calculationOf, languageOf, modelOf, withLanguage } from './address.js';
import { addressOfForm, buildForms, labelForms, showAddress, showRefusal, shownCalculation } from './forms.js';
import { renderChart } from './charts.js';
import { FIRST_CALCULATION, MODELS } from './models.js';
import { renderTable } from './table.js';
import { TEXTS } from './texts.js';

const page = {
  lang: 'en',
  model: null,      // the model of the address, which the title names
  rows: null,       // the rows last shown
  curve: null,      // what the rows were asked with besides the chart's columns: their model and its
                    // switches that are on, which every curve's legend names
  refusal: null,    // the server's last refusal, shown beside its field
  problem: null,    // a message for the whole request: a key of TEXTS
  request: 0,       // the number of the latest request; older answers are dropped
};

const texts = () => TEXTS[page.lang];

function submitForm(calc) {
  const lang = new URLSearchParams(location.search).has('lang') ? page.lang : null;
  history.pushState(null, '', addressOfForm(calc, lang));
  runFromAddress();
}

async function runFromAddress() {
  const params = new URLSearchParams(location.search);
  page.lang = languageOf(params);
  page.model = modelOf(params);
  const calc = calculationOf(params);
  showAddress(params, calc ?? FIRST_CALCULATION);
  applyTexts();
  if (calc === null) return;

  const query = apiQuery(params, calc);
  const model = MODELS[page.model];
  const curve = { model, switches: model.switches.filter((name) => query.has(name)) };
  const number = ++page.request;
  let outcome;
  try {
    const response = await fetch(`/api/${calc}?${query}`);
    outcome = { status: response.status, body: await response.json() };
  } catch {
    outcome = { status: 0, body: null };
  }
  if (number !== page.request) return;
  page.refusal = null;
  page.problem = null;
  if (outcome.status === 200) {
    page.rows = outcome.body.rows;
    page.curve = curve;
    query.set('format', 'csv');
    $('download').href = `/api/${shownCalculation()}?${query}`;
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
  showRefusal(page.refusal, t, page.lang);
  const status = $('status');
  status.classList.toggle('bad', page.problem !== null);
  status.textContent = page.problem !== null ? t[page.problem] : page.rows ? t.rows(page.rows.length) : '';
  $('results').hidden = page.rows === null && page.problem === null;
  renderTable(page.rows, t);
  renderChart(page.rows, shownCalculation(), page.curve, t);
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
