// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const char* const kWindows1251 = "windows-1251";
}  // namespace

namespace text {

namespace {
// The length of the valid UTF-8 character at p (before end) with its code in
// *code, or 0 when the bytes there are not one.
int utf8CharacterAt(const unsigned char* p, const unsigned char* end, char32_t* code) {
  const unsigned char lead = *p;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  int more;
  char32_t c, least;
  if ((lead & 0xE0) == 0xC0) {
    more = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (end - p <= more) return 0;
  for (int i = 1; i <= more; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // Overlong forms, surrogates and beyond the last character are not UTF-8.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return more + 1;
}

constexpr char16_t kFirstNameByte = 0xDC80;  // stands for byte 0x80
constexpr char16_t kLastNameByte = 0xDCFF;

bool isNameByte(QStringView text, qsizetype i) {
  const char16_t u = text[i].unicode();
  return u >= kFirstNameByte && u <= kLastNameByte && !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()));
}

// Each unit of text, with what it becomes: a byte of a name, or a character
// (a surrogate pair counts as one, a stray surrogate as U+FFFD).
template <typename Byte, typename Character>
void forEachOfName(QStringView text, Byte byte, Character character) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text[i].unicode();
    if (!QChar::isSurrogate(u)) {
      character(char32_t(u));
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      character(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
      ++i;
    } else if (u >= kFirstNameByte && u <= kLastNameByte) {
      byte(char(u - 0xDC00));
    } else {
      character(char32_t(0xFFFD));
    }
  }
}

int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

char* appendUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = char(c);
  } else if (c < 0x800) {
    *out++ = char(0xC0 | (c >> 6));
    *out++ = char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = char(0xE0 | (c >> 12));
    *out++ = char(0x80 | ((c >> 6) & 0x3F));
    *out++ = char(0x80 | (c & 0x3F));
  } else {
    *out++ = char(0xF0 | (c >> 18));
    *out++ = char(0x80 | ((c >> 12) & 0x3F));
    *out++ = char(0x80 | ((c >> 6) & 0x3F));
    *out++ = char(0x80 | (c & 0x3F));
  }
  return out;
}
}  // namespace

bool isValidUtf8(QByteArrayView bytes) {
  // Qt's decoder would tell as well, but it converts the whole text and is
  // slow on text that is not UTF-8; this stops at the first fault.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char32_t code;
    const int length = utf8CharacterAt(p, end, &code);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

bool holdsNameBytes(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (isNameByte(text, i)) return true;
  return false;
}

QChar* appendDecodedFileName(QChar* out, QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    char32_t code;
    const int length = utf8CharacterAt(p, end, &code);
    if (length == 0) {
      *out++ = QChar(char16_t(0xDC00 + *p));
      ++p;
      continue;
    }
    if (QChar::requiresSurrogates(code)) {
      *out++ = QChar(QChar::highSurrogate(code));
      *out++ = QChar(QChar::lowSurrogate(code));
    } else {
      *out++ = QChar(char16_t(code));
    }
    p += length;
  }
  return out;
}

QString decodeFileName(QByteArrayView bytes) {
  if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
  QString name(bytes.size(), Qt::Uninitialized);
  const QChar* end = appendDecodedFileName(name.data(), bytes);
  name.truncate(end - name.constData());
  return name;
}

qsizetype fileNameByteLength(QStringView name) {
  qsizetype length = 0;
  forEachOfName(
      name, [&](char) { ++length; }, [&](char32_t c) { length += utf8Length(c); });
  return length;
}

char* appendFileName(char* out, QStringView name) {
  forEachOfName(
      name, [&](char byte) { *out++ = byte; }, [&](char32_t c) { out = appendUtf8(out, c); });
  return out;
}

QByteArray encodeFileName(QStringView name) {
  if (!holdsNameBytes(name)) return name.toUtf8();
  QByteArray bytes(fileNameByteLength(name), Qt::Uninitialized);
  appendFileName(bytes.data(), name);
  return bytes;
}

QString fileNameForDisplay(const QString& name) {
  if (!holdsNameBytes(name)) return name;
  QString shown = name;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (!isNameByte(name, i)) continue;
    const char byte = char(name[i].unicode() - 0xDC00);
    shown[i] = fromWindows1251(QByteArrayView(&byte, 1)).front();
  }
  return shown;
}

QString fromWindows1251(QByteArrayView bytes) {
  // Every byte has a character, 0x98 included (U+0098), so nothing is lost.
  QStringDecoder decoder(kWindows1251, QStringDecoder::Flag::Stateless);
  return decoder.decode(bytes);
}

std::optional<QByteArray> windows1251IfItFits(const QString& text) {
  QStringEncoder encoder(kWindows1251, QStringEncoder::Flag::Stateless);
  if (!holdsNameBytes(text)) {
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return bytes;
  }
  // The runs of characters in the code page, the bytes of names as they are.
  QByteArray bytes;
  qsizetype run = 0;
  const auto endRun = [&](qsizetype at) {
    bytes += encoder.encode(QStringView(text).sliced(run, at - run));
    run = at + 1;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isNameByte(text, i)) continue;
    endRun(i);
    bytes += char(text[i].unicode() - 0xDC00);
  }
  endRun(text.size());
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

QByteArray encodeFileText(const QString& text) { return encodeFileName(text); }

QByteArray utf8Prefix(const QString& text, int maxBytes) {
  QByteArray bytes = text.toUtf8();
  if (bytes.size() <= maxBytes) return bytes;
  int cut = maxBytes;
  // Step back over continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return bytes.left(cut);
}

}  // namespace text
