// What the page offers, as the API names it; the forms, the address and the chart are read from
// these two tables.
//
// The calculations: the fields each one asks for (query parameters of /api/NAME, in order) and
// how its chart is drawn. The offered load behind a carried traffic is plain Erlang B's only, and
// its values are Erlangs or CCS: the models and the other conversions are not offered with it.
export const CALCULATIONS = {
  lines: { fields: ['loss', 'load'], chart: { x: 'load', y: 'lines', group: 'loss', stepped: true } },
  loss: { fields: ['lines', 'load'], chart: { x: 'load', y: 'blocking', group: 'lines', log: true } },
  load: { fields: ['lines', 'loss'], chart: { x: 'lines', y: 'load', group: 'loss' } },
  offered: { fields: ['lines', 'carried'], chart: { x: 'carried', y: 'load', group: 'lines' }, plainOnly: true },
  // A capacity table: numbers of lines or loads down the side (one of the two is asked), the
  // losses across (the published grades unless given), its answers in the cells; no chart, and
  // no carried traffic, as its cells are loads or lines.
  table: { fields: ['lines', 'load', 'loss'], sides: ['lines', 'load'], noCarried: true },
};
export const TABLE = 'table';
export const FIRST_CALCULATION = 'lines';

// The trunk groups of a table, sent whole as the body of POST /api/groups: a tab of its own
// beside the calculations, whose rows come without a chart.
export const GROUPS = 'groups';

// How a load is given: in Erlangs, or one conversion of what is measured (the calls of the busy
// hour with their holding time, the minutes of a day with their busy-hour share, or CCS), each
// with the parameter and value that ask for it. The carried traffic of a row is a switch.
export const CONVERSIONS = {
  erlangs: null,
  holding: { parameter: 'holding', field: true },
  busy_hour_share: { parameter: 'busy_hour_share', field: true },
  ccs: { parameter: 'unit', value: 'ccs' },
};
export const ERLANGS = 'erlangs';
export const CARRIED_SWITCH = 'carried';

// The loss models, from the server's table (GET /api/models) in its order, plain Erlang B first:
// each with its fields and switches, which are query parameters of the API with the command
// line's meaning, the columns of its own whose values draw curves of their own (a range of
// shares of retries), and its own rules on the calculation's values, which the page words in
// the model's terms (texts.js: modelRules).
const table = await (await fetch('/api/models')).json();
export const MODELS = Object.fromEntries(table.models.map((model) => [model.name, model]));
export const PLAIN_MODEL = table.models[0].name;
