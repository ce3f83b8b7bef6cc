// Real-browser test of the admin panel page (assets/admin.html) against the
// real admin server running over a fake application state
// (zentari_fake_panel_server), driven in Debian's Chromium by playwright-core.
//
// Environment (set by run.sh):
//   ZENTARI_FAKE_SERVER  path of zentari_fake_panel_server (required)
//   ZENTARI_ASSETS_DIR   folder holding admin.html (required)
//   ZENTARI_WEB_OUT      folder for the screenshots (default: the current folder)
//   CHROMIUM             browser executable (default /usr/bin/chromium)
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const SERVER = process.env.ZENTARI_FAKE_SERVER;
const ASSETS = process.env.ZENTARI_ASSETS_DIR;
const OUT = process.env.ZENTARI_WEB_OUT || process.cwd();
const BROWSER = process.env.CHROMIUM || '/usr/bin/chromium';
const PIN = '482913';
const WRONG_PIN = '111111';

// Keys of the default document, in their stored order.
const DEFAULT_KEYS = [
  'version', 'name', 'locationText', 'logo', 'accent', 'iqamah', 'solatMinutes',
  'khutbahMinutes', 'jumaatSolatMinutes', 'petugas', 'tabung', 'qr', 'announcements',
  'slides', 'verses', 'slideSeconds', 'beep', 'azanAudio', 'rest', 'puasaReminder', 'jawi',
];
// Keys the panel does not know: they must come back unchanged, after the
// default keys and in this order (not alphabetical, so a rebuilt or sorted
// document would show).
const EXTRA = { catatanJawatankuasa: { nota: 'Mesyuarat <AJK> & "bulanan"', senarai: [1, 2, 3] }, aturanLama: 'x' };

// A valid 4x3 RGB PNG: three stripes (gold, dark green-black, green).
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAGElEQVR42mN4cbwKjhh4RYTgiEE6TgGOADmsC9W09gZhAAAAAElFTkSuQmCC',
  'base64');

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const ZONE = { code: 'WLY01', label: 'Kuala Lumpur, Putrajaya' };

function startServer(port, dataDir, extraArgs = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(SERVER, ['--port', String(port), '--pin', PIN, '--data-dir', dataDir, '--assets-dir', ASSETS, ...extraArgs],
      { stdio: ['pipe', 'pipe', 'pipe'], env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
    let out = '';
    let err = '';
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error('server did not print LISTENING within 30 s\n' + out + err)); }, 30000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^LISTENING (\d+)\s*$/m.exec(out);
      if (m) { clearTimeout(timer); resolve({ child, port: Number(m[1]) }); }
    });
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', (e) => { clearTimeout(timer); reject(e); });
    child.on('exit', (code, sig) => { clearTimeout(timer); reject(new Error(`server exited early (${code ?? sig})\n${out}${err}`)); });
  });
}

function stopServer(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) { resolve(); return; }
    const kill = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => { clearTimeout(kill); resolve(); });
    child.stdin.end();
    child.kill('SIGTERM');
  });
}

