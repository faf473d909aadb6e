'use strict';

const page = (title, body) => `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>${title} – Quivo</title>
<style>body{font-family:system-ui,sans-serif;max-width:720px;margin:2rem auto;padding:0 1rem;line-height:1.55;color:#222}h1{font-size:1.6rem}</style>
</head><body><h1>${title}</h1>${body}<p><small>Last updated: 2025-01-01</small></p></body></html>`;

const PRIVACY = page('Privacy Policy', `
<p>Quivo keeps the data a shop enters — products, customers, sales, suppliers and staff accounts — on the shop's own server. It is used only to run the shop's point of sale and is not sold or shared.</p>
<p>Customer names and mobile numbers are stored so the shop can find its customers again, keep wallet credit and dues, and send receipts on request.</p>
<p>Passwords are stored only as one-way hashes. Sign-in sessions expire and can be ended by signing out.</p>
<p>The app may send anonymous usage events (for example, that a sale was completed) to help improve it.</p>
<p>To have data corrected or removed, contact the shop owner who runs this server.</p>`);

const TERMS = page('Terms &amp; Conditions', `
<p>By using Quivo you agree to use it for lawful business purposes and to keep your sign-in details secret.</p>
<p>The shop owner is responsible for the correctness of prices, taxes and stock figures entered, and for the receipts issued to customers.</p>
<p>The software is provided as is, without warranty of any kind. Keep regular backups of the server's data folder.</p>
<p>Accounts that misuse the service may be deactivated by the platform operator.</p>`);

module.exports = {
  privacy: (_req, res) => res.type('html').send(PRIVACY),
  terms: (_req, res) => res.type('html').send(TERMS),
};
