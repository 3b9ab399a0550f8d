// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer's small pieces: text encoding, file presence, errors.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/files/file_names.h"
#include "platform/files/file_presence.h"
#include "platform/files/text_codec.h"
#include "playlist/entry_store.h"

namespace {

// Checks the platform helpers with fixed bytes, real directory entries and known arguments,
// comparing exact results. The text tests start at the single-byte code page, go on to the choice
// between encodings and the validity check it rests on, and end with cutting text to a byte
// budget. The file test makes its entries in a temporary folder before asking about them. The
// tests share no objects, but that one changes the current folder of the whole process and has to
// put it back.
TEST(TextCodec, Windows1251DecodesCyrillicAndTheHighPunctuation) {
  // "Привет" in code page 1251, then Ё, ё, №, the euro sign and «».
  const QByteArray bytes("\xcf\xf0\xe8\xe2\xe5\xf2 \xa8\xb8\xb9\x88\xab\xbb");
  EXPECT_EQ(text::fromWindows1251(bytes), QStringLiteral("Привет Ёё№€«»"));
  EXPECT_EQ(text::toWindows1251(QStringLiteral("Привет Ёё№€«»")), bytes);
  // The code page has no 日, so the character becomes a single question mark and the conversion
  // cannot be undone.
  EXPECT_EQ(text::toWindows1251(QStringLiteral("a日b")), QByteArray("a?b"));
}

TEST(TextCodec, FileTextIsUtf8WhenValidElseWindows1251) {
  const QString cyrillic = QStringLiteral("Песня.mp3//Описание");
  EXPECT_EQ(text::decodeFileText(cyrillic.toUtf8()), cyrillic);
  // Cyrillic in the code page fails as UTF-8 at once: П is 0xCF, which opens a two-byte sequence,
  // but the next byte, 0xE5 for е, is no continuation byte.
  EXPECT_EQ(text::decodeFileText(text::toWindows1251(cyrillic)), cyrillic);
  EXPECT_TRUE(text::isValidUtf8(cyrillic.toUtf8()));
  EXPECT_FALSE(text::isValidUtf8(text::toWindows1251(cyrillic)));
  EXPECT_EQ(text::decodeFileText(QByteArray()), QString());
}

// Our check decides which lines are UTF-8; it must agree with Qt's decoder.
TEST(TextCodec, Utf8CheckAgreesWithQtsDecoder) {
  // Each array is built from a C string and would end at a zero byte, so no case holds one. The
  // byte-order mark literal is split because "a" would otherwise be read as part of the hex
  // escape.
  const std::pair<QByteArray, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xd0\x96", true},                  // Ж
      {"\xe6\x97\xa5", true},              // 日
      {"\xf0\x9f\x98\x80", true},          // an emoji, four bytes
      {"\xf4\x8f\xbf\xbf", true},          // the last character
      {"\xef\xbb\xbf" "a", true},          // a byte-order mark
      {"\xc0\x80", false},                 // overlong NUL
      {"\xe0\x80\xaf", false},             // overlong "/"
      {"\xed\xa0\x80", false},             // a surrogate
      {"\xf4\x90\x80\x80", false},         // beyond the last character
      {"\xd0", false},                     // cut short
      {"a\xe6\x97", false},                // cut short at the end
      {"\x80", false},                     // a lone continuation byte
      {"\xff", false},
      {"\xcf\xe5\xf1\xed\xff", false},     // "Песня" in code page 1251
  };
  for (const auto& [bytes, valid] : cases) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    EXPECT_EQ(text::isValidUtf8(bytes), valid);
    // Stateless makes a sequence cut short at the end an error; otherwise the decoder would keep
    // "\xd0" and wait for more input.
    QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object. The conversion to QString does the work, so it must come
    // before hasError() is asked.
    const QString decoded = qt.decode(bytes);
    EXPECT_EQ(!qt.hasError(), valid) << decoded.size();
  }
}

