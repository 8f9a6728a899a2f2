// The trunk groups' form: a table pasted, or a CSV file chosen, whose text the field then holds
// so that it can be looked over before it is sent. The server reads it as the command line reads
// --input and names every refused line, FILE:LINE:FIELD, which is listed under the field.
import { element } from './dom.js';
import { buildField } from './fields.js';

const groups = { parts: null, file: null, fileLabel: null, refused: null, heading: null };

export const groupsTable = () => groups.parts.input.value;

// The body of the form: the field of the table, the choice of a file, and the list of refused
// lines. Returns the form's fields.
export function buildGroups(form) {
  const { field, parts } = buildField('groups-table', 'table', 'textarea');
  parts.input.rows = 8;
  parts.input.wrap = 'off';
  field.classList.add('table-field');
  const file = element('input', { type: 'file', id: 'groups-file', accept: '.csv,.tsv,.txt,text/csv' });
  const fileLabel = element('label', { htmlFor: file.id });
  file.addEventListener('change', async () => {
    if (file.files.length === 0) return;
    parts.input.value = await file.files[0].text();
    parts.input.dispatchEvent(new Event('input'));
  });
  const choose = element('div', { className: 'field file' });
  choose.append(fileLabel, file);
  const refused = element('div', { id: 'groups-refused', className: 'refusal' });
  refused.setAttribute('aria-live', 'polite');
  const heading = element('p');
  const list = element('ul');
  refused.append(heading, list);
  refused.hidden = true;
  form.append(field, choose, refused);
  Object.assign(groups, { parts, file, fileLabel, refused, heading, list });
  return { table: parts };
}

export function labelGroups(t) {
  groups.parts.label.textContent = t.fields.table;
  groups.parts.hint.textContent = t.hints.table;
  groups.parts.input.placeholder = t.groupsExample;
  groups.fileLabel.textContent = t.chooseFile;
}

// The server's refusal of the table ({ error, refused: [line...], more }, or null): the page's
// own heading, then every refused line as the server names it, then how many more there are.
export function showGroupsRefusal(refusal, t) {
  groups.refused.hidden = refusal === null;
  if (refusal === null) {
    groups.parts.input.removeAttribute('aria-invalid');
    groups.list.replaceChildren();
    return;
  }
  groups.parts.input.setAttribute('aria-invalid', 'true');
  groups.heading.textContent = t.groupsRefused;
  const items = refusal.refused.map((line) => element('li', { textContent: line }));
  if (refusal.more > 0) items.push(element('li', { className: 'more', textContent: t.moreRefused(refusal.more) }));
  groups.list.replaceChildren(...items);
}
