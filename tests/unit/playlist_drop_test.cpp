// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on either list from a file manager, as Qt delivers them: a
// real drop event carrying text/uri-list. Media files and folders' media
// files are appended as the several-file browse appends them; a lone .qrl or
// .m3u opens as the load or import command opens it.

#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/file_bytes.h"
#include "support/test_bed.h"

namespace {

// The bytes GNOME's and KDE's file managers put under text/uri-list.
QByteArray uriList(const QStringList& paths) {
  // Each path becomes a percent-encoded file URL ended by CRLF, so spaces and Cyrillic letters
  // travel as ASCII.
  QByteArray bytes;
  for (const QString& path : paths) bytes += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
  return bytes;
}

// Drags over the list and drops there; true when the list took the drop.
bool drop(ListBox* list, const QByteArray& uris, const QString& textOnly = {}) {
  // Both events keep only a pointer to this object, so it has to outlive the two sendEvent calls.
  QMimeData data;
  if (!uris.isEmpty()) data.setData(QStringLiteral("text/uri-list"), uris);
  if (!textOnly.isEmpty()) data.setText(textOnly);
  const QPoint at(10, 10);
  // Qt hands drag events of a scroll area to its viewport, so the events go there and not to the
  // list itself. The enter comes first, because a widget that refuses it gets no drop in a real
  // drag.
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &enter);
  if (!enter.isAccepted()) return false;
  // The source offers copy, move and link, but only a copy counts as success below. Reporting a
  // move would tell a file manager that it may remove the originals.
  QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                     Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &dropped);
  return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

QStringList descriptions(const TForm2* p) { return p->ListBox2->items(); }

// Starts from three numbered entries with entry 1 selected, the caret on 1 and the counter at 2/3.
// None of these is a zero or empty state, so a drop that resets one of them shows up.
struct DropFixture : ::testing::Test {
  void SetUp() override {
    bed.writeZeroSettingsFile();
    // A fatal failure here keeps the test body from running, so the bodies can use p without a
    // null check.
    ASSERT_TRUE(bed.create());
    p = bed.form2();
    fillNumbered(p, 3);
    selectInBothLists(p, {1});
    p->ListBox1->setItemIndex(1);
    p->ListBox2->setItemIndex(1);
    p->SetCounter(2, 3);
  }
  TestBed bed;
  TForm2* p = nullptr;
};

