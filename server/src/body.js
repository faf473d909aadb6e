'use strict';
const express = require('express');
const { HttpError, bad } = require('./util');

const JSON_LIMIT = '1mb';
const MAX_DEPTH = 32;

// Looks over the raw bytes before JSON.parse: true in `deep` when arrays and
// objects nest deeper than `max` (JSON.parse would spend long on a deep
// document, and a recursive walk of it could overflow the stack), true in
// `surrogate` when a string holds a \uD800–\uDFFF escape. Only UTF-8 is
// accepted, where every structural character is one byte that no multi-byte
// sequence contains, so the bytes scanned are exactly the text parsed.
function scanJson(buf, max) {
  let depth = 0;
  let inString = false;
  let surrogate = false;
  for (let i = 0; i < buf.length; i += 1) {
    const c = buf[i];
    if (inString) {
      if (c === 0x5c) { // backslash: look at the escape, then skip its first byte
        if (buf[i + 1] === 0x75 && (buf[i + 2] | 0x20) === 0x64 && /[89abcdef]/i.test(String.fromCharCode(buf[i + 3]))) surrogate = true;
        i += 1;
      } else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
    } else if (c === 0x5b || c === 0x7b) {
      depth += 1;
      if (depth > max) return { deep: true, surrogate };
    } else if (c === 0x5d || c === 0x7d) {
      depth -= 1;
    }
  }
  return { deep: false, surrogate };
}

const nestsDeeper = (buf, max) => scanJson(buf, max).deep;

const shown = (s) => JSON.stringify(s.toWellFormed());

// A lone surrogate cannot be written as UTF-8 (SQLite would store the bytes
// ED A0 80 and read them back as three replacement characters), so such text
// is refused with the place it was found. Depth is bounded, so recursion is safe.
function refuseLoneSurrogates(v, where = '') {
  if (typeof v === 'string') {
    if (!v.isWellFormed()) throw bad(`${where || 'The body'} contains a lone surrogate (${shown(v)}): text must be valid Unicode`);
  } else if (Array.isArray(v)) {
    v.forEach((x, i) => refuseLoneSurrogates(x, `${where}[${i}]`));
  } else if (v !== null && typeof v === 'object') {
    for (const [k, x] of Object.entries(v)) {
      if (!k.isWellFormed()) throw bad(`The member name ${shown(k)} contains a lone surrogate: text must be valid Unicode`);
      refuseLoneSurrogates(x, where ? `${where}.${k}` : k);
    }
  }
}

function charsetOf(req) {
  const m = /;\s*charset\s*=\s*"?([^";\s]*)/i.exec(req.headers['content-type'] || '');
  return m ? m[1] : undefined;
}

function jsonBody({ limit = JSON_LIMIT, maxDepth = MAX_DEPTH } = {}) {
  const parse = express.json({
    limit,
    verify(req, _res, buf) {
      const found = scanJson(buf, maxDepth);
      if (found.deep) throw new HttpError(400, `JSON is nested too deeply (at most ${maxDepth} levels)`);
      req.surrogateEscapes = found.surrogate;
    },
  });
  return (req, res, next) => {
    // The depth check reads bytes as UTF-8; any other charset could hide brackets from it.
    const charset = req.is('application/json') ? charsetOf(req) : undefined;
    if (charset !== undefined && !/^utf-8$/i.test(charset)) {
      return next(new HttpError(415, `JSON must be sent as UTF-8, not ${charset.slice(0, 40)}`));
    }
    return parse(req, res, (err) => {
      if (err) return next(err);
      if (req.surrogateEscapes) {
        try { refuseLoneSurrogates(req.body); } catch (e) { return next(e); }
      }
      return next();
    });
  };
}

module.exports = { jsonBody, nestsDeeper, refuseLoneSurrogates };
