// SPDX-License-Identifier: GPL-3.0-or-later
// The .qrl format and the WinAmp reader as plain functions over bytes.

#include <gtest/gtest.h>

#include <QStringDecoder>

#include "platform/files/text_codec.h"
#include "playlist/entry_store.h"
#include "playlist/playlist_file.h"
#include "playlist/winamp_list.h"

namespace {

using Entry = std::pair<QString, QString>;

std::vector<Entry> entriesOf(const PlaylistEntries& e) {
  EXPECT_EQ(e.paths.size(), e.descriptions.size());
  std::vector<Entry> out;
  for (qsizetype i = 0; i < e.paths.size(); ++i) out.emplace_back(e.paths[i], e.descriptions.value(i));
  return out;
}

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

struct LineCase {
  const char* name;
  const char* line;              // one line of the file, without its line end
  std::vector<Entry> expected;   // what it reads as
};

const LineCase kLineCases[] = {
    {"blanks round path and before description", "   C:\\a.mp3   //  Song", {{q("C:\\a.mp3"), q("  Song")}}},
    {"empty description", "/m/a.mp3//", {{q("/m/a.mp3"), q("")}}},
    {"empty path", "//Song", {{q(""), q("Song")}}},
    {"separator alone", "//", {{q(""), q("")}}},
    {"split at first separator", "a//b//c", {{q("a"), q("b//c")}}},
    {"description keeps trailing blanks", "a//b  ", {{q("a"), q("b  ")}}},
    {"tab is not a blank", "\ta\t//x", {{q("\ta\t"), q("x")}}},
    {"blanks then separator", "    //x", {{q(""), q("x")}}},
    {"no separator", "C:\\a.mp3 Song", {}},
    {"single slash", "a/b", {}},
    {"one character", "/", {}},
    {"empty line", "", {}},
    {"blanks only", "    ", {}},
};

const char* const kLineEnds[] = {"\r\n", "\r", "\n"};

TEST(PlaylistFileRead, EveryLineShapeWithEveryLineEnd) {
  for (const LineCase& c : kLineCases) {
    for (const char* end : kLineEnds) {
      // The line between two good ones, and as a last line with and without its end.
      const QByteArray middle = QByteArray("x//1") + end + c.line + end + "y//2" + end;
      std::vector<Entry> expected{{q("x"), q("1")}};
      expected.insert(expected.end(), c.expected.begin(), c.expected.end());
      expected.emplace_back(q("y"), q("2"));
      EXPECT_EQ(entriesOf(playlist_file::read(middle)), expected) << c.name << " / end " << int(end[0]);

      const QByteArray last = QByteArray("x//1") + end + c.line;
      expected = {{q("x"), q("1")}};
      expected.insert(expected.end(), c.expected.begin(), c.expected.end());
      EXPECT_EQ(entriesOf(playlist_file::read(last)), expected) << c.name << " unterminated";
    }
  }
}

TEST(PlaylistFileRead, MixedLineEndsAndNul) {
  EXPECT_EQ(entriesOf(playlist_file::read("a//1\rb//2\nc//3\r\nd//4")),
            (std::vector<Entry>{{q("a"), q("1")}, {q("b"), q("2")}, {q("c"), q("3")}, {q("d"), q("4")}}));
  // LF CR is two line ends, the empty line between them adds nothing.
  EXPECT_EQ(entriesOf(playlist_file::read("a//1\n\rb//2")), (std::vector<Entry>{{q("a"), q("1")}, {q("b"), q("2")}}));
  // A NUL byte ends the text, in the middle of a line too.
  EXPECT_EQ(entriesOf(playlist_file::read(QByteArray("a//1\r\nb//2", 10) + QByteArray(1, '\0') + "tail\r\nc//3")),
            (std::vector<Entry>{{q("a"), q("1")}, {q("b"), q("2")}}));
  EXPECT_EQ(entriesOf(playlist_file::read(QByteArray(1, '\0') + "a//1")), std::vector<Entry>{});
}

TEST(PlaylistFileRead, FilesWithoutUsableLinesGiveNoEntries) {
  for (const char* bytes : {"", "\r\n", "\n\n\r", "   \r\n  ", "no separator\r\nnor here"})
    EXPECT_TRUE(playlist_file::read(bytes).paths.isEmpty()) << bytes;
}

TEST(PlaylistFileWrite, ExactBytes) {
  EXPECT_EQ(playlist_file::write({q("C:\\a.mp3"), q("D:\\b.wav")}, {q("Song"), q("")}),
            QByteArray("C:\\a.mp3//Song\r\nD:\\b.wav//\r\n"));
  EXPECT_EQ(playlist_file::write({}, {}), QByteArray());
  // Nothing is escaped: a blank description and a separator inside a path stay.
  EXPECT_EQ(playlist_file::write({q(" a//b ")}, {q(" ")}), QByteArray(" a//b // \r\n"));
}

TEST(PlaylistFileWrite, APathEndingInASlashKeepsItsSlash) {
  // "/m/folder///x" would read back as "/m/folder" and "/x".
  const QByteArray bytes = playlist_file::write({q("/m/folder/"), q("/")}, {q("x"), q("/y")});
  EXPECT_EQ(bytes, QByteArray("/m/folder/ //x\r\n/ ///y\r\n"));
  EXPECT_EQ(entriesOf(playlist_file::read(bytes)), (std::vector<Entry>{{q("/m/folder/"), q("x")}, {q("/"), q("/y")}}));
}

// Entries held as UTF-8 are written to the very bytes the text writer makes.
TEST(PlaylistFileWrite, FromStoredEntriesAsFromText) {
  const QStringList paths{QStringLiteral("/музыка/Ария.mp3"), QStringLiteral("/a b/c.mp3 "), QString(),
                          QString::fromUtf16(u"/\U0001D11E.mid"), QStringLiteral("/m/folder/")};
  const QStringList descriptions{QStringLiteral("  Песня //о Родине"), QStringLiteral(" "), QStringLiteral("x"),
                                 QString(), QStringLiteral("x")};
  EntryStore store;
  store.assign(paths, descriptions);
  EXPECT_EQ(playlist_file::writeUtf8(store), playlist_file::write(paths, descriptions));
  store.move(0, 3);
  store.setText(1, EntryField::Description, QStringLiteral("ё"));
  QStringList movedPaths = paths, movedDescriptions = descriptions;
  movedPaths.move(0, 3);
  movedDescriptions.move(0, 3);
  movedDescriptions[1] = QStringLiteral("ё");
  EXPECT_EQ(playlist_file::writeUtf8(store), playlist_file::write(movedPaths, movedDescriptions));
  EXPECT_TRUE(playlist_file::writeUtf8(EntryStore()).isEmpty());
}

// A long list is encoded in slices at once; every kind of character lands
// where it belongs, and a lone surrogate becomes U+FFFD.
TEST(EntryStore, LongListsKeepEveryTextInItsRow) {
  const QString kinds[] = {QStringLiteral("ascii"), QStringLiteral("ё"), QStringLiteral("€"),
                           QString::fromUtf16(u"\U0001D11E"), QString(QChar(0xD800)), QString(QChar(0xDC00)),
                           QString()};
  QStringList paths, descriptions;
  for (int i = 0; i < 20000; ++i) {
    paths << QStringLiteral("/%1/").arg(i) + kinds[i % 7];
    descriptions << kinds[(i / 7) % 7] + QString::number(i);
  }
  EntryStore store;
  store.assign(paths, descriptions);
  store.append({QStringLiteral("last")}, {});
  ASSERT_EQ(store.count(), 20001);
  const QString replacement(QChar(0xFFFD));
  QString scratch;
  for (int i = 0; i < 20000; ++i) {
    QString path = paths[i], description = descriptions[i];
    for (QString* s : {&path, &description})
      for (const QChar lone : {QChar(0xD800), QChar(0xDC00)}) s->replace(lone, replacement);
    ASSERT_EQ(store.text(i, EntryField::Path), path) << i;
    ASSERT_EQ(store.view(i, EntryField::Description, scratch), description) << i;
  }
  EXPECT_EQ(store.text(20000, EntryField::Path), QStringLiteral("last"));
  EXPECT_TRUE(store.text(20000, EntryField::Description).isEmpty());
}

// "C:\Музыка\a.mp3//Песня ё" and a second entry, in code page 1251.
const QByteArray kCp1251("C:\\\xcc\xf3\xe7\xfb\xea\xe0\\a.mp3//\xcf\xe5\xf1\xed\xff \xb8\r\n/m/b.ogg//\xc0\xf0\xe8\xff\r\n");
const QString kCp1251Text = q("C:\\Музыка\\a.mp3//Песня ё\r\n/m/b.ogg//Ария\r\n");

struct EncodingCase {
  const char* name;
  QByteArray bytes;
  std::vector<Entry> expected;
  ListEncoding encoding;    // what the file is read as
  QByteArray rewritten;     // what saving it unchanged writes; empty: the same bytes
};

const EncodingCase kEncodingCases[] = {
    {"UTF-8", q("/музыка/Ария.mp3//Песня о Родине\r\n/m/ё.ogg//  Ёлка //две\r\n").toUtf8(),
     {{q("/музыка/Ария.mp3"), q("Песня о Родине")}, {q("/m/ё.ogg"), q("  Ёлка //две")}}, ListEncoding::Utf8, {}},
    {"Windows-1251", kCp1251, {{q("C:\\Музыка\\a.mp3"), q("Песня ё")}, {q("/m/b.ogg"), q("Ария")}},
     ListEncoding::Windows1251, {}},
    {"ASCII", "/m/a.mp3//Song\r\n", {{q("/m/a.mp3"), q("Song")}}, ListEncoding::Utf8, {}},
    // Every byte of the code page has its character, the unassigned 0x98 too.
    {"high bytes of 1251", "/m/a//\x80\x98\xa8\xb9\xc0\xff\r\n", {{q("/m/a"), q("Ђ\u0098Ё№Ая")}},
     ListEncoding::Windows1251, {}},
    // Two lists joined with cat: each line keeps its text, the list goes on in UTF-8.
    {"UTF-8 lines and one 1251 line", q("/m/Ария.mp3//Песня\r\n").toUtf8() + "/m/\xc0.mp3//\xe1\r\n",
     {{q("/m/Ария.mp3"), q("Песня")}, {q("/m/А.mp3"), q("б")}}, ListEncoding::Utf8,
     q("/m/Ария.mp3//Песня\r\n/m/А.mp3//б\r\n").toUtf8()},
    // A joined file brings its byte-order mark along, at the start of any line.
    {"byte-order marks", "\xef\xbb\xbf/m/a//1\r\n\xef\xbb\xbf  /m/b//2\r\n",
     {{q("/m/a"), q("1")}, {q("/m/b"), q("2")}}, ListEncoding::Utf8, "/m/a//1\r\n/m/b//2\r\n"},
    // Lines that give no entry are not saved and do not decide the encoding.
    {"UTF-8 comment in a 1251 list", q("заметка\r\n").toUtf8() + kCp1251,
     {{q("C:\\Музыка\\a.mp3"), q("Песня ё")}, {q("/m/b.ogg"), q("Ария")}}, ListEncoding::Windows1251, kCp1251},
    {"1251 with other line ends", "/m/\xc0//\xe1\n/m/b//c\r", {{q("/m/А"), q("б")}, {q("/m/b"), q("c")}},
     ListEncoding::Windows1251, "/m/\xc0//\xe1\r\n/m/b//c\r\n"},
};

TEST(PlaylistFileEncoding, EachLineIsReadInItsOwnEncodingAndSavedBackInTheList) {
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(c.name);
    const PlaylistEntries read = playlist_file::read(c.bytes);
    EXPECT_EQ(entriesOf(read), c.expected);
    EXPECT_EQ(read.encoding, c.encoding);
    ListEncoding used = ListEncoding::Utf8;
    const QByteArray written = playlist_file::write(read.paths, read.descriptions, read.encoding, &used);
    EXPECT_EQ(written, c.rewritten.isEmpty() ? c.bytes : c.rewritten);
    EXPECT_EQ(used, c.encoding);
  }
  // All 128 high bytes come back as they were.
  QByteArray high;
  for (int b = 0x80; b <= 0xFF; ++b) high.append(char(b));
  const PlaylistEntries read = playlist_file::read("/m/a//" + high + "\r\n");
  EXPECT_EQ(read.encoding, ListEncoding::Windows1251);
  EXPECT_EQ(playlist_file::write(read.paths, read.descriptions, read.encoding), "/m/a//" + high + "\r\n");
}

