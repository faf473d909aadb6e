'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const jwt = require('jsonwebtoken');
const { HttpError } = require('./util');

const ISSUERS = ['accounts.google.com', 'https://accounts.google.com'];
const KEYS_TTL_MS = 60 * 60 * 1000;
let cache = { source: null, at: 0, keys: null };

async function loadKeys(google) {
  const source = google.jwksFile || google.jwksUrl;
  if (cache.source === source && cache.keys && Date.now() - cache.at < KEYS_TTL_MS) return cache.keys;
  let json;
  if (google.jwksFile) {
    json = JSON.parse(fs.readFileSync(google.jwksFile, 'utf8'));
  } else {
    const res = await fetch(google.jwksUrl, { signal: AbortSignal.timeout(10000) });
    if (!res.ok) throw new Error(`key set request answered ${res.status}`);
    json = await res.json();
  }
  if (!json || !Array.isArray(json.keys)) throw new Error('key set has no "keys" array');
  cache = { source, at: Date.now(), keys: json.keys };
  return json.keys;
}

// Checks signature, audience, issuer and expiry of a Google ID token against
// the configured client ids and key set; answers the token's claims.
async function verifyGoogleIdToken(idToken, google) {
  if (!google || !google.clientIds.length || !(google.jwksFile || google.jwksUrl)) {
    throw new HttpError(400, 'Google sign-in is not configured on this server (set GOOGLE_CLIENT_ID and GOOGLE_JWKS_FILE or GOOGLE_JWKS_URL)');
  }
  const decoded = jwt.decode(idToken, { complete: true });
  if (!decoded || !decoded.header) throw new HttpError(401, 'Invalid Google ID token');
  let keys;
  try {
    keys = await loadKeys(google);
  } catch (e) {
    throw new HttpError(400, `Google sign-in keys could not be loaded: ${e.message}`);
  }
  const jwk = keys.find((k) => k.kid === decoded.header.kid) || (keys.length === 1 && !decoded.header.kid ? keys[0] : null);
  if (!jwk) throw new HttpError(401, 'Invalid Google ID token: unknown signing key');
  let claims;
  try {
    const key = crypto.createPublicKey({ key: jwk, format: 'jwk' });
    claims = jwt.verify(idToken, key, { algorithms: ['RS256'], audience: google.clientIds, issuer: ISSUERS });
  } catch (e) {
    throw new HttpError(401, `Invalid Google ID token: ${e.message}`);
  }
  if (!claims.email || claims.email_verified === false || claims.email_verified === 'false') {
    throw new HttpError(401, 'Google account has no verified email');
  }
  return claims;
}

module.exports = { verifyGoogleIdToken };
