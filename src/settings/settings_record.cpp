// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_record.h"

#include <optional>

#include "platform/files/text_codec.h"

SettingsRecord::SettingsRecord() : bytes_(Size, '\0') {}

void SettingsRecord::overwrite(const QByteArray& bytes) {
  // Longer input is cut, so the array never grows.
  const int n = std::min<int>(int(bytes.size()), Size);
  for (int i = 0; i < n; ++i) bytes_[i] = bytes[i];
}

uint16_t SettingsRecord::wordAt(int offset) const {
  // Low byte first: 0x20 followed by 0x03 reads as 0x0320, which is 800.
  return static_cast<uint16_t>(byteAt(offset) | (byteAt(offset + 1) << 8));
}

void SettingsRecord::setWord(int offset, uint16_t v) {
  setByte(offset, static_cast<uint8_t>(v & 0xFF));
  setByte(offset + 1, static_cast<uint8_t>(v >> 8));
}

QByteArray SettingsRecord::shortStringBytes(int offset) const {
  return bytes_.mid(offset + 1, byteAt(offset));
}

QString SettingsRecord::shortString(int offset) const {
  return text::decodeFileText(shortStringBytes(offset));
}

namespace {
// The bytes of a short string, or nothing when it fits in neither encoding.
std::optional<QByteArray> encodedShortString(const QString& value, qsizetype room) {
  // Code page 1251 only where it reads back as the same text: its bytes may
  // happen to be valid UTF-8 ("Её"), which the reader takes first.
  if (const std::optional<QByteArray> cp1251 = text::windows1251IfItFits(value);
      cp1251 && cp1251->size() <= room && text::decodeFileText(*cp1251) == value)
    return cp1251;
  QByteArray utf8 = value.toUtf8();
  if (utf8.size() <= room) return utf8;
  return std::nullopt;
}
}  // namespace

bool SettingsRecord::setShortString(int offset, const QString& value) {
  const std::optional<QByteArray> encoded = encodedShortString(value, ShortStringSize - 1);
  const QByteArray bytes = encoded.value_or(QByteArray());
  setByte(offset, static_cast<uint8_t>(bytes.size()));
  for (int i = 0; i < bytes.size(); ++i) bytes_[offset + 1 + i] = bytes[i];
  return encoded.has_value();
}