describe('admin panel in a phone browser', () => {
  let tmp, server, base, browser, context, page;
  const requests = [];

  async function api(method, route, body) {
    const res = await fetch(base + route, {
      method,
      headers: { 'X-Pin': PIN, ...(body ? { 'Content-Type': 'application/json' } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    const text = await res.text();
    assert.equal(res.status, 200, `${method} ${route}: ${res.status} ${text}`);
    return JSON.parse(text);
  }
  const saveMsg = () => page.locator('#save-msg');

  before(async () => {
    assert.ok(SERVER && fs.existsSync(SERVER), 'ZENTARI_FAKE_SERVER must name the zentari_fake_panel_server executable');
    assert.ok(ASSETS && fs.existsSync(path.join(ASSETS, 'admin.html')), 'ZENTARI_ASSETS_DIR must hold admin.html');
    assert.ok(fs.existsSync(BROWSER), `${BROWSER} is missing (scripts/deps.sh test installs chromium)`);
    tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'zentari-web-'));
    const dataDir = path.join(tmp, 'data');
    fs.mkdirSync(dataDir);
    const started = await startServer(await freePort(), dataDir, ['--zone', ZONE.code, '--zone-label', ZONE.label]);
    server = started.child;
    base = `http://127.0.0.1:${started.port}`;

    // Seed a key the panel does not know, through the API itself.
    const { config } = await api('GET', '/api/config');
    assert.deepEqual(Object.keys(config), DEFAULT_KEYS, 'the fake server starts from the default document');
    await api('POST', '/api/config', { config: { ...config, ...EXTRA } });

    browser = await chromium.launch({
      executablePath: BROWSER,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    context = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: 'ms-MY',
    });
    page = await context.newPage();
    page.setDefaultTimeout(15000);
    page.on('request', (r) => requests.push(r.url()));
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) await stopServer(server);
    if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
  });

  it('shows the display status before the PIN', async () => {
    const status = await (await fetch(base + '/api/status')).json();
    await page.goto(base + '/');
    await assert.doesNotReject(page.locator('#st-name').getByText(status.name, { exact: true }).waitFor());
    assert.equal(status.role, 'utama');
    assert.equal(await page.locator('#st-role').textContent(), 'Paparan utama');
    assert.equal(await page.locator('#st-zone').textContent(), `${ZONE.label} (${ZONE.code})`);
    assert.equal(await page.locator('#pendua-notice').isVisible(), false);
    assert.equal(await page.getByLabel('PIN', { exact: true }).isVisible(), true);
    assert.equal(await page.locator('#editor').isVisible(), false);
  });

  it('a wrong PIN gives the Malay message and no editor', async () => {
    await page.getByLabel('PIN', { exact: true }).fill(WRONG_PIN);
    await page.getByRole('button', { name: 'Masuk' }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.equal((await alert.textContent()).trim(), 'PIN salah. Sila cuba lagi.');
    assert.equal(await page.locator('#editor').isVisible(), false);
    assert.equal(await page.evaluate(() => sessionStorage.getItem('zentari.pin')), null);
  });

  it('the right PIN loads the document', async () => {
    const { config } = await api('GET', '/api/config');
    await page.getByLabel('PIN', { exact: true }).fill(PIN);
    await page.getByRole('button', { name: 'Masuk' }).click();
    const name = page.getByLabel('Nama masjid');
    await name.waitFor();
    assert.equal(await name.inputValue(), config.name);
    assert.equal(await page.getByRole('alert').isVisible(), false);
    assert.equal(await page.evaluate(() => sessionStorage.getItem('zentari.pin')), PIN);
    assert.equal(await page.getByLabel('Iqamah Maghrib').inputValue(), String(config.iqamah.maghrib));
    const ar = page.getByLabel('Teks Arab ayat 1');
    assert.equal(await ar.inputValue(), config.verses[0].ar);
    assert.equal(await ar.getAttribute('dir'), 'rtl');
    assert.equal(await page.locator('#sec-ayat li.item').count(), config.verses.length);
    assert.equal(await page.getByRole('radio', { name: 'Rumah' }).isChecked(), true);
  });

  it('edits are saved with the mode, keeping unknown keys and key order', async () => {
    const before = await api('GET', '/api/config');
    const newName = 'Masjid Al-Hidayah <b>Ujian</b> & "Kg. Baru"';
    const firstAnn = 'Gotong-royong membersihkan masjid pada hari Sabtu.';
    const secondAnn = 'Kuliah Maghrib setiap malam Jumaat.';

    await page.getByLabel('Nama masjid').fill(newName);
    await page.getByLabel('Iqamah Subuh').fill('18');
    await page.getByLabel('Teks pengumuman 1').fill(firstAnn);
    await page.getByRole('button', { name: 'Tambah pengumuman' }).click();
    await page.getByLabel('Teks pengumuman 2').fill(secondAnn);
    await page.getByRole('button', { name: 'Naik pengumuman 2' }).click();
    // The first announcement is now second: hide it.
    assert.equal(await page.getByLabel('Teks pengumuman 2').inputValue(), firstAnn);
    await page.getByRole('switch', { name: 'Papar pengumuman 2' }).uncheck();
    await page.getByRole('radio', { name: 'Masjid' }).check();
    await page.getByRole('button', { name: 'Simpan' }).click();

    const expectedVersion = before.config.version + 1;
    await saveMsg().getByText(`Disimpan · versi ${expectedVersion}`, { exact: true }).waitFor();

    const afterSave = await api('GET', '/api/config');
    const c = afterSave.config;
    assert.equal(c.version, expectedVersion);
    assert.equal(c.name, newName);
    assert.deepEqual(c.iqamah, { ...before.config.iqamah, subuh: 18 });
    assert.deepEqual(c.announcements, [{ text: secondAnn, active: true }, { text: firstAnn, active: false }]);
    assert.equal(afterSave.mode, 'masjid');
    // Everything not edited is as it was, unknown key included, in the same key order.
    assert.deepEqual(Object.keys(before.config), [...DEFAULT_KEYS, ...Object.keys(EXTRA)]);
    assert.deepEqual(Object.keys(c), [...DEFAULT_KEYS, ...Object.keys(EXTRA)]);
    for (const [k, v] of Object.entries(EXTRA)) assert.deepEqual(c[k], v, `unknown key ${k}`);
    for (const k of DEFAULT_KEYS.filter((k) => !['version', 'name', 'iqamah', 'announcements'].includes(k))) {
      assert.deepEqual(c[k], before.config[k], `key ${k} changed`);
    }
    // The name is shown as text, never as markup.
    assert.equal(await page.locator('#hdr-name').textContent(), newName);
    assert.equal(await page.locator('b').count(), 0);
  });

  it('an uploaded logo is previewed and saved into the document', async () => {
    const before = await api('GET', '/api/config');
    const section = page.locator('#sec-umum');
    await page.getByLabel('Muat naik logo', { exact: true }).setInputFiles({ name: 'Logo Masjid.PNG', mimeType: 'image/png', buffer: PNG });
    await section.locator('.pct').getByText('100%', { exact: true }).waitFor();
    const preview = section.getByRole('img', { name: 'Pratonton logo' });
    await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await preview.elementHandle());
    assert.equal(await preview.evaluate((img) => img.naturalWidth), 4);
    const shown = (await section.locator('.media-name').first().textContent()).trim();
    assert.match(shown, /^\d{13}\.png$/);

    await page.getByRole('button', { name: 'Simpan' }).click();
    await saveMsg().getByText(`Disimpan · versi ${before.config.version + 1}`, { exact: true }).waitFor();
    const { config } = await api('GET', '/api/config');
    assert.equal(config.logo, shown);
    const media = await fetch(`${base}/media/${config.logo}`);
    assert.equal(media.status, 200);
    assert.deepEqual(Buffer.from(await media.arrayBuffer()), PNG);
  });

  it('an image slide gets its uploaded picture', async () => {
    const before = await api('GET', '/api/config');
    await page.getByRole('button', { name: 'Tambah slaid' }).click();
    await page.getByLabel('Jenis slaid 1').selectOption('image');
    await page.getByLabel('Kapsyen gambar slaid 1').fill('Majlis berbuka puasa');
    assert.equal(await page.getByLabel('Baris kedua slaid 1').isVisible(), false);
    await page.getByLabel('Muat naik gambar slaid 1', { exact: true }).setInputFiles({ name: 'iftar.png', mimeType: 'image/png', buffer: PNG });
    const preview = page.getByRole('img', { name: 'Pratonton gambar slaid 1' });
    await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await preview.elementHandle());
    await page.getByRole('button', { name: 'Simpan' }).click();
    await saveMsg().getByText(`Disimpan · versi ${before.config.version + 1}`, { exact: true }).waitFor();
    const { config } = await api('GET', '/api/config');
    assert.equal(config.slides.length, 1);
    const s = config.slides[0];
    assert.equal(s.type, 'image');
    assert.equal(s.title, 'Majlis berbuka puasa');
    assert.equal(s.active, true);
    assert.match(s.image, /^\d{13}\.png$/);
    assert.notEqual(s.image, config.logo);
  });

  it('the PIN is kept for the session across a reload', async () => {
    const { config } = await api('GET', '/api/config');
    await page.reload();
    const name = page.getByLabel('Nama masjid');
    await name.waitFor();
    assert.equal(await name.inputValue(), config.name);
    assert.equal(await page.getByRole('radio', { name: 'Masjid' }).isChecked(), true);
    assert.equal(await page.getByLabel('PIN', { exact: true }).isVisible(), false);
  });

  it('is laid out for the phone and every control is labelled', async () => {
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `page is ${overflow}px wider than the phone`);
    const unlabelled = await page.evaluate(() => [...document.querySelectorAll('#editor input, #editor textarea, #editor select')]
      .filter((e) => e.labels.length === 0 && !e.getAttribute('aria-label')).map((e) => e.outerHTML));
    assert.deepEqual(unlabelled, []);
    const small = await page.evaluate(() => [...document.querySelectorAll('#editor button, #savebar button')]
      .filter((b) => b.offsetParent !== null && b.getBoundingClientRect().height < 44).map((b) => b.textContent.trim()));
    assert.deepEqual(small, []);

    await page.evaluate(() => window.scrollTo(0, 0));
    fs.mkdirSync(OUT, { recursive: true });
    const shot = await page.screenshot();
    fs.writeFileSync(path.join(OUT, 'panel-phone.png'), shot);
    fs.writeFileSync('/tmp/panel-phone.png', shot);
    const full = await page.screenshot({ fullPage: true });
    fs.writeFileSync(path.join(OUT, 'panel-phone-full.png'), full);
    fs.writeFileSync('/tmp/panel-phone-full.png', full);
    assert.ok(shot.length > 1000);
  });

  it('upload and save errors from the display are shown in Malay', async () => {
    await page.route('**/api/media', (r) => r.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"Fail terlalu besar"}' }));
    await page.getByLabel('Muat naik kod QR', { exact: true }).setInputFiles({ name: 'qr.png', mimeType: 'image/png', buffer: PNG });
    await page.locator('#sec-petugas .media-msg').getByText('Fail terlalu besar', { exact: true }).waitFor();
    await page.unroute('**/api/media');

    await page.route('**/api/config', (r) => (r.request().method() === 'POST'
      ? r.fulfill({ status: 403, contentType: 'application/json', body: '{}' }) : r.continue()));
    await page.getByRole('button', { name: 'Simpan' }).click();
    await saveMsg().getByText('Mod paparan tidak sah', { exact: true }).waitFor();
    await page.unroute('**/api/config');

    await page.route('**/api/test-sound', (r) => r.abort('connectionrefused'));
    await page.getByRole('button', { name: 'Uji bunyi azan' }).click();
    await page.locator('#test-sound-msg').getByText('Tidak dapat menghubungi paparan. Semak sambungan Wi-Fi.', { exact: true }).waitFor();
    await page.unroute('**/api/test-sound');

    await page.getByRole('button', { name: 'Uji bunyi azan' }).click();
    await page.locator('#test-sound-msg').getByText('Bunyi ujian dimainkan pada paparan.', { exact: true }).waitFor();
  });

  it('a lock-out with Retry-After is explained in seconds or minutes', async () => {
    await page.evaluate(() => sessionStorage.clear());
    await page.route('**/api/config', (r) => r.fulfill({ status: 401, headers: { 'Retry-After': '300' }, contentType: 'application/json', body: '{"error":"PIN salah"}' }));
    await page.reload();
    await page.getByLabel('PIN', { exact: true }).fill(PIN);
    await page.getByRole('button', { name: 'Masuk' }).click();
    await page.getByRole('alert').getByText('Terlalu banyak cubaan. Sila tunggu 5 minit.', { exact: true }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Masuk' }).isDisabled(), true);

    await page.unroute('**/api/config');
    await page.route('**/api/config', (r) => r.fulfill({ status: 401, headers: { 'Retry-After': '45' }, contentType: 'application/json', body: '{"error":"PIN salah"}' }));
    await page.reload();
    await page.getByLabel('PIN', { exact: true }).fill(PIN);
    await page.getByRole('button', { name: 'Masuk' }).click();
    const text = (await page.getByRole('alert').textContent()).trim();
    assert.match(text, /^Terlalu banyak cubaan\. Sila tunggu 4[45] saat\.$/);
    await page.unroute('**/api/config');
  });

  it('a duplicate display warns that edits here are overwritten', async () => {
    // A second server, in the duplicate role and with no zone yet.
    const dir = path.join(tmp, 'pendua');
    fs.mkdirSync(dir);
    const dup = await startServer(await freePort(), dir, ['--role', 'pendua']);
    const dupBase = `http://127.0.0.1:${dup.port}`;
    const dupPage = await context.newPage();
    try {
      dupPage.on('request', (r) => { if (!r.url().startsWith(dupBase + '/') && !r.url().startsWith('data:')) requests.push(r.url()); });
      await dupPage.goto(dupBase + '/');
      const notice = dupPage.locator('#pendua-notice');
      await notice.waitFor();
      assert.match(await notice.textContent(), /pendua.*disalin daripada paparan utama.*ditimpa/s);
      assert.equal(await dupPage.locator('#st-role').textContent(), 'Paparan pendua (salinan)');
      assert.equal(await dupPage.locator('#st-zone').textContent(), 'Belum dikesan');
      // The notice stays in the editor too.
      await dupPage.getByLabel('PIN', { exact: true }).fill(PIN);
      await dupPage.getByRole('button', { name: 'Masuk' }).click();
      await dupPage.getByLabel('Nama masjid').waitFor();
      assert.equal(await dupPage.locator('#editor-pendua').isVisible(), true);
    } finally {
      await dupPage.close();
      await stopServer(dup.child);
    }
    // The main display shows no such notice.
    assert.equal(await page.locator('#pendua-notice').isVisible(), false);
  });

  it('sent every request to the display itself', () => {
    assert.ok(requests.length > 10);
    const foreign = requests.filter((u) => !u.startsWith(base + '/') && !u.startsWith('data:'));
    assert.deepEqual(foreign, []);
  });
});
