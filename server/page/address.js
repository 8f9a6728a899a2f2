// The page's state lives in its address: the calculation, its values, the model with its own
// values and switches, and the language, so that a link opens the same table. This module reads
// an address and writes one; it knows nothing of the page's nodes.
import { CALCULATIONS, MODELS, PLAIN_MODEL } from './models.js';

export const switchedOn = (value) => value === '1' || value === 'true' || value === 'on';

// The language the address asks for, or else the browser's.
export function languageOf(params) {
  const asked = params.get('lang');
  if (asked === 'ru' || asked === 'en') return asked;
  const browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  return browser.toLowerCase().startsWith('ru') ? 'ru' : 'en';
}

// The calculation that the address names, or null when it names none.
export function calculationOf(params) {
  const calc = params.get('calc');
  return Object.hasOwn(CALCULATIONS, calc) ? calc : null;
}

// The model that an address names: its model parameter, or else the first whose field it holds
// or whose choosing switch is on.
export function modelOf(params) {
  const named = params.get('model');
  if (Object.hasOwn(MODELS, named)) return named;
  const holding = (model) => MODELS[model].fields.some((name) => params.has(name)) ||
    MODELS[model].on.some((name) => switchedOn(params.get(name)));
  return Object.keys(MODELS).find(holding) ?? PLAIN_MODEL;
}

// Every value of each parameter, in the order of the names.
function appendValues(params, names, valuesOf) {
  for (const name of names) {
    for (const value of valuesOf(name)) params.append(name, value);
  }
}

function setSwitches(params, names, isOn) {
  for (const name of names) {
    if (isOn(name)) params.set(name, '1');
  }
}

// The values of a calculation's parameter that an address holds: every value of each of its
// parameters, where spaces separate several, as the fields take them.
const valuesIn = (params, name) =>
  params.getAll(name).flatMap((value) => value.split(/ +/)).filter((value) => value !== '');

// The query of /api/CALC: the calculation's values that the address holds, then its model's,
// each of which is one value as given.
export function apiQuery(params, calc) {
  const model = MODELS[modelOf(params)];
  const query = new URLSearchParams();
  appendValues(query, CALCULATIONS[calc].fields, (name) => valuesIn(params, name));
  appendValues(query, model.fields, (name) => params.getAll(name));
  setSwitches(query, model.switches, (name) => switchedOn(params.get(name)));
  // A model chosen by a switch (Erlang C's queue) has it on.
  setSwitches(query, model.on, () => true);
  return query;
}

// The address of a calculation with the values of its fields (valuesOf(name), the values typed)
// and of the model's (switched(name), whether a switch is on); the language only when given.
export function addressOf({ calc, model, valuesOf, switched, lang }) {
  const params = new URLSearchParams();
  params.set('calc', calc);
  appendValues(params, CALCULATIONS[calc].fields, valuesOf);
  if (model !== PLAIN_MODEL) {
    params.set('model', model);
    appendValues(params, MODELS[model].fields, valuesOf);
    setSwitches(params, MODELS[model].switches, switched);
  }
  if (lang) params.set('lang', lang);
  return `/?${params}`;
}

// The same address in another language.
export function withLanguage(search, lang) {
  const params = new URLSearchParams(search);
  params.set('lang', lang);
  return `/?${params}`;
}