// The stored bytes, row by row.
std::vector<std::pair<QByteArray, QByteArray>> bytesOf(const EntryStore& store) {
  std::vector<std::pair<QByteArray, QByteArray>> out;
  for (int i = 0; i < store.count(); ++i)
    out.emplace_back(store.utf8(i, EntryField::Path).toByteArray(), store.utf8(i, EntryField::Description).toByteArray());
  return out;
}

// A list that is UTF-8 throughout goes into the store as it stands: what
// storing read()'s entries gives, for every shape of line; any other list is left
// to read().
TEST(PlaylistFileRead, AUtf8ListGoesIntoTheStoreAsReadGivesIt) {
  std::vector<QByteArray> inputs;
  for (const LineCase& c : kLineCases)
    for (const char* end : kLineEnds) {
      inputs.push_back(QByteArray("a//1") + end + c.line + end + "b//2" + end);
      inputs.push_back(QByteArray("a//1") + end + c.line);
    }
  for (const EncodingCase& c : kEncodingCases) inputs.push_back(c.bytes);
  inputs.push_back(QByteArray("a//1\r\nb//2", 10) + QByteArray(1, '\0') + "tail\r\nc//3");
  inputs.push_back(q("\ufeff \ufeff /m/Ария  //\ufeffПесня \r\n\ufeff").toUtf8());
  QByteArray big;
  for (int i = 0; i < 70000; ++i) big += q("/m/альбом %1/трек.mp3//Исполнитель - %1\r\n").arg(i).toUtf8();
  inputs.push_back(big);

  for (const QByteArray& bytes : inputs) {
    SCOPED_TRACE(bytes.left(60).toStdString());
    const PlaylistEntries read = playlist_file::read(bytes);
    EntryStore store;
    store.append({q("kept")}, {q("as it was")});
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    const bool valid = !utf8.hasError();
    ASSERT_EQ(playlist_file::readUtf8(bytes, store), valid);
    EntryStore expected;
    if (valid) {
      expected.assign(read.paths, read.descriptions);
      EXPECT_EQ(read.encoding, ListEncoding::Utf8);
    } else {
      expected.append({q("kept")}, {q("as it was")});
    }
    EXPECT_EQ(bytesOf(store), bytesOf(expected));
  }
}

