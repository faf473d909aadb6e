'use strict';
// Indian GST identifiers: state codes, GSTINs, HSN codes and the numbers of
// invoices and credit notes. Readers follow util.js's: undefined when the
// member is absent, "" when it is cleared, else the checked value.
const { bad } = require('./util');

// The codes GST registrations use for places of supply (25 and 28 are the
// codes of Daman and Diu and of Andhra Pradesh before their reorganisation;
// older GSTINs still carry them).
const STATES = {
  '01': 'Jammu and Kashmir', '02': 'Himachal Pradesh', '03': 'Punjab', '04': 'Chandigarh', '05': 'Uttarakhand',
  '06': 'Haryana', '07': 'Delhi', '08': 'Rajasthan', '09': 'Uttar Pradesh', '10': 'Bihar', '11': 'Sikkim',
  '12': 'Arunachal Pradesh', '13': 'Nagaland', '14': 'Manipur', '15': 'Mizoram', '16': 'Tripura', '17': 'Meghalaya', '18': 'Assam',
  '19': 'West Bengal', '20': 'Jharkhand', '21': 'Odisha', '22': 'Chhattisgarh', '23': 'Madhya Pradesh', '24': 'Gujarat',
  '25': 'Daman and Diu', '26': 'Dadra and Nagar Haveli and Daman and Diu', '27': 'Maharashtra', '28': 'Andhra Pradesh (old)',
  '29': 'Karnataka', '30': 'Goa', '31': 'Lakshadweep', '32': 'Kerala', '33': 'Tamil Nadu', '34': 'Puducherry',
  '35': 'Andaman and Nicobar Islands', '36': 'Telangana', '37': 'Andhra Pradesh', '38': 'Ladakh', '97': 'Other Territory',
};
const isStateCode = (s) => typeof s === 'string' && /^\d{2}$/.test(s) && Object.hasOwn(STATES, s);

const ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';

// The 15th character of a GSTIN from its first 14: each character's value
// times 1 or 2 (alternating from the left), its base-36 digits added up.
function gstinCheckChar(first14) {
  let sum = 0;
  for (let i = 0; i < 14; i += 1) {
    const p = ALPHABET.indexOf(first14[i]) * (i % 2 === 0 ? 1 : 2);
    sum += Math.floor(p / 36) + (p % 36);
  }
  return ALPHABET[(36 - (sum % 36)) % 36];
}

// State code, PAN (five letters, four digits, a letter), entity code, Z, check character.
function isValidGstin(g) {
  const m = /^(\d{2})[A-Z]{5}\d{4}[A-Z][1-9A-Z]Z[0-9A-Z]$/.exec(g);
  return !!m && isStateCode(m[1]) && gstinCheckChar(g) === g[14];
}

function readText(body, key) {
  const v = body[key];
  if (v === undefined || v === null) return undefined;
  if (typeof v !== 'string') throw bad(`${key} must be a string`);
  return v.trim();
}

function readGstin(body, key = 'gstin') {
  const v = readText(body, key);
  if (!v) return v;
  const g = v.toUpperCase();
  if (!isValidGstin(g)) throw bad(`${key} is not a valid GSTIN`);
  return g;
}

function readStateCode(body, key = 'shopState') {
  const v = readText(body, key);
  if (!v) return v;
  if (!isStateCode(v)) throw bad(`${key} must be a GST state code such as "29" (Karnataka) or "07" (Delhi)`);
  return v;
}

// Digits only, so codes with a leading zero (chapters 01–09) are sent as text;
// a JSON number is taken as its digits.
function readHsnCode(body, key = 'hsnCode') {
  let v = body[key];
  if (v === undefined || v === null) return undefined;
  if (typeof v === 'number' && Number.isInteger(v) && v >= 0) v = String(v);
  if (typeof v !== 'string' || !/^(\d{4}|\d{6}|\d{8})?$/.test(v.trim())) throw bad(`${key} must have 4, 6 or 8 digits`);
  return v.trim();
}

// What GST allows an invoice or credit-note number to be.
const DOCUMENT_NO = /^[A-Za-z0-9/-]{1,16}$/;
function readDocumentNo(body, key) {
  const v = body[key];
  if (v === undefined || v === null) return undefined;
  if (v === '') return undefined; // a till without a series sends none
  if (typeof v !== 'string' || !DOCUMENT_NO.test(v)) throw bad(`${key} must be at most 16 letters, digits, - or /`);
  return v;
}

module.exports = {
  STATES, isStateCode, gstinCheckChar, isValidGstin, readGstin, readStateCode, readHsnCode, readDocumentNo, DOCUMENT_NO,
};
