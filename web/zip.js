// A zip archive of files stored as they are, without compression: the results are text that a
// user opens at once, and storing needs no library. What the page offers as "all three".

const kCrcTable = Array.from({ length: 256 }, (_, byte) => {
  let crc = byte;
  for (let bit = 0; bit < 8; bit++) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  return crc >>> 0;
});

// Returns the CRC-32 of `blob`'s bytes, read 8 MiB at a time.
async function crc32Of(blob) {
  const kPiece = 8 << 20;
  let crc = 0xffffffff;
  for (let start = 0; start < blob.size; start += kPiece) {
    const bytes = new Uint8Array(await blob.slice(start, start + kPiece).arrayBuffer());
    for (let at = 0; at < bytes.length; at++) crc = kCrcTable[(crc ^ bytes[at]) & 0xff] ^ (crc >>> 8);
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// Returns a Blob of the zip archive of `files` ({ name, blob } each, ASCII names, each under
// 4 GiB: the archive has no zip64 records), dated `date`.
async function zipOf(files, date) {
  const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const day = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  const header = (signature, size) => {
    const view = new DataView(new ArrayBuffer(size));
    view.setUint32(0, signature, true);
    return view;
  };
  const parts = [];
  const central = [];
  let offset = 0;
  for (const { name, blob } of files) {
    const crc = await crc32Of(blob);
    const named = new TextEncoder().encode(name);
    // What the local header and the central directory's entry share, from "version needed" on.
    const common = (view, at) => {
      view.setUint16(at, 10, true);  // version needed: 1.0, stored
      view.setUint16(at + 4, 0, true);  // stored, not compressed
      view.setUint16(at + 6, time, true);
      view.setUint16(at + 8, day, true);
      view.setUint32(at + 10, crc, true);
      view.setUint32(at + 14, blob.size, true);
      view.setUint32(at + 18, blob.size, true);
      view.setUint16(at + 22, named.length, true);
    };
    const local = header(0x04034b50, 30);
    common(local, 4);
    parts.push(local, named, blob);
    const entry = header(0x02014b50, 46);
    entry.setUint16(4, 20, true);  // made by: MS-DOS, 2.0
    common(entry, 6);
    entry.setUint32(42, offset, true);
    central.push(entry, named);
    offset += 30 + named.length + blob.size;
  }
  const size = central.reduce((sum, part) => sum + part.byteLength, 0);
  const end = header(0x06054b50, 22);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, size, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end], { type: 'application/zip' });
}
