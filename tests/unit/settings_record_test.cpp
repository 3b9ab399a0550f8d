// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record's bytes: every field at its offset, short strings,
// words and booleans as the file holds them.

#include <gtest/gtest.h>

#include <optional>

#include "platform/files/text_codec.h"
#include "settings/settings_record.h"

namespace {

// A record built by hand, byte by byte, from the layout of the file.
QByteArray handMadeRecord() {
  // Zeros to begin with, so bytes that no field claims, such as 1029 and 1035, are expected to be
  // zero too.
  QByteArray b(2076, '\0');
  // A text field is 256 bytes: its length, then room for 255 more. "Arial" at 0 puts 5 in byte 0
  // and the letters in 1 to 5; the next field starts at 256.
  auto putString = [&b](int at, const QByteArray& s) {
    b[at] = char(s.size());
    for (int i = 0; i < s.size(); ++i) b[at + 1 + i] = s[i];
  };
  putString(0, "Arial");
  b[256] = char(12);                  // font size
  b[257] = char(1);                   // language
  putString(258, "/home/u/mix.qrl");  // last playlist
  putString(514, "/media");           // media folder
  putString(770, "/lists");           // playlist folder
  b[1026] = char(1);                  // always on top
  b[1027] = char(1);                  // minimise to tray
  b[1028] = char(2);                  // screen size
  // The two bytes make 0x0320, that is 3 * 256 + 32 = 800. Byte 1029 is skipped, so the word
  // starts at an even offset.
  b[1030] = char(0x20);               // user width 800, low byte first
  b[1031] = char(0x03);
  b[1032] = char(0x58);               // user height 600
  b[1033] = char(0x02);
  b[1034] = char(2);                  // screen position
  // Two different bytes reveal a swapped order, which would give 0x3412.
  b[1036] = char(0x34);               // user x 0x1234
  b[1037] = char(0x12);
  b[1038] = char(0xFF);               // user y 65535
  b[1039] = char(0xFF);
  // Four texts back to back up to the record's end: 1052 + 4 * 256 = 2076.
  for (int at : {1052, 1308, 1564, 1820}) putString(at, "Reserv");
  return b;
}

TEST(SettingsRecordLayout, ReadsEveryFieldFromItsOffset) {
  SettingsRecord record;
  record.overwrite(handMadeRecord());
  EXPECT_EQ(record.fontName(), QStringLiteral("Arial"));
  EXPECT_EQ(record.fontSize(), 12);
  EXPECT_EQ(record.languageIndex(), 1);
  EXPECT_EQ(record.lastPlaylist(), QStringLiteral("/home/u/mix.qrl"));
  EXPECT_EQ(record.mediaFolder(), QStringLiteral("/media"));
  EXPECT_EQ(record.playlistFolder(), QStringLiteral("/lists"));
  EXPECT_TRUE(record.alwaysOnTop());
  EXPECT_TRUE(record.minimizeToTray());
  EXPECT_EQ(record.screenSize(), 2);
  EXPECT_EQ(record.userWidth(), 800);
  EXPECT_EQ(record.userHeight(), 600);
  EXPECT_EQ(record.screenPosition(), 2);
  EXPECT_EQ(record.userX(), 0x1234);
  EXPECT_EQ(record.userY(), 65535);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(record.reservedText(i), QStringLiteral("Reserv")) << i;
    EXPECT_EQ(record.reservedWord(i), 0) << i;
    EXPECT_EQ(record.reservedByte(i), 0) << i;
  }
}

// Compares the whole record, so a setter that spills into a neighbouring field or into padding
// fails here, as does one that uses the wrong offset.
TEST(SettingsRecordLayout, WritesEveryFieldAtItsOffsetAndNothingElse) {
  SettingsRecord record;
  record.setFontName(QStringLiteral("Arial"));
  record.setFontSize(12);
  record.setLanguageIndex(1);
  record.setLastPlaylist(QStringLiteral("/home/u/mix.qrl"));
  record.setMediaFolder(QStringLiteral("/media"));
  record.setPlaylistFolder(QStringLiteral("/lists"));
  record.setAlwaysOnTop(true);
  record.setMinimizeToTray(true);
  record.setScreenSize(2);
  record.setUserWidth(800);
  record.setUserHeight(600);
  record.setScreenPosition(2);
  record.setUserX(0x1234);
  record.setUserY(65535);
  for (int i = 0; i < 4; ++i) record.setReservedText(i, QStringLiteral("Reserv"));
  ASSERT_EQ(record.bytes().size(), 2076);
  EXPECT_EQ(record.bytes(), handMadeRecord());
}

TEST(SettingsRecordLayout, ReservedWordsAndBytesLieBetweenTheVideoFieldsAndTheTexts) {
  SettingsRecord record;
  for (int i = 0; i < 4; ++i) {
    // Different values per index reveal mixed-up positions. For i = 3 the word 0x0105 is stored as
    // 0x05 in byte 1046 and 0x01 in 1047, and the byte 0xA3 goes to 1051.
    record.setReservedWord(i, uint16_t(0x0102 + i));
    record.setReservedByte(i, uint8_t(0xA0 + i));
  }
  const QByteArray& b = record.bytes();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(uint8_t(b[1040 + 2 * i]), 0x02 + i) << i;
    EXPECT_EQ(uint8_t(b[1041 + 2 * i]), 0x01) << i;
    EXPECT_EQ(uint8_t(b[1048 + i]), 0xA0 + i) << i;
  }
  // The neighbours on both sides: the high byte of user y and the length of the first reserved
  // text.
  EXPECT_EQ(b[1039], '\0');
  EXPECT_EQ(b[1052], '\0');
}

