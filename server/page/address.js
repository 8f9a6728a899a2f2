// The page's state lives in its address: the calculation, its values, the model with its own
// values and switches, how the loads are given, and the language, so that a link opens the same
// table. This module reads an address and writes one; it knows nothing of the page's nodes.
import { CALCULATIONS, CARRIED_SWITCH, CONVERSIONS, ERLANGS, GROUPS, MODELS, PLAIN_MODEL } from './models.js';

export const switchedOn = (value) => value === '1' || value === 'true' || value === 'on';

// The language the address asks for, or else the browser's.
export function languageOf(params) {
  const asked = params.get('lang');
  if (asked === 'ru' || asked === 'en') return asked;
  const browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  return browser.toLowerCase().startsWith('ru') ? 'ru' : 'en';
}

// The calculation that the address names (the trunk groups among them), or null when it names none.
export function calculationOf(params) {
  const calc = params.get('calc');
  return Object.hasOwn(CALCULATIONS, calc) || calc === GROUPS ? calc : null;
}

// The conversion of the loads that an address asks for: the first of CONVERSIONS whose parameter
// it holds, or else Erlangs. The offered load takes CCS only.
export function conversionOf(params, calc) {
  const asks = ([name, conversion]) => conversion !== null && params.has(conversion.parameter) &&
    (conversion.field || params.get(conversion.parameter) === conversion.value) &&
    !(CALCULATIONS[calc]?.plainOnly && conversion.field);
  return Object.entries(CONVERSIONS).find(asks)?.[0] ?? ERLANGS;
}

// The switch of the carried traffic, which the offered load has as a value of its own instead,
// and the capacity table not at all.
const takesCarried = (calc) => !CALCULATIONS[calc]?.plainOnly && !CALCULATIONS[calc]?.noCarried;
export const carriedOn = (params, calc) => takesCarried(calc) && switchedOn(params.get(CARRIED_SWITCH));

// The parameters of the conversions that apply to the calculation.
const conversionParameters = (calc) => Object.values(CONVERSIONS)
  .filter((conversion) => conversion !== null && !(CALCULATIONS[calc]?.plainOnly && conversion.field))
  .map((conversion) => conversion.parameter);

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

// The side of a capacity table that an address asks: its lines unless it holds only loads.
export const sideOf = (params) => (params.has('load') && !params.has('lines') ? 'load' : 'lines');

// The calculation's fields that an address asks: a capacity table's one side, as its form shows
// one of them.
function fieldsAsked(params, calc) {
  const { fields = [], sides } = CALCULATIONS[calc] ?? {};
  return sides ? fields.filter((name) => !sides.includes(name) || name === sideOf(params)) : fields;
}

// The query of /api/CALC (or of POST /api/groups): the calculation's values that the address
// holds, then its model's, each of which is one value as given, then the conversions and the
// switch of the carried traffic, each as given, so that the server words a refusal of them.
export function apiQuery(params, calc) {
  const query = new URLSearchParams();
  appendValues(query, fieldsAsked(params, calc), (name) => valuesIn(params, name));
  if (CALCULATIONS[calc]?.plainOnly) {
    appendValues(query, conversionParameters(calc), (name) => params.getAll(name));
    return query;
  }
  const model = MODELS[modelOf(params)];
  appendValues(query, model.fields, (name) => params.getAll(name));
  setSwitches(query, model.switches, (name) => switchedOn(params.get(name)));
  // A model chosen by a switch (Erlang C's queue) has it on.
  setSwitches(query, model.on, () => true);
  appendValues(query, conversionParameters(calc), (name) => params.getAll(name));
  if (takesCarried(calc)) setSwitches(query, [CARRIED_SWITCH], (name) => switchedOn(params.get(name)));
  return query;
}

// The parameter of a conversion, with its value: valueOf(name) for the one of a field.
function setConversion(params, calc, conversion, valueOf) {
  const chosen = CONVERSIONS[conversion];
  if (!chosen || !conversionParameters(calc).includes(chosen.parameter)) return;
  params.set(chosen.parameter, chosen.field ? valueOf(chosen.parameter).join(' ') : chosen.value);
}

// The address of a calculation with the values of its fields (valuesOf(name), the values typed),
// of the model's (switched(name), whether a switch is on), the conversion of its loads and the
// switch of the carried traffic; the language only when given. The trunk groups keep their
// table in the page, not in the address; the offered load has neither model nor switch.
export function addressOf({ calc, model, valuesOf, switched, conversion, lang }) {
  const params = new URLSearchParams();
  params.set('calc', calc);
  appendValues(params, CALCULATIONS[calc]?.fields ?? [], valuesOf);
  if (model !== PLAIN_MODEL && !CALCULATIONS[calc]?.plainOnly) {
    params.set('model', model);
    appendValues(params, MODELS[model].fields, valuesOf);
    setSwitches(params, MODELS[model].switches, switched);
  }
  setConversion(params, calc, conversion, valuesOf);
  if (takesCarried(calc)) setSwitches(params, [CARRIED_SWITCH], switched);
  if (lang) params.set('lang', lang);
  return `/?${params}`;
}

// The same address in another language.
export function withLanguage(search, lang) {
  const params = new URLSearchParams(search);
  params.set('lang', lang);
  return `/?${params}`;
}