TEST(PlaylistFileEncoding, A1251ListStays1251WhileEveryCharacterFits) {
  const PlaylistEntries read = playlist_file::read(kCp1251);
  QStringList paths = read.paths, descriptions = read.descriptions;
  descriptions[1] = q("Ария «Жизнь за царя» №1");
  ListEncoding used = ListEncoding::Utf8;
  QByteArray written = playlist_file::write(paths, descriptions, ListEncoding::Windows1251, &used);
  EXPECT_EQ(used, ListEncoding::Windows1251);
  EXPECT_EQ(written, text::toWindows1251(q("C:\\Музыка\\a.mp3//Песня ё\r\n/m/b.ogg//Ария «Жизнь за царя» №1\r\n")));

  // A character the code page lacks: the whole list goes to UTF-8, nothing is lost.
  descriptions[1] = q("Ария 日本");
  written = playlist_file::write(paths, descriptions, ListEncoding::Windows1251, &used);
  EXPECT_EQ(used, ListEncoding::Utf8);
  EXPECT_EQ(written, q("C:\\Музыка\\a.mp3//Песня ё\r\n/m/b.ogg//Ария 日本\r\n").toUtf8());
  EXPECT_EQ(playlist_file::read(written).descriptions, descriptions);

  // New lists and lists read as UTF-8 are written in UTF-8.
  EXPECT_EQ(playlist_file::write(read.paths, read.descriptions), kCp1251Text.toUtf8());
}

