#include "platform/text_codec.h"

#include <QStringDecoder>
#include <array>

namespace {
// Code page 1251, bytes 0x80..0xFF. 0x98 is unassigned and maps to U+FFFD.
constexpr std::array<char16_t, 128> kWindows1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char16_t windows1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return char16_t(0x0410 + (byte - 0xC0));  // А..я
  return kWindows1251High[byte - 0x80];
}
}  // namespace

namespace text {

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString decoded = decoder.decode(bytes);  // decoding happens on conversion
  Q_UNUSED(decoded);
  return !decoder.hasError();
}

QString fromWindows1251(const QByteArray& bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* data = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i)
    data[i] = QChar(windows1251ToUnicode(static_cast<unsigned char>(bytes[i])));
  return out;
}

QByteArray toWindows1251(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    char16_t u = c.unicode();
    if (u < 0x80) {
      out.append(char(u));
      continue;
    }
    char mapped = '?';
    for (int b = 0x80; b <= 0xFF; ++b) {
      if (windows1251ToUnicode(static_cast<unsigned char>(b)) == u && u != 0xFFFD) {
        mapped = char(b);
        break;
      }
    }
    out.append(mapped);
  }
  return out;
}

QString decodeFileText(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString decoded = decoder.decode(bytes);
  if (!decoder.hasError()) return decoded;
  return fromWindows1251(bytes);
}

QByteArray encodeFileText(const QString& text) { return text.toUtf8(); }

QByteArray utf8Prefix(const QString& text, int maxBytes) {
  QByteArray bytes = text.toUtf8();
  if (bytes.size() <= maxBytes) return bytes;
  int cut = maxBytes;
  // Step back over continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return bytes.left(cut);
}

}  // namespace text
