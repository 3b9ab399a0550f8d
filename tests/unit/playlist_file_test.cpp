// The .qrl format and the WinAmp reader as plain functions over bytes.

#include <gtest/gtest.h>

#include "platform/text_codec.h"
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

// Entries held as UTF-8 are written to the very bytes the text writer makes.
TEST(PlaylistFileWrite, FromStoredEntriesAsFromText) {
  const QStringList paths{QStringLiteral("/музыка/Ария.mp3"), QStringLiteral("/a b/c.mp3 "), QString(),
                          QString::fromUtf16(u"/\U0001D11E.mid")};
  const QStringList descriptions{QStringLiteral("  Песня //о Родине"), QStringLiteral(" "), QStringLiteral("x"),
                                 QString()};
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

TEST(PlaylistFileRoundTrip, CyrillicUtf8AndWindows1251) {
  const QStringList paths{q("/музыка/Ария.mp3"), q("/m/ё.ogg")};
  const QStringList descriptions{q("Песня о Родине"), q("  Ёлка //две")};
  const QByteArray utf8 = playlist_file::write(paths, descriptions);
  EXPECT_TRUE(text::isValidUtf8(utf8));
  EXPECT_EQ(utf8, (q("/музыка/Ария.mp3//Песня о Родине\r\n/m/ё.ogg//  Ёлка //две\r\n")).toUtf8());
  PlaylistEntries back = playlist_file::read(utf8);
  EXPECT_EQ(back.paths, paths);
  EXPECT_EQ(back.descriptions, descriptions);

  // A file written on Windows in code page 1251 reads as the same text and is
  // written back as UTF-8.
  const QByteArray cp1251("C:\\\xcc\xf3\xe7\xfb\xea\xe0\\a.mp3//\xcf\xe5\xf1\xed\xff \xb8\r\n");
  back = playlist_file::read(cp1251);
  ASSERT_EQ(back.paths.size(), 1);
  EXPECT_EQ(back.paths[0], q("C:\\Музыка\\a.mp3"));
  EXPECT_EQ(back.descriptions[0], q("Песня ё"));
  const QByteArray rewritten = playlist_file::write(back.paths, back.descriptions);
  EXPECT_EQ(rewritten, q("C:\\Музыка\\a.mp3//Песня ё\r\n").toUtf8());
  EXPECT_EQ(playlist_file::read(rewritten).descriptions, back.descriptions);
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
  };
  for (const Case& c : cases) {
    const PlaylistEntries e = winamp_list::read(c.bytes);
    EXPECT_EQ(e.paths, c.paths) << c.name;
    EXPECT_EQ(e.descriptions, QStringList(c.paths.size(), q(" "))) << c.name;
  }
}

}  // namespace
