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

// The loss models: plain Erlang B, or one of the two with its fields and switches, which are
// query parameters of the API with the command line's meaning, and the columns of its own whose
// values draw curves of their own (a range of shares of retries).
export const MODELS = {
  plain: { fields: [], switches: [], curves: [] },
  retries: { fields: ['recall'], switches: [], curves: ['recall'] },
  sources: { fields: ['sources'], switches: ['per_idle_source', 'time_congestion'], curves: [] },
};
export const PLAIN_MODEL = 'plain';
