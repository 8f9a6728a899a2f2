// The forms: a tab and a form for each calculation and for the trunk groups, and the choices
// that they share: the model, with each model's fields and switches, and how the loads are given
// (traffic.js); built once from the tables of models.js, their texts set again at each change
// of language. A refusal of a value shows beside its field.
import { $, element, textOf } from './dom.js';
import { addressOf, carriedOn, conversionOf, modelOf, switchedOn } from './address.js';
import { buildChoice, buildFields, buildSwitch } from './fields.js';
import { buildGroups, labelGroups } from './groups.js';
import { buildSides, labelSides, showSides } from './capacity.js';
import { CALCULATIONS, CARRIED_SWITCH, FIRST_CALCULATION, GROUPS, MODELS, PLAIN_MODEL, TABLE } from './models.js';
import {
  buildTraffic, carriedChecked, fitTraffic, labelTraffic, showTraffic, shownConversion, trafficFields,
} from './traffic.js';

const shown = { calc: FIRST_CALCULATION, model: PLAIN_MODEL };
const forms = {};    // calc -> { form, tab, heading, about, submit, fields: name -> parts }
const models = {};   // { set, legend, choices: model -> { radio, label, box }, fields, switches }
let labelled = null; // the texts last set, which a change of conversion sets again

// A radio button for each model, and the box of the chosen one's fields and switches.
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
    const { radio, label, choice } = buildChoice(`model-choice-${model}`, 'model', model);
    radio.addEventListener('change', () => showModel(radio.value));
    radios.append(choice);
    const box = element('div', { className: 'model-box' });
    box.dataset.model = model;
    Object.assign(fields, buildFields(definition.fields, 'model', box));
    for (const name of definition.switches) switches[name] = buildSwitch(`model-${name}`, name, box);
    boxes.append(box);
    choices[model] = { radio, label, box };
  }
  set.append(radios, boxes);
  $('models').append(set);
  Object.assign(models, { set, legend, choices, fields, switches });
}

// The tab and the form of calc, its body made by fill(form): its fields; submit(calc) is called
// when it is sent.
function buildForm(calc, fill, submit) {
  const tab = element('button', { type: 'button' });
  tab.dataset.calc = calc;
  tab.addEventListener('click', () => showCalculation(calc, true));
  $('calculations').append(tab);

  const form = element('form', { id: `form-${calc}`, noValidate: true });
  form.dataset.calc = calc;
  const heading = element('h2');
  const about = element('p', { className: 'hint' });
  form.append(heading, about);
  const fields = fill(form);
  const submitter = element('button', { type: 'submit' });
  form.append(submitter);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    submit(calc);
  });
  $('forms').append(form);
  forms[calc] = { form, tab, heading, about, submit: submitter, fields };
}

export function buildForms(submit) {
  buildModels();
  buildTraffic(() => labelled && labelForms(labelled));
  for (const [calc, definition] of Object.entries(CALCULATIONS)) {
    buildForm(calc, (form) => buildFields(definition.fields, calc, form), submit);
  }
  buildSides(forms[TABLE].form, forms[TABLE].fields);
  buildForm(GROUPS, buildGroups, submit);
}

function showModel(model) {
  shown.model = Object.hasOwn(MODELS, model) ? model : PLAIN_MODEL;
  for (const [name, choice] of Object.entries(models.choices)) {
    choice.radio.checked = name === shown.model;
    choice.box.hidden = name !== shown.model || MODELS[name].fields.length + MODELS[name].switches.length === 0;
  }
}

function showCalculation(calc, focus) {
  shown.calc = calc;
  for (const [name, parts] of Object.entries(forms)) {
    parts.form.hidden = name !== calc;
    parts.tab.setAttribute('aria-pressed', String(name === calc));
  }
  models.set.hidden = CALCULATIONS[calc]?.plainOnly === true;
  fitTraffic(calc);
  if (labelled) labelForms(labelled);
  if (focus) Object.values(forms[calc].fields)[0].input.focus();
}

function fillFields(fields, params) {
  for (const [name, { input }] of Object.entries(fields)) input.value = params.getAll(name).join(' ');
}

