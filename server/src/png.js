'use strict';
const zlib = require('node:zlib');

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}

// A product tile for the demo: a vertical gradient in the category colour
// with a light disc whose place varies by product.
function productTile(rgb, variant, size = 128) {
  const raw = Buffer.alloc((size * 3 + 1) * size);
  const cx = size * (0.35 + 0.3 * ((variant * 37) % 10) / 10);
  const cy = size * (0.35 + 0.3 * ((variant * 53) % 10) / 10);
  const r = size * (0.18 + 0.02 * (variant % 5));
  for (let y = 0; y < size; y += 1) {
    const row = y * (size * 3 + 1);
    raw[row] = 0;
    const shade = 0.75 + 0.25 * (1 - y / size);
    for (let x = 0; x < size; x += 1) {
      const inDisc = (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
      for (let i = 0; i < 3; i += 1) {
        const v = inDisc ? 255 - (255 - rgb[i]) * 0.25 : rgb[i] * shade;
        raw[row + 1 + x * 3 + i] = Math.max(0, Math.min(255, Math.round(v)));
      }
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; ihdr[9] = 2; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

module.exports = { productTile };
