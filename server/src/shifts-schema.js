'use strict';
// Cash shifts: the tables, for both engines. Money in whole paise; counts
// by denomination as JSON text. A closed shift keeps its report as it was
// at the close, so later returns or late sales never rewrite a Z report.

const tables = (money) => `
CREATE TABLE IF NOT EXISTS shifts (
  id TEXT PRIMARY KEY,
  shop_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  user_name TEXT NOT NULL DEFAULT '',
  till TEXT NOT NULL,
  status TEXT NOT NULL,
  opening_float ${money} NOT NULL,
  opening_count TEXT NOT NULL,
  opened_at TEXT NOT NULL,
  counted_count TEXT,
  counted_cash ${money},
  report TEXT,
  closed_at TEXT,
  closed_by TEXT,
  closed_by_name TEXT
);
-- One open shift per user: a second open loses here even on another process.
CREATE UNIQUE INDEX IF NOT EXISTS shifts_open ON shifts(user_id) WHERE status = 'open';
CREATE INDEX IF NOT EXISTS shifts_time ON shifts(shop_id, opened_at, id);

CREATE TABLE IF NOT EXISTS shift_entries (
  id TEXT PRIMARY KEY,
  shift_id TEXT NOT NULL REFERENCES shifts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  amount ${money} NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL,
  at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS shift_entries_shift ON shift_entries(shift_id, at);

-- A report reads one user's bookings in a window, and the returns in it.
CREATE INDEX IF NOT EXISTS orders_booked_by ON orders(shop_id, created_by, booked_at);
CREATE INDEX IF NOT EXISTS orders_returned ON orders(shop_id, returned_at) WHERE returned_at IS NOT NULL;
`;

// SQLite runs this on every start (all IF NOT EXISTS), so an older data folder gains the tables in place.
const SQLITE = tables('INTEGER');
// One step of PostgreSQL's migrations.
const PG = tables('BIGINT');

module.exports = { SQLITE, PG };
