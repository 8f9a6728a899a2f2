// How the loads are given, which the calculations share: in Erlangs or as one conversion of what
// is measured (one at a time, so a choice), the conversion's own value beside it, and the switch
// of the carried traffic and occupancy columns. The offered load takes Erlangs or CCS only, and
// carries its traffic as a value of its own. The trunk groups take them all, for every group
// whose table does not give its own calls or minutes.
import { $, element, textOf } from './dom.js';
import { buildChoice, buildField, buildSwitch } from './fields.js';
import { CALCULATIONS, CARRIED_SWITCH, CONVERSIONS, ERLANGS } from './models.js';

const traffic = {
  shown: ERLANGS,
  set: null,
  legend: null,
  choices: {},  // conversion -> { radio, label, choice }
  fields: {},   // the conversions' own values: parameter -> parts
  carried: null,
};

export const shownConversion = () => traffic.shown;
export const trafficFields = () => traffic.fields;
export const carriedChecked = () => traffic.carried.input.checked;

// changed() is called when another conversion is chosen, as it names the loads anew.
export function buildTraffic(changed) {
  const set = element('fieldset', { id: 'traffic-set', className: 'model' });
  const legend = element('legend');
  const radios = element('div', { className: 'choices' });
  const boxes = element('div', { className: 'model-fields' });
  for (const [name, conversion] of Object.entries(CONVERSIONS)) {
    const parts = buildChoice(`traffic-choice-${name}`, 'traffic', name);
    parts.radio.addEventListener('change', () => {
      chooseConversion(parts.radio.value);
      changed();
    });
    radios.append(parts.choice);
    traffic.choices[name] = parts;
    if (conversion?.field) {
      const { field, parts: fieldParts } = buildField(`traffic-${conversion.parameter}`, conversion.parameter);
      boxes.append(field);
      traffic.fields[conversion.parameter] = { ...fieldParts, box: field };
    }
  }
  const switchBox = element('div', { className: 'model-box' });
  traffic.carried = buildSwitch(`traffic-${CARRIED_SWITCH}`, CARRIED_SWITCH, switchBox);
  set.append(legend, radios, boxes, switchBox);
  $('traffic').append(set);
  Object.assign(traffic, { set, legend });
}

function chooseConversion(name) {
  traffic.shown = Object.hasOwn(CONVERSIONS, name) ? name : ERLANGS;
  for (const [choice, parts] of Object.entries(traffic.choices)) parts.radio.checked = choice === traffic.shown;
  for (const [parameter, parts] of Object.entries(traffic.fields)) {
    parts.box.hidden = CONVERSIONS[traffic.shown]?.parameter !== parameter;
  }
}

// What the calculation takes of it: every choice but the offered load, which has no field of a
// conversion and no switch, and the capacity table, which has no switch.
export function fitTraffic(calc) {
  const plainOnly = CALCULATIONS[calc]?.plainOnly === true;
  for (const [name, parts] of Object.entries(traffic.choices)) {
    parts.choice.hidden = plainOnly && CONVERSIONS[name]?.field === true;
  }
  traffic.carried.line.hidden = plainOnly || CALCULATIONS[calc]?.noCarried === true;
  if (plainOnly && CONVERSIONS[traffic.shown]?.field) chooseConversion(ERLANGS);
}

// The conversion, its value and the switch as the address holds them.
export function showTraffic(params, conversion, carried) {
  chooseConversion(conversion);
  for (const [parameter, parts] of Object.entries(traffic.fields)) {
    parts.input.value = params.getAll(parameter).join(' ');
  }
  traffic.carried.input.checked = carried;
}

export function labelTraffic(t) {
  traffic.legend.textContent = t.traffic;
  for (const [name, parts] of Object.entries(traffic.choices)) parts.label.textContent = t.conversions[name];
  for (const [parameter, parts] of Object.entries(traffic.fields)) {
    parts.label.textContent = textOf(t.fields, parameter);
    parts.hint.textContent = t.hints[parameter] ?? '';
  }
  traffic.carried.label.textContent = t.switches[CARRIED_SWITCH];
}