TEST(WinampListRead, EveryLineIsAnEntry) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QStringList paths;
  };
  const Case cases[] = {
      {"three paths", "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n", {q("/m/a.mp3"), q("/m/b.mp3"), q("/m/c.mp3")}},
      {"extended list", "#EXTM3U\n#EXTINF:123,Artist - Title\n/m/a.mp3\n#EXTINF:5,B\nb.mp3",
       {q("#EXTM3U"), q("#EXTINF:123,Artist - Title"), q("/m/a.mp3"), q("#EXTINF:5,B"), q("b.mp3")}},
      {"blanks kept", "  /m/a.mp3  \r\n\tb\r", {q("  /m/a.mp3  "), q("\tb")}},
      {"empty line in the middle", "a\r\n\r\nb\r\n", {q("a"), q(""), q("b")}},
      {"lone CR and LF", "a\rb\nc", {q("a"), q("b"), q("c")}},
      {"separator kept in path", "a//b", {q("a//b")}},
      {"empty file", "", {}},
      {"one line end", "\r\n", {q("")}},
      {"NUL ends the text", QByteArray("a\nb\0c\nd", 7), {q("a"), q("b")}},
      {"Windows-1251", "\xc0\xe1\xe2.mp3", {q("Абв.mp3")}},
      {"each line in its encoding", q("Ария.mp3\n").toUtf8() + "\xc0.mp3", {q("Ария.mp3"), q("А.mp3")}},
      {"byte-order marks", "\xef\xbb\xbf" "a\n\xef\xbb\xbf" "b", {q("a"), q("b")}},
  };
  for (const Case& c : cases) {
    const PlaylistEntries e = winamp_list::read(c.bytes);
    EXPECT_EQ(e.paths, c.paths) << c.name;
    EXPECT_EQ(e.descriptions, QStringList(c.paths.size(), q(" "))) << c.name;
  }
}

}  // namespace
