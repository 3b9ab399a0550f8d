/*
 * Keeps all fields in one byte array of fixed size, so bytes() is at any moment the file's
 * content.
 */
#include "settings/settings_record.h"

#include "platform/text_codec.h"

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

void SettingsRecord::setShortString(int offset, const QString& value) {
  const QByteArray encoded = text::utf8Prefix(value, ShortStringSize - 1);
  // At most 255, so the size fits the length byte.
  setByte(offset, static_cast<uint8_t>(encoded.size()));
  for (int i = 0; i < encoded.size(); ++i) bytes_[offset + 1 + i] = encoded[i];
}