// The calculation's form, the model and the values as the address holds them.
export function showAddress(params, calc) {
  showCalculation(calc, false);
  // The trunk groups' table is not in the address: it stays as typed.
  if (calc !== GROUPS) fillFields(forms[calc].fields, params);
  if (calc === TABLE) showSides(params);
  showModel(modelOf(params));
  fillFields(models.fields, params);
  for (const [name, { input }] of Object.entries(models.switches)) input.checked = switchedOn(params.get(name));
  showTraffic(params, conversionOf(params, calc), carriedOn(params, calc));
  fitTraffic(calc);
}

// The field of a parameter: the calculation's own, the models' or a conversion's.
const fieldOf = (calc, name) => forms[calc].fields[name] ?? models.fields[name] ?? trafficFields()[name];

// The values of a field: what is typed, split at blanks, each one a value of the parameter; a
// field not shown (the side of the table not chosen) has none.
const valuesOf = (input) => (input.closest('.field')?.hidden ? [] : input.value.split(/\s+/).filter((v) => v !== ''));

// The address of what the calculation's form and the model's fields hold.
export function addressOfForm(calc, lang) {
  return addressOf({
    calc,
    model: shown.model,
    valuesOf: (name) => valuesOf(fieldOf(calc, name).input),
    switched: (name) => (name === CARRIED_SWITCH ? carriedChecked() : models.switches[name].input.checked),
    conversion: shownConversion(),
    lang,
  });
}

// The fields' labels and hints; a load (or a carried traffic) given through a conversion is
// named in its terms: calls, minutes, CCS.
function labelFields(fields, t, calc) {
  const conversion = shownConversion();
  for (const [name, field] of Object.entries(fields)) {
    field.label.textContent = t.fieldsIn[conversion]?.[name] ?? textOf(t.fields, name);
    field.hint.textContent = t.hintsFor[calc]?.[name] ?? t.hintsIn[conversion]?.[name] ?? t.hints[name] ?? '';
  }
}

export function labelForms(t) {
  labelled = t;
  for (const [calc, parts] of Object.entries(forms)) {
    parts.tab.textContent = t.calc[calc];
    parts.heading.textContent = t.calc[calc];
    parts.about.textContent = t.about[calc];
    parts.submit.textContent = t.calculate;
    if (calc !== GROUPS) labelFields(parts.fields, t, calc);
  }
  labelGroups(t);
  labelSides(t);
  labelTraffic(t);
  models.legend.textContent = t.model;
  for (const [model, choice] of Object.entries(models.choices)) choice.label.textContent = t.models[model];
  labelFields(models.fields, t, null);
  for (const [name, { label }] of Object.entries(models.switches)) label.textContent = textOf(t.switches, name);
}

// The server's refusal ({ parameter, value, error }, or null) beside its field, or else in the
// status line; the page's own words first, the server's under them in English. Returns whether
// it went into the status line.
export function showRefusal(refusal, t, lang) {
  const everyField = [...Object.values(forms).flatMap((parts) => Object.values(parts.fields)),
    ...Object.values(models.fields), ...Object.values(trafficFields())];
  for (const field of everyField) {
    field.refusal.replaceChildren();
    field.input.removeAttribute('aria-invalid');
  }
  if (refusal === null) return false;
  const field = fieldOf(shown.calc, refusal.parameter);
  const target = field ? field.refusal : $('status');
  if (field) field.input.setAttribute('aria-invalid', 'true');
  if (refusal.value === '') {
    target.textContent = t.missing;
    return !field;
  }
  // A rule of the model's own on this value (a total traffic of the sources stays below their
  // number), unless its switch is on, in the model's words.
  const rule = MODELS[shown.model].rules.find((r) => r.parameter === refusal.parameter &&
    !(r.unless !== '' && models.switches[r.unless].input.checked));
  // Without a field (a switch, the format) the server's words are the only ones.
  const ownText = rule ? t.modelRules[shown.model][rule.parameter] : field && t.refused[refusal.parameter];
  const own = element('span', { textContent: ownText ?? refusal.error });
  const typed = element('span', { className: 'typed' });
  typed.append(`${t.youTyped} `, element('code', { textContent: refusal.value }));
  const parts = [own, element('br'), typed];
  if (lang === 'en' && ownText) {
    parts.push(element('br'), element('small', { textContent: refusal.error }));
  }
  target.replaceChildren(...parts);
  return !field;
}
