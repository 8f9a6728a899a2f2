// The chart of the rows, drawn by Chart.js (a classic script before the modules): one curve per
// value of the calculation's group column and of the model's values, each point the row it
// stands for. Its legend is the page's own list, whose lines wrap where the canvas's would be cut.
import { $, element, textOf } from './dom.js';
import { CALCULATIONS } from './models.js';
import { cellText, columnsOf } from './table.js';

// The curves' colours are style.css's --curve-N, one place for the canvas and the legend.
const CURVE_COLOURS = 8;
const colourOf = (index) => getComputedStyle(document.documentElement)
  .getPropertyValue(`--curve-${index % CURVE_COLOURS}`).trim();

let drawn = null;

// The legend of a row's curve: every value that draws it (its group's, then the model's own: a
// share of retries, a number of sources), then each switch that is on, as each changes the curve.
function curveOf(row, group, curve, t) {
  const values = [group, ...curve.model.fields.filter((name) => cellText(row[name]) !== '')]
    .map((name) => t.series[name](cellText(row[name])));
  return [...values, ...curve.switches.map((name) => textOf(t.curveSwitches, name))].join(', ');
}

// One dataset per curve; each point keeps the index of its row, which the tooltip shows whole.
function datasetsOf(rows, chart, curve, t) {
  const curves = new Map();
  rows.forEach((row, index) => {
    const x = row[chart.x];
    const y = row[chart.y];
    if (x === null || y === null || (chart.log && Number(y) <= 0)) return;
    const key = curveOf(row, chart.group, curve, t);
    if (!curves.has(key)) curves.set(key, []);
    curves.get(key).push({ x: Number(x), y: Number(y), row: index });
  });
  return [...curves].map(([key, points], i) => ({
    label: key,
    data: points,
    stepped: chart.stepped ? 'after' : false,
    borderColor: colourOf(i),
    backgroundColor: colourOf(i),
    pointRadius: points.length > 60 ? 0 : 3,
    pointHitRadius: 6,
    borderWidth: 2,
  }));
}

// A button for each curve, in its colour, that shows or hides it.
function renderLegend(chart, t) {
  const items = chart.data.datasets.map((dataset, index) => {
    const button = element('button', { type: 'button', textContent: dataset.label });
    button.className = `curve curve-${index % CURVE_COLOURS}`;
    button.setAttribute('aria-pressed', 'true');
    button.addEventListener('click', () => {
      const visible = !chart.isDatasetVisible(index);
      chart.setDatasetVisibility(index, visible);
      button.setAttribute('aria-pressed', String(visible));
      chart.update();
    });
    const item = element('li');
    item.append(button);
    return item;
  });
  $('legend').replaceChildren(...items);
  $('legend').setAttribute('aria-label', t.legend);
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

// The chart of the rows of calc; curve holds the model in use and the switches that are on.
export function renderChart(rows, calc, curve, t) {
  if (drawn) {
    drawn.destroy();
    drawn = null;
  }
  const figure = $('chart').closest('figure');
  // The trunk groups' rows are each a question of their own: they draw no curves.
  const chart = CALCULATIONS[calc]?.chart;
  figure.hidden = !rows || rows.length === 0 || typeof Chart === 'undefined' || !chart;
  if (figure.hidden) return;
  $('chart-caption').textContent = t.chart[calc];
  $('chart').setAttribute('aria-label', t.chart[calc]);
  const columns = columnsOf(rows);
  drawn = new Chart($('chart'), {
    type: 'line',
    data: { datasets: datasetsOf(rows, chart, curve, t) },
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
        legend: { display: false },
        tooltip: {
          callbacks: {
            title: () => '',
            label: (context) => rowText(rows[context.raw.row], columns, t),
          },
        },
      },
    },
  });
  renderLegend(drawn, t);
}
