/*
 * Builds a PNG file in memory from an image. encode lays the pixels out row by row in one buffer,
 * compresses that with zlib and has appendChunk wrap each part behind the signature. A null image
 * or a failed compression gives an empty array.
 */
#include "platform/png_image.h"

#include <zlib.h>

#include <QtEndian>

namespace png {
namespace {
void appendChunk(QByteArray& out, const char type[4], const QByteArray& data) {
  char length[4];
  qToBigEndian(quint32(data.size()), length);
  out.append(length, 4);
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  // The checksum covers type and data but not the length, which is why start is taken after the
  // length is appended.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(out.size() - start));
  char crcBytes[4];
  qToBigEndian(quint32(crc), crcBytes);
  out.append(crcBytes, 4);
}
}  // namespace

QByteArray encode(const QImage& source) {
  if (source.isNull()) return {};
  const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
  const int width = image.width(), height = image.height();

  QByteArray header(13, '\0');
  qToBigEndian(quint32(width), header.data());
  qToBigEndian(quint32(height), header.data() + 4);
  header[8] = 8;  // bits per sample
  header[9] = 6;  // colour type: RGB with alpha

  // Each row: filter type 0 (none), then its pixels.
  const qsizetype rowBytes = qsizetype(width) * 4;
  QByteArray raw;
  // An image 2 wide and 3 high takes (8 + 1) * 3 = 27 bytes.
  raw.reserve((rowBytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.append('\0');
    raw.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  // compress2 has lowered packedSize from the upper bound to the size used; without the cut,
  // uninitialized bytes would end up in the chunk.
  packed.truncate(qsizetype(packedSize));

  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  appendChunk(out, "IHDR", header);
  appendChunk(out, "IDAT", packed);
  appendChunk(out, "IEND", {});
  return out;
}
}  // namespace png
