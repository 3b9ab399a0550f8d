#include "platform/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const char* const kWindows1251 = "windows-1251";
}  // namespace

namespace text {

bool isValidUtf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(bytes);  // decoding happens on conversion
  Q_UNUSED(decoded);
  return !decoder.hasError();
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

LineDecoder::LineDecoder() : utf8_(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom) {}

QString LineDecoder::decode(QByteArrayView line, LineKind* kind) {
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
  utf8_.resetState();
  QString decoded = utf8_.decode(line);
  if (!utf8_.hasError()) {
    *kind = LineKind::Utf8;
    return decoded;
  }
  *kind = LineKind::Windows1251;
  if (!windows1251_) windows1251_.emplace(kWindows1251, QStringDecoder::Flag::Stateless);
  windows1251_->resetState();
  return windows1251_->decode(line);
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
