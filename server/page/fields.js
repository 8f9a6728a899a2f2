// The parts that the forms are made of: a labelled text field with its hint and the place for a
// refusal of its value, and a labelled switch.
import { element } from './dom.js';

// A labelled text field (or, as tag, a textarea) with its hint and the place for a refusal.
export function buildField(id, name, tag = 'input') {
  const label = element('label', { htmlFor: id });
  const input = element(tag, { id, name, autocomplete: 'off', spellcheck: false });
  if (tag === 'input') input.type = 'text';
  const hint = element('small', { id: `${id}-hint`, className: 'hint' });
  const refusal = element('p', { id: `${id}-refusal`, className: 'refusal' });
  refusal.setAttribute('aria-live', 'polite');
  input.setAttribute('aria-describedby', `${hint.id} ${refusal.id}`);
  const field = element('div', { className: 'field' });
  field.append(label, input, hint, refusal);
  return { field, parts: { label, input, hint, refusal } };
}

// The fields of those names, appended to holder: name -> parts.
export function buildFields(names, prefix, holder) {
  const fields = {};
  for (const name of names) {
    const { field, parts } = buildField(`${prefix}-${name}`, name);
    holder.append(field);
    fields[name] = parts;
  }
  return fields;
}

// A checkbox with its label, appended to holder.
export function buildSwitch(id, name, holder) {
  const input = element('input', { type: 'checkbox', id, name });
  const label = element('label', { htmlFor: input.id });
  const line = element('span', { className: 'switch' });
  line.append(input, label);
  holder.append(line);
  return { input, label, line };
}

// A radio button with its label, in a span of its own.
export function buildChoice(id, name, value) {
  const radio = element('input', { type: 'radio', name, id, value });
  const label = element('label', { htmlFor: radio.id });
  const choice = element('span', { className: 'choice' });
  choice.append(radio, label);
  return { radio, label, choice };
}