TEST(SettingsRecordStrings, KeepTheBytesBehindAShorterValue) {
  SettingsRecord record;
  record.setLastPlaylist(QStringLiteral("/a/very/long/name.qrl"));
  record.setLastPlaylist(QStringLiteral("/b"));
  const QByteArray& b = record.bytes();
  EXPECT_EQ(uint8_t(b[258]), 2);
  // Only the first two of the old 21 characters are overwritten. The tail stays in the record, and
  // the length byte keeps it out of the value read back.
  EXPECT_EQ(b.mid(259, 21), QByteArray("/b/very/long/name.qrl"));
  EXPECT_EQ(record.lastPlaylist(), QStringLiteral("/b"));

  record.setLastPlaylist(QString());
  EXPECT_EQ(uint8_t(record.bytes()[258]), 0);
  EXPECT_EQ(record.bytes()[259], '/');
  EXPECT_TRUE(record.lastPlaylist().isEmpty());
}

// Code page 1251 where every character has a place in it and reads back the
// same, else UTF-8; a value that fits neither in 255 bytes is not cut but left out.
TEST(SettingsRecordStrings, StoreTheCodePageOrUtf8AndNeverCutAValue) {
  // 27 + 110 + 10 = 147 characters. In UTF-8 the Cyrillic letters take two bytes each, 37 + 220 =
  // 257, too many for the field; in the code page the value needs 147 bytes and fits.
  const QString cyrillic147 =
      QStringLiteral("/home/user/music/playlists/") + QString(110, QChar(0x0416)) + QStringLiteral("/best1.qrl");
  struct Case {
    const char* what;
    QString value;
    std::optional<QByteArray> stored;  // the field's bytes; nothing: left out
  };
  // In code page 1251 the letters of "/Её" are the bytes 0xC5 0xB8, which are also valid UTF-8 for
  // a different letter, so this value has to be stored as UTF-8 to read back the same. The code
  // page has no é, which takes two bytes in UTF-8: 127 of them fit in 255 bytes, 128 do not.
  const Case cases[] = {
      {"255 Latin letters", QString(255, QLatin1Char('x')), QByteArray(255, 'x')},
      {"300 Latin letters", QString(300, QLatin1Char('x')), std::nullopt},
      {"Cyrillic, 257 bytes in UTF-8", cyrillic147, text::toWindows1251(cyrillic147)},
      {"Cyrillic that would read as UTF-8 in the code page", QStringLiteral("/Её"), QStringLiteral("/Её").toUtf8()},
      {"a letter the code page lacks", QStringLiteral("/музыка/café"), QStringLiteral("/музыка/café").toUtf8()},
      {"127 such letters: 254 bytes", QString(127, QChar(0x00E9)), QString(127, QChar(0x00E9)).toUtf8()},
      {"128 such letters: 256 bytes", QString(128, QChar(0x00E9)), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRecord record;
    // An earlier value shows what a refused one does: the field ends up empty rather than keeping
    // the old text.
    record.setMediaFolder(QStringLiteral("/before"));
    EXPECT_EQ(record.setMediaFolder(c.value), c.stored.has_value());
    EXPECT_EQ(record.shortStringBytes(514), c.stored.value_or(QByteArray()));
    EXPECT_EQ(record.mediaFolder(), c.stored ? c.value : QString());
    // Byte 770 is the next field's length; a 255-byte value fills 515 to 769, right up to it.
    EXPECT_EQ(record.bytes()[770], '\0') << "the next field is untouched";
  }
  EXPECT_EQ(cyrillic147.size(), 147);
  EXPECT_EQ(cyrillic147.toUtf8().size(), 257);
}

TEST(SettingsRecordStrings, ReadTextWrittenInTheCyrillicCodePage) {
  QByteArray b(2076, '\0');
  // Six bytes beginning 0xCC 0xF3, which is not valid UTF-8, so the text can only be read through
  // the code page.
  const QByteArray cp1251 = text::toWindows1251(QStringLiteral("Музыка"));
  b[514] = char(cp1251.size());
  b.replace(515, cp1251.size(), cp1251);
  SettingsRecord record;
  record.overwrite(b);
  EXPECT_EQ(record.mediaFolder(), QStringLiteral("Музыка"));
}

TEST(SettingsRecordBooleans, AnyNonZeroByteIsTrue) {
  for (int value : {0, 1, 2, 127, 255}) {
    QByteArray b(2076, '\0');
    b[1026] = char(value);
    b[1027] = char(value);
    SettingsRecord record;
    record.overwrite(b);
    EXPECT_EQ(record.alwaysOnTop(), value != 0) << value;
    EXPECT_EQ(record.minimizeToTray(), value != 0) << value;
  }
  SettingsRecord record;
  // Reading accepts any non-zero byte, but setting true stores exactly 1.
  record.setAlwaysOnTop(true);
  EXPECT_EQ(uint8_t(record.bytes()[1026]), 1);
}

}  // namespace
