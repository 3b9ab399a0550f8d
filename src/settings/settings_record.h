// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings record: 2,076 bytes, the exact image of "Mirtel Quorin.ini".
// Short strings are a length byte and 255 bytes; the bytes behind a shorter
// value are kept as they stand. They are written in Windows-1251 where every
// character has a place there (as the Windows player wrote them), else in
// UTF-8; a value that fits neither in 255 bytes is not written cut: the field
// is left empty and its setter returns false. Words are little-endian.

#include <QByteArray>
#include <QString>
#include <cstdint>

class SettingsRecord {
 public:
  static constexpr int Size = 2076;

  // Byte offsets of the fields.
  static constexpr int FontNameAt = 0;
  static constexpr int FontSizeAt = 256;
  static constexpr int LanguageIndexAt = 257;
  static constexpr int LastPlaylistAt = 258;
  static constexpr int MediaFolderAt = 514;
  static constexpr int PlaylistFolderAt = 770;
  static constexpr int AlwaysOnTopAt = 1026;
  static constexpr int MinimizeToTrayAt = 1027;
  static constexpr int ScreenSizeAt = 1028;
  static constexpr int UserWidthAt = 1030;
  static constexpr int UserHeightAt = 1032;
  static constexpr int ScreenPositionAt = 1034;
  static constexpr int UserXAt = 1036;
  static constexpr int UserYAt = 1038;
  static constexpr int ReservedWordsAt = 1040;  // 4 words
  static constexpr int ReservedBytesAt = 1048;  // 4 bytes
  static constexpr int ReservedTextsAt = 1052;  // 4 short strings
  static constexpr int ShortStringSize = 256;

  SettingsRecord();

  const QByteArray& bytes() const { return bytes_; }
  // Copies the given bytes over the start of the record; the rest stays.
  void overwrite(const QByteArray& bytes);

  QString fontName() const { return shortString(FontNameAt); }
  bool setFontName(const QString& v) { return setShortString(FontNameAt, v); }
  uint8_t fontSize() const { return byteAt(FontSizeAt); }
  void setFontSize(uint8_t v) { setByte(FontSizeAt, v); }
  uint8_t languageIndex() const { return byteAt(LanguageIndexAt); }
  void setLanguageIndex(uint8_t v) { setByte(LanguageIndexAt, v); }
  QString lastPlaylist() const { return shortString(LastPlaylistAt); }
  bool setLastPlaylist(const QString& v) { return setShortString(LastPlaylistAt, v); }
  QString mediaFolder() const { return shortString(MediaFolderAt); }
  bool setMediaFolder(const QString& v) { return setShortString(MediaFolderAt, v); }
  QString playlistFolder() const { return shortString(PlaylistFolderAt); }
  bool setPlaylistFolder(const QString& v) { return setShortString(PlaylistFolderAt, v); }
  bool alwaysOnTop() const { return byteAt(AlwaysOnTopAt) != 0; }
  void setAlwaysOnTop(bool v) { setByte(AlwaysOnTopAt, v ? 1 : 0); }
  bool minimizeToTray() const { return byteAt(MinimizeToTrayAt) != 0; }
  void setMinimizeToTray(bool v) { setByte(MinimizeToTrayAt, v ? 1 : 0); }
  uint8_t screenSize() const { return byteAt(ScreenSizeAt); }
  void setScreenSize(uint8_t v) { setByte(ScreenSizeAt, v); }
  uint16_t userWidth() const { return wordAt(UserWidthAt); }
  void setUserWidth(uint16_t v) { setWord(UserWidthAt, v); }
  uint16_t userHeight() const { return wordAt(UserHeightAt); }
  void setUserHeight(uint16_t v) { setWord(UserHeightAt, v); }
  uint8_t screenPosition() const { return byteAt(ScreenPositionAt); }
  void setScreenPosition(uint8_t v) { setByte(ScreenPositionAt, v); }
  uint16_t userX() const { return wordAt(UserXAt); }
  void setUserX(uint16_t v) { setWord(UserXAt, v); }
  uint16_t userY() const { return wordAt(UserYAt); }
  void setUserY(uint16_t v) { setWord(UserYAt, v); }
  uint16_t reservedWord(int i) const { return wordAt(ReservedWordsAt + 2 * i); }
  void setReservedWord(int i, uint16_t v) { setWord(ReservedWordsAt + 2 * i, v); }
  uint8_t reservedByte(int i) const { return byteAt(ReservedBytesAt + i); }
  void setReservedByte(int i, uint8_t v) { setByte(ReservedBytesAt + i, v); }
  QString reservedText(int i) const { return shortString(ReservedTextsAt + ShortStringSize * i); }
  bool setReservedText(int i, const QString& v) { return setShortString(ReservedTextsAt + ShortStringSize * i, v); }

  // Raw access for the fields above.
  uint8_t byteAt(int offset) const { return static_cast<uint8_t>(bytes_[offset]); }
  void setByte(int offset, uint8_t v) { bytes_[offset] = static_cast<char>(v); }
  uint16_t wordAt(int offset) const;
  void setWord(int offset, uint16_t v);
  QByteArray shortStringBytes(int offset) const;  // the value's bytes, without the length byte
  QString shortString(int offset) const;          // UTF-8, else Windows-1251
  // Stores the value; the bytes behind it keep what they held. False, and the
  // field empty, when the value does not fit.
  bool setShortString(int offset, const QString& value);

 private:
  QByteArray bytes_;
};
