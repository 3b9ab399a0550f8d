// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const char* const kWindows1251 = "windows-1251";
}  // namespace

namespace text {

bool isValidUtf8(QByteArrayView bytes) {
  // Qt's decoder would tell as well, but it converts the whole text and is
  // slow on text that is not UTF-8; this stops at the first fault.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int more;
    char32_t code, least;
    if ((lead & 0xE0) == 0xC0) {
      more = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and beyond the last character are not UTF-8.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

QString fromWindows1251(QByteArrayView bytes) {
  // Every byte has a character, 0x98 included (U+0098), so nothing is lost.
  QStringDecoder decoder(kWindows1251, QStringDecoder::Flag::Stateless);
  return decoder.decode(bytes);
}

std::optional<QByteArray> windows1251IfItFits(const QString& text) {
  QStringEncoder encoder(kWindows1251, QStringEncoder::Flag::Stateless);
  QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) return std::nullopt;
  return bytes;
}

QByteArray toWindows1251(const QString& text) {
  if (std::optional<QByteArray> bytes = windows1251IfItFits(text)) return *bytes;
  // Character by character, to put '?' where one has no place.
  QByteArray bytes;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const std::optional<QByteArray> one = windows1251IfItFits(text.mid(i, length));
    bytes += one ? *one : QByteArray(1, '?');
    i += length - 1;
  }
  return bytes;
}

LineDecoder::LineDecoder(QByteArrayView file)
    : file_(file), utf8_(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom) {}

QString LineDecoder::decode(qsizetype start, qsizetype end, LineKind* kind) {
  const QByteArrayView line = file_.sliced(start, end - start);
  bool ascii = true;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    *kind = LineKind::Ascii;
    return QString::fromLatin1(line);
  }
  if (isValidUtf8(line)) {
    utf8_.resetState();
    QString decoded = utf8_.decode(line);
    if (!utf8_.hasError()) {
      *kind = LineKind::Utf8;
      return decoded;
    }
  }
  *kind = LineKind::Windows1251;
  // One conversion for the file instead of one per line.
  if (!windows1251_) windows1251_ = fromWindows1251(file_);
  if (windows1251_->size() != file_.size()) return fromWindows1251(line);
  return windows1251_->mid(start, end - start);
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
