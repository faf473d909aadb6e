'use strict';
const crypto = require('node:crypto');

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

const bad = (message) => new HttpError(400, message);
const notFound = (what) => new HttpError(404, `${what} not found`);

// 24 hex characters, time-ordered prefix: ids sort roughly by creation and the
// client shows the last eight characters as a short order number.
function newId() {
  const t = Math.floor(Date.now() / 1000).toString(16).padStart(8, '0');
  return t + crypto.randomBytes(8).toString('hex');
}

const nowIso = () => new Date().toISOString();

function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

// Field readers used by every route. Multipart forms deliver numbers and
// booleans as text, so `loose` accepts their text forms too.
function readString(body, key, { required = false, max = 500, trim = true } = {}) {
  const v = body[key];
  if (v === undefined || v === null) {
    if (required) throw bad(`${key} is required`);
    return undefined;
  }
  if (typeof v !== 'string') throw bad(`${key} must be a string`);
  const s = trim ? v.trim() : v;
  if (required && s === '') throw bad(`${key} is required`);
  if (s.length > max) throw bad(`${key} is too long (at most ${max} characters)`);
  return s;
}

// At most `max` UTF-16 units, never ending in half of a surrogate pair.
function clip(s, max) {
  const out = s.slice(0, max);
  return /[\ud800-\udbff]$/.test(out) ? out.slice(0, -1) : out;
}

function readNumber(body, key, { required = false, min = -Infinity, max = Infinity, integer = false, loose = false } = {}) {
  let v = body[key];
  if (v === undefined || v === null || (loose && v === '')) {
    if (required) throw bad(`${key} is required`);
    return undefined;
  }
  if (loose && typeof v === 'string' && v.trim() !== '' && Number.isFinite(Number(v))) v = Number(v);
  if (typeof v !== 'number' || !Number.isFinite(v)) throw bad(`${key} must be a number`);
  if (integer && !Number.isInteger(v)) throw bad(`${key} must be a whole number`);
  if (v < min) throw bad(`${key} must be at least ${min}`);
  if (v > max) throw bad(`${key} must be at most ${max}`);
  return v;
}

function readBool(body, key, { loose = false } = {}) {
  const v = body[key];
  if (v === undefined || v === null) return undefined;
  if (typeof v === 'boolean') return v;
  if (loose && (v === 'true' || v === 'false')) return v === 'true';
  throw bad(`${key} must be true or false`);
}

function requireBody(req) {
  if (!isObject(req.body)) throw bad('Request body must be a JSON object');
  return req.body;
}

// Mobile numbers are matched in one international form: a leading "+" keeps
// its digits, ten plain digits are Indian numbers, longer ones get a "+".
function normalizeMobile(value) {
  if (value === undefined || value === null) return '';
  const trimmed = String(value).trim();
  if (!trimmed) return '';
  const digits = trimmed.replace(/\D/g, '');
  if (trimmed.startsWith('+')) return '+' + digits;
  if (digits.length === 10) return '+91' + digits;
  if (digits.length >= 11) return '+' + digits;
  return trimmed;
}

const MAX_PAGE = 100000;

function pageParams(query, { defLimit = 20, maxLimit = 100 } = {}) {
  let page = 1;
  if (query.page !== undefined && query.page !== '') {
    page = /^\d{1,6}$/.test(String(query.page)) ? Number(query.page) : 0;
    if (page < 1 || page > MAX_PAGE) throw bad(`page must be a whole number from 1 to ${MAX_PAGE}`);
  }
  let limit = parseInt(query.limit, 10) || defLimit;
  limit = Math.min(Math.max(limit, 1), maxLimit);
  return { page, limit, offset: (page - 1) * limit };
}

// Dates from the client may be local date-times without a zone; Date parses
// those as local time, which is what the shop means.
function parseDate(value, name) {
  if (value === undefined || value === null || value === '') return undefined;
  const d = new Date(String(value));
  if (Number.isNaN(d.getTime())) throw bad(`${name} is not a valid date`);
  return d;
}

const round2 = (n) => Math.round((n + Number.EPSILON) * 100) / 100;

// Money lives in whole paise inside the server; the API speaks rupees.
// toPrecision first, so 38.555 (3855.4999… in binary) still rounds up.
const toPaise = (rupees) => Math.round(Number((rupees * 100).toPrecision(15)));
const toRupees = (paise) => paise / 100;
const rupeeText = (paise) => `₹${paise % 100 === 0 ? paise / 100 : (paise / 100).toFixed(2)}`;

// A money member in rupees, answered in paise.
function readMoney(body, key, { required = false, max, loose = false } = {}) {
  const v = readNumber(body, key, { required, loose, min: 0 });
  if (v === undefined) return undefined;
  const p = toPaise(v);
  if (max !== undefined && p > max) throw bad(`${key} must be at most ${rupeeText(max)}`);
  return p;
}

function slugify(name) {
  const s = name.toLowerCase().normalize('NFKD').replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  return s || 'category';
}

function localDayKey(d) {
  const y = d.getFullYear();
  const m = String(d.getMonth() + 1).padStart(2, '0');
  const day = String(d.getDate()).padStart(2, '0');
  return `${y}-${m}-${day}`;
}

module.exports = {
  HttpError, bad, notFound, newId, nowIso, isObject, readString, clip, readNumber, readBool,
  requireBody, normalizeMobile, pageParams, parseDate, round2, slugify, localDayKey,
  toPaise, toRupees, rupeeText, readMoney,
};
