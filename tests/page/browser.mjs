// The calculator's page in a real headless chromium (Debian's), driven by playwright-core against
// the built program serving on a free loopback port: what the page tests share. Importing it
// exits with code 77, a skip, when chromium or playwright-core is missing, except in CI, where
// that is a failure; it starts the program and the browser before the tests and ends them after.
// Each test file ends by asserting that the page met none of the problems.
//
// node TEST.mjs PROGRAM [...]
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';

const [program] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));

function unavailable(why) {
  if (process.env.CI === 'true') {
    console.error(`page test cannot run in CI: ${why}`);
    process.exit(1);
  }
  console.log(`page test skipped: ${why}`);
  process.exit(77);
}

let chromiumPath = '';
try {
  chromiumPath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
} catch {
  unavailable('chromium not found on PATH (apt-get install chromium)');
}
if (!existsSync(join(here, 'node_modules', 'playwright-core'))) {
  unavailable(`playwright-core not installed (npm ci --prefix ${here})`);
}
const { chromium } = await import('playwright-core');
const { before, after } = await import('node:test');

let server;
let context;
export let base;
export let page;
export const problems = [];  // console errors, page errors and requests that leave the server
const profile = mkdtempSync(join(tmpdir(), 'erlang-lines-chromium-'));

before(async () => {
  server = spawn(program, ['serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no address line within 10 s')), 10000);
    createInterface({ input: server.stdout }).once('line', (text) => {
      clearTimeout(timer);
      resolve(text);
    });
  });
  assert.match(line, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  base = line;
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ];
  // chromium refuses its sandbox to root; only then is it left out.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args,
    acceptDownloads: true,
    locale: 'en-US',
    viewport: { width: 1200, height: 900 },
    timeout: 30000,
  });
  context.setDefaultTimeout(10000);
  page = context.pages()[0] ?? (await context.newPage());
  // A refused value is a 400, and a request beyond the limits a 413, that the browser reports
  // as a failed load; both are expected.
  page.on('console', (message) => {
    if (message.type() === 'error' && !/status of (400|413)\b/.test(message.text())) {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    if (!request.url().startsWith(base) && !request.url().startsWith('blob:')) {
      problems.push(`request elsewhere: ${request.url()}`);
    }
  });
});

after(async () => {
  await context?.close();
  server?.kill('SIGTERM');
  rmSync(profile, { recursive: true, force: true });
});

// The table as the page shows it: header texts, and the text of every cell.
export async function shownTable() {
  return page.evaluate(() => ({
    columns: [...document.querySelectorAll('#table thead th')].map((th) => th.dataset.column),
    headers: [...document.querySelectorAll('#table thead th')].map((th) => th.textContent),
    rows: [...document.querySelectorAll('#table tbody tr')].map((tr) =>
      [...tr.cells].map((td) => td.textContent)),
  }));
}

// The columns said once above the table, each as [column, value].
export async function shownGiven() {
  return page.$$eval('#given > div', (items) => items.map((item) =>
    [item.dataset.column, item.querySelector('dd').textContent]));
}

// The server's rows as a table: its columns, and every row's cells as text.
export const tableOf = (rows) => ({
  columns: rows.length ? Object.keys(rows[0]) : [],
  rows: rows.map((row) => Object.values(row).map((v) => (v === null ? '' : String(v)))),
});

// The server's own rows for the same query.
export async function serverTable(api) {
  const response = await fetch(new URL(api, base), { headers: { Host: new URL(base).host } });
  return tableOf((await response.json()).rows);
}

// The page shows the server's rows for the same query: the table holds the server's columns in
// its order but those empty in every row, which it leaves out, and those of one value in every
// row, which it says once above the table. Returns the columns said once.
export async function assertShowsServer(api) {
  return assertShowsRows(await serverTable(api), api);
}

// The same for the server's table of rows asked otherwise (api names the request).
export async function assertShowsRows(server, api) {
  const table = await shownTable();
  const given = await shownGiven();
  const cellsOf = (name) => server.rows.map((cells) => cells[server.columns.indexOf(name)]);
  assert.deepEqual(table.columns, server.columns.filter((name) => table.columns.includes(name)), api);
  assert.deepEqual(table.rows, server.rows.map((cells) =>
    table.columns.map((name) => cells[server.columns.indexOf(name)])), api);
  for (const [name, value] of given) {
    assert.ok(value !== '' && cellsOf(name).every((cell) => cell === value), `${api}: ${name}`);
  }
  const said = new Set([...table.columns, ...given.map(([name]) => name)]);
  for (const name of server.columns.filter((n) => !said.has(n))) {
    assert.ok(cellsOf(name).every((cell) => cell === ''), `${api}: ${name} left out`);
  }
  return given.map(([name]) => name);
}

export async function openAddress(query) {
  await page.goto(new URL(query, base).href);
  await page.waitForSelector('#table tbody tr');
}

// Each address opened shows its message in its node: every case [query, where, message].
export async function assertMessages(cases) {
  for (const [query, where, message] of cases) {
    await page.goto(new URL(`/?${query}`, base).href);
    await page.waitForFunction((at) => document.querySelector(at).textContent !== '', where);
    const shown = await page.textContent(where);
    assert.ok(shown.includes(message), `${query}: ${shown}`);
  }
}
