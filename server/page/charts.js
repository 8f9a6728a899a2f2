// The chart of the rows, drawn by Chart.js (a classic script before the modules): one curve per
// value of the calculation's group column, each point the row it stands for.
import { $, textOf } from './dom.js';
import { CALCULATIONS, MODELS } from './models.js';
import { cellText, columnsOf } from './table.js';

const COLOURS = ['#0b5cad', '#c2410c', '#15803d', '#7e22ce', '#b91c1c', '#0e7490', '#a16207', '#be185d'];
// The models' own columns that part the curves further, after the group column.
const CURVE_COLUMNS = Object.values(MODELS).flatMap((model) => model.curves);

let drawn = null;

// The legend of a row's curve: its group's value, then each of the models' curve columns it has.
function curveOf(row, group, t) {
  return [group, ...CURVE_COLUMNS.filter((name) => row[name] !== undefined)]
    .map((name) => t.series[name](cellText(row[name])))
    .join('');
}

// One dataset per curve; each point keeps the index of its row, which the tooltip shows whole.
function datasetsOf(rows, chart, t) {
  const curves = new Map();
  rows.forEach((row, index) => {
    const x = row[chart.x];
    const y = row[chart.y];
    if (x === null || y === null || (chart.log && Number(y) <= 0)) return;
    const key = curveOf(row, chart.group, t);
    if (!curves.has(key)) curves.set(key, []);
    curves.get(key).push({ x: Number(x), y: Number(y), row: index });
  });
  return [...curves].map(([key, points], i) => ({
    label: key,
    data: points,
    stepped: chart.stepped ? 'after' : false,
    borderColor: COLOURS[i % COLOURS.length],
    backgroundColor: COLOURS[i % COLOURS.length],
    pointRadius: points.length > 60 ? 0 : 3,
    pointHitRadius: 6,
    borderWidth: 2,
  }));
}

// A logarithmic axis is labelled at its powers of ten only, as 1E-3.
function powerOfTen(value) {
  const exponent = Math.round(Math.log10(value));
  return Math.abs(Math.log10(value) - exponent) < 1e-9 ? `1E${exponent}` : '';
}

// A row as the tooltip lists it: each column with a value, under its head.
const rowText = (row, columns, t) => columns
  .filter((name) => row[name] !== null)
  .map((name) => `${textOf(t.columns, name)}: ${cellText(row[name])}`);

export function renderChart(rows, calc, t) {
  if (drawn) {
    drawn.destroy();
    drawn = null;
  }
  const figure = $('chart').closest('figure');
  figure.hidden = !rows || rows.length === 0 || typeof Chart === 'undefined';
  if (figure.hidden) return;
  const chart = CALCULATIONS[calc].chart;
  $('chart-caption').textContent = t.chart[calc];
  $('chart').setAttribute('aria-label', t.chart[calc]);
  const columns = columnsOf(rows);
  drawn = new Chart($('chart'), {
    type: 'line',
    data: { datasets: datasetsOf(rows, chart, t) },
    options: {
      animation: false,
      maintainAspectRatio: false,
      interaction: { mode: 'nearest', intersect: false },
      scales: {
        x: { type: 'linear', title: { display: true, text: t.columns[chart.x] } },
        y: {
          type: chart.log ? 'logarithmic' : 'linear',
          title: { display: true, text: t.columns[chart.y] },
          ticks: chart.log ? { callback: powerOfTen } : {},
        },
      },
      plugins: {
        tooltip: {
          callbacks: {
            title: () => '',
            label: (context) => rowText(rows[context.raw.row], columns, t),
          },
        },
      },
    },
  });
}
