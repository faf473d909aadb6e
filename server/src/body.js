'use strict';
const express = require('express');
const { HttpError } = require('./util');

const JSON_LIMIT = '1mb';
const MAX_DEPTH = 32;

// True when arrays and objects nest deeper than `max`. Runs on the raw bytes
// before JSON.parse, which would spend long on a deep document, and before
// any recursive walk of the parsed value could overflow the stack.
function nestsDeeper(buf, max) {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < buf.length; i += 1) {
    const c = buf[i];
    if (inString) {
      if (c === 0x5c) i += 1; // backslash: skip the escaped byte
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
    } else if (c === 0x5b || c === 0x7b) {
      depth += 1;
      if (depth > max) return true;
    } else if (c === 0x5d || c === 0x7d) {
      depth -= 1;
    }
  }
  return false;
}

function jsonBody({ limit = JSON_LIMIT, maxDepth = MAX_DEPTH } = {}) {
  return express.json({
    limit,
    verify(_req, _res, buf) {
      if (nestsDeeper(buf, maxDepth)) throw new HttpError(400, `JSON is nested too deeply (at most ${maxDepth} levels)`);
    },
  });
}

module.exports = { jsonBody, nestsDeeper };
