// What the page offers, as the API names it; the forms, the address and the chart are read from
// these two tables.
//
// The three calculations: the fields each one asks for (query parameters of /api/NAME, in order)
// and how its chart is drawn.
export const CALCULATIONS = {
  lines: { fields: ['loss', 'load'], chart: { x: 'load', y: 'lines', group: 'loss', stepped: true } },
  loss: { fields: ['lines', 'load'], chart: { x: 'load', y: 'blocking', group: 'lines', log: true } },
  load: { fields: ['lines', 'loss'], chart: { x: 'lines', y: 'load', group: 'loss' } },
};
export const FIRST_CALCULATION = 'lines';

// The loss models, from the server's table (GET /api/models) in its order, plain Erlang B first:
// each with its fields and switches, which are query parameters of the API with the command
// line's meaning, the columns of its own whose values draw curves of their own (a range of
// shares of retries), and its own rules on the calculation's values, which the page words in
// the model's terms (texts.js: modelRules).
const table = await (await fetch('/api/models')).json();
export const MODELS = Object.fromEntries(table.models.map((model) => [model.name, model]));
export const PLAIN_MODEL = table.models[0].name;