// A file name's bytes come back exactly from the text that holds them, and
// wherever the text is stored or written: the entries' store, a list in UTF-8
// or in Windows-1251.
TEST(TextCodec, FileNamesKeepEveryByte) {
  const QByteArray cases[] = {
      "",
      "/music/plain.wav",
      "/music/\xd0\x96\xe6\x97\xa5\xf0\x9f\x98\x80.wav",  // Ж日 and an emoji: UTF-8
      "/music/caf\xe9.wav",                                // Latin-1 é
      "/\xcf\xe5\xf1\xed\xff/\xd0\x96",              // Windows-1251 beside UTF-8
      "\xc0\x80\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80",  // overlong forms, a surrogate, beyond the last
      "\xd0",                                            // cut short
      "a\xe6\x97",
      "\x80\xff\xfe",
      "\xf0\x9f\x98\x80\xe9",                          // a byte after a surrogate pair
  };
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    const QString name = text::decodeFileName(bytes);
    EXPECT_EQ(text::encodeFileName(name), bytes);
    EXPECT_EQ(text::fileNameByteLength(name), bytes.size());
    EXPECT_EQ(text::holdsNameBytes(name), !text::isValidUtf8(bytes));
    if (text::isValidUtf8(bytes)) {
      EXPECT_EQ(name, QString::fromUtf8(bytes));
    }
    EXPECT_EQ(text::encodeFileText(name), bytes);

    EntryStore store;
    store.assign({name, name}, {QStringLiteral("x")});
    store.append({name}, {});
    store.insert(0, name, name);
    for (int row = 0; row < store.count(); ++row) {
      EXPECT_EQ(store.utf8(row, EntryField::Path).toByteArray(), bytes);
      EXPECT_EQ(store.text(row, EntryField::Path), name);
      QString scratch;
      EXPECT_EQ(store.view(row, EntryField::Path, scratch), name);
    }
  }
  // A dropped or handed file URL keeps the bytes it encodes.
  EXPECT_EQ(text::encodeFileName(file_names::localFileOfUrl(QUrl(QStringLiteral("file:///m/caf%E9%20%D0%96.wav")))),
            QByteArray("/m/caf\xe9 \xd0\x96.wav"));
  EXPECT_EQ(file_names::localFileOfUrl(QUrl::fromLocalFile(QStringLiteral("/m/Ж #1.wav"))), QStringLiteral("/m/Ж #1.wav"));
  const QString cafe = text::decodeFileName("caf\xe9");
  EXPECT_EQ(text::fileNameForDisplay(cafe), QStringLiteral("cafй"));
  EXPECT_EQ(text::windows1251IfItFits(cafe + QStringLiteral("Ж")).value_or(QByteArray()), QByteArray("caf\xe9\xc6"));
  EXPECT_FALSE(text::windows1251IfItFits(cafe + QStringLiteral("日")).has_value());
}

TEST(TextCodec, Utf8PrefixNeverSplitsACharacter) {
  const QString s = QStringLiteral("aЖЖЖ");  // 1 + 3 * 2 bytes
  EXPECT_EQ(text::utf8Prefix(s, 7), s.toUtf8());
  // Five bytes hold "aЖЖ"; the sixth would be the first half of the next Ж, so it is left unused.
  EXPECT_EQ(text::utf8Prefix(s, 6), QStringLiteral("aЖЖ").toUtf8());
  EXPECT_EQ(text::utf8Prefix(s, 4), QStringLiteral("aЖ").toUtf8());
  EXPECT_EQ(text::utf8Prefix(s, 1), QByteArray("a"));
  EXPECT_EQ(text::utf8Prefix(s, 0), QByteArray());
}

TEST(FilePresence, AnyDirectoryEntryCountsAndNothingElseIsExamined) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("song.mp3"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString folder = dir.filePath(QStringLiteral("folder"));
  QDir().mkpath(folder);
  const QString hidden = dir.filePath(QStringLiteral(".hidden"));
  QFile(file).copy(hidden);
  const QString dangling = dir.filePath(QStringLiteral("dangling"));
  ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dangling).constData()), 0);

  LstatFilePresence presence;
  EXPECT_TRUE(presence.isPresent(file));
  EXPECT_TRUE(presence.isPresent(folder));
  EXPECT_TRUE(presence.isPresent(hidden));
  // The link's target does not exist, so a check that followed links would answer false here.
  EXPECT_TRUE(presence.isPresent(dangling));
  EXPECT_FALSE(presence.isPresent(dir.filePath(QStringLiteral("missing.mp3"))));
  EXPECT_FALSE(presence.isPresent(QString()));

  // A relative path counts from the current folder.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  EXPECT_TRUE(presence.isPresent(QStringLiteral("song.mp3")));
  EXPECT_FALSE(presence.isPresent(QStringLiteral("missing.mp3")));
  // Restored while the temporary folder still exists, as its destructor removes it at the end of
  // the test.
  QDir::setCurrent(before);
}

TEST(Errors, CarryThePlatformTexts) {
  EXPECT_EQ(errors::cannotOpenFile(QStringLiteral("/a b.qrl")).text(), QStringLiteral("Cannot open file /a b.qrl"));
  EXPECT_EQ(errors::cannotCreateFile(QStringLiteral("/x")).text(), QStringLiteral("Cannot create file /x"));
  EXPECT_EQ(errors::readBeyondEndOfFile().text(), QStringLiteral("Read beyond end of file"));
  EXPECT_EQ(errors::rangeCheck().text(), QStringLiteral("Range check error"));
  // The offending index goes into the text unchanged, even a negative one.
  EXPECT_EQ(errors::listIndexOutOfBounds(-1).text(), QStringLiteral("List index out of bounds (-1)"));
}

}  // namespace