TEST_F(DropFixture, MediaFilesWithSpacesAndCyrillicAreAppendedOnEitherList) {
  const QString one = bed.writeFile(QStringLiteral("Музыка/My Song Ё.mp3"), "x");
  const QString two = bed.writeFile(QStringLiteral("Музыка/second one.ogg"), "x");
  // The second round drops the same two files again: before is 3 for the first list and 5 for the
  // second, so paths already present are added once more.
  for (ListBox* list : {p->ListBox1, p->ListBox2}) {
    SCOPED_TRACE(list->objectName().toStdString());
    EXPECT_TRUE(list->viewport()->acceptDrops());
    // The first round leaves Yes behind; without this reset the check in the second round would
    // prove nothing.
    p->PlaylistChanged = PlaylistChanged::No;
    const int before = p->entryCount();
    ASSERT_TRUE(drop(list, uriList({one, two})));
    ASSERT_EQ(p->entryCount(), before + 2);
    EXPECT_EQ(p->ListBox1->item(before), one);
    EXPECT_EQ(p->ListBox1->item(before + 1), two);
    EXPECT_EQ(descriptions(p).mid(before), (QStringList{QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(p->PlaylistChanged, PlaylistChanged::Yes);
    EXPECT_EQ(selectedInBothLists(p), std::vector<int>{1}) << "the selection stays";
    EXPECT_EQ(p->ListBox1->itemIndex(), 1) << "the caret stays";
    EXPECT_EQ(p->Label1->text(), QStringLiteral("2/3")) << "the counter stays";
  }
  // Appending asks nothing, even for the second drop on a list that already has changes to save.
  EXPECT_TRUE(bed.dialogs.messages.empty());
}

// The folder's own files come first, then those of CD 2, then the loose file dropped after the
// folder; the picture and the text file are left out. The digits sort before the C of CD 2, so
// this order does not settle whether subfolders are mixed in by name or put last.
TEST_F(DropFixture, AFolderGivesItsMediaFilesRecursivelyInNameOrder) {
  const QString album = bed.tempPath(QStringLiteral("Альбом"));
  const QString b2 = bed.writeFile(QStringLiteral("Альбом/1 b.mp3"), "x");
  const QString a10 = bed.writeFile(QStringLiteral("Альбом/2 a.ogg"), "x");
  bed.writeFile(QStringLiteral("Альбом/cover.jpg"), "x");
  bed.writeFile(QStringLiteral("Альбом/notes.txt"), "x");
  const QString inner = bed.writeFile(QStringLiteral("Альбом/CD 2/x.flac"), "x");
  const QString midi = bed.writeFile(QStringLiteral("Альбом/CD 2/y.mid"), "x");
  const QString loose = bed.writeFile(QStringLiteral("loose.wav"), "x");
  ASSERT_TRUE(drop(p->ListBox2, uriList({album, loose})));
  // The first three rows are the fixture's own entries.
  EXPECT_EQ(p->ListBox1->items().mid(3), (QStringList{b2, a10, inner, midi, loose}))
      << p->ListBox1->items().mid(3).join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(descriptions(p).mid(3), QStringList(5, QStringLiteral(" ")));
}

TEST_F(DropFixture, ALonePlaylistFileOpensAsTheLoadOrImportCommandOpensIt) {
  const QString qrl = bed.writeFile(QStringLiteral("lists/Мой список.qrl"), "/m/x.mp3//X\r\n/m/y.mp3//Y\r\n");
  const QString m3u = bed.writeFile(QStringLiteral("lists/win amp.m3u"), "/m/z.mp3\r\n");

  // Nothing has been changed yet, so no question is expected. The file's two entries replace the
  // fixture's three instead of following them, and each line is split at the double slash into
  // path and description.
  ASSERT_TRUE(drop(p->ListBox1, uriList({qrl})));
  EXPECT_EQ(p->ListBox1->items(), (QStringList{QStringLiteral("/m/x.mp3"), QStringLiteral("/m/y.mp3")}));
  EXPECT_EQ(p->PlaylistFileName, qrl);
  EXPECT_EQ(p->windowTitle(), QStringLiteral("Quorin - PlayList - Мой список.qrl"));
  EXPECT_EQ(p->PlaylistChanged, PlaylistChanged::No);

  // A changed list gets the load command's save question first.
  p->PlaylistChanged = PlaylistChanged::Yes;
  bed.dialogs.expectMessage(QStringLiteral("Желаете сохранить PLAYLIST?"), MessageAnswer::No);
  ASSERT_TRUE(drop(p->ListBox2, uriList({m3u})));
  EXPECT_TRUE(bed.dialogs.allShown());
  EXPECT_EQ(p->ListBox1->items(), QStringList{QStringLiteral("/m/z.mp3")});
  EXPECT_EQ(p->windowTitle(), QStringLiteral("Quorin - PlayList - win amp.m3u"));

  // Kept when the save that was wanted did not happen.
  p->PlaylistChanged = PlaylistChanged::Yes;
  // Without a file name the wanted save has to ask for one, and the empty answer queued below
  // leaves it undone.
  p->PlaylistFileName.clear();
  bed.dialogs.expectMessage(QStringLiteral("Желаете сохранить PLAYLIST?"), MessageAnswer::Yes);
  bed.dialogs.expectSave({});
  // The drop still counts as taken although the list is kept: acceptance says that the files were
  // understood, not that they were opened.
  ASSERT_TRUE(drop(p->ListBox1, uriList({qrl})));
  EXPECT_EQ(p->ListBox1->items(), QStringList{QStringLiteral("/m/z.mp3")});
}

TEST_F(DropFixture, TextWithoutFilesIsRefused) {
  // A path given as plain text is not enough; the empty first argument leaves text/uri-list out of
  // the data altogether.
  EXPECT_FALSE(drop(p->ListBox1, {}, QStringLiteral("/m/some.mp3")));
  // The format is right here, but the address is not a local file.
  EXPECT_FALSE(drop(p->ListBox1, "https://example.org/a.mp3\r\n"));
  EXPECT_EQ(p->entryCount(), 3);
  EXPECT_EQ(p->PlaylistChanged, PlaylistChanged::No);
}

}  // namespace
