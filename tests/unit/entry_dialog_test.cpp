// SPDX-License-Identifier: GPL-3.0-or-later
// The entry dialog: insert and edit, OK by button or Enter, cancel by button,
// close box or Escape, and browsing for one file or several.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "playlist/entry_dialog.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

namespace {

using Rows = std::vector<int>;

// Drives the entry dialog through the buttons of the playlist window: SpeedButton4 opens it to
// insert, SpeedButton7 to edit. While it is open the playlist window is disabled, and
// EntryDialogMode tells what OK will do: 1 inserts, 2 edits, 0 means closed.
class EntryDialogTest : public ::testing::Test {
 protected:
  // Both pointers are taken after create(), which builds the windows, and are used only while bed
  // lives.
  void SetUp() override {
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    form = bed.form2();
    dialog = bed.form3();
  }
  void fill(int n) { fillNumbered(form, n); }
  void select(const Rows& rows) { selectInBothLists(form, rows); }
  Rows selected() const { return selectedInBothLists(form); }
  // What every way of closing must leave behind. A playlist window left disabled would lock the
  // user out of it.
  void expectClosed() const {
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->EntryDialogMode, 0);
    EXPECT_TRUE(form->isEnabled());
  }

  TestBed bed;
  TForm2* form = nullptr;
  TForm3* dialog = nullptr;
};

TEST_F(EntryDialogTest, InsertIntoAnEmptyListAndBeforeTheCaret) {
  form->SpeedButton4->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorin - вставка в PLAYLIST"));
  EXPECT_EQ(dialog->EntryDialogMode, 1);
  EXPECT_FALSE(form->isEnabled());
  EXPECT_FALSE(dialog->isModal());
  // OK strips the path at its end only: the leading blanks stay, the three trailing ones go. The
  // description is stored as typed.
  dialog->Edit1->setText(QStringLiteral("  /m/a.mp3   "));
  dialog->Edit2->setText(QStringLiteral(" Song  "));
  dialog->Button1->click();
  expectClosed();
  EXPECT_EQ(form->ListBox1->items(), QStringList{QStringLiteral("  /m/a.mp3")});
  EXPECT_EQ(form->ListBox2->items(), QStringList{QStringLiteral(" Song  ")});
  EXPECT_EQ(selected(), Rows{0});
  EXPECT_EQ(form->Label1->text(), QStringLiteral("1/1"));
  EXPECT_TRUE(dialog->Edit1->text().isEmpty());
  EXPECT_TRUE(dialog->Edit2->text().isEmpty());
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);

  fill(10);
  select({2, 4});
  // The caret is on row 4, so the new entry takes that row and the old one moves to row 5. The
  // label counts from one, hence 5/11.
  form->ListBox1->setItemIndex(4);
  form->SpeedButton4->click();
  dialog->Edit1->setText(QStringLiteral("new"));
  dialog->Edit2->setText(QStringLiteral("N"));
  dialog->Button1->click();
  EXPECT_EQ(form->ListBox1->item(4), QStringLiteral("new"));
  EXPECT_EQ(form->ListBox2->item(4), QStringLiteral("N"));
  EXPECT_EQ(form->ListBox1->item(5), QStringLiteral("p4"));
  EXPECT_EQ(form->ListBox2->item(5), QStringLiteral("d4"));
  EXPECT_EQ(selected(), (Rows{2, 4}));  // the former entry 4 is deselected
  EXPECT_EQ(form->ListBox1->itemIndex(), 4);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("5/11"));
}

// With rows 2 and 7 selected the last one, 7, is edited. The selection stays as it was.
TEST_F(EntryDialogTest, EditChangesTheLastSelectedEntry) {
  fill(10);
  select({2, 7});
  form->SpeedButton7->click();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorin - Редактирование PLAYLISTa"));
  EXPECT_EQ(dialog->EntryDialogMode, 2);
  EXPECT_EQ(dialog->EditIndex, 7);
  EXPECT_FALSE(form->isEnabled());
  EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("p7"));
  EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("d7"));
  // A text set by hand shows below that an edit leaves the label alone.
  form->Label1->setText(QStringLiteral("3/10"));
  dialog->Edit1->setText(QStringLiteral("/m/seven.mp3 "));
  dialog->Edit2->setText(QStringLiteral("seven "));
  dialog->Button1->click();
  expectClosed();
  EXPECT_EQ(form->ListBox1->item(7), QStringLiteral("/m/seven.mp3"));
  EXPECT_EQ(form->ListBox2->item(7), QStringLiteral("seven "));
  EXPECT_EQ(form->entryCount(), 10);
  EXPECT_EQ(selected(), (Rows{2, 7}));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("3/10"));
}

// An edit to a blank path is dropped, yet the dialog closes and the list is marked as changed. OK
// trims the path field in place but does not clear the description, unlike an insert that stored
// something: d1 is still there.
TEST_F(EntryDialogTest, EmptyPathChangesNothingButMarksTheList) {
  fill(3);
  select({1});
  form->SpeedButton7->click();
  dialog->Edit1->setText(QStringLiteral("   "));
  dialog->Button1->click();
  expectClosed();
  EXPECT_EQ(form->ListBox1->item(1), QStringLiteral("p1"));
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
  EXPECT_TRUE(dialog->Edit1->text().isEmpty());        // the blanks were trimmed off
  EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("d1"));  // kept for the next opening
  // Insert with an empty path adds nothing either.
  form->SpeedButton4->click();
  dialog->Button1->click();
  EXPECT_EQ(form->entryCount(), 3);
}

TEST_F(EntryDialogTest, EditWithNothingSelectedInserts) {
  fill(2);
  form->SpeedButton7->click();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorin - вставка в PLAYLIST"));
  EXPECT_EQ(dialog->EntryDialogMode, 1);
  // There is no row to edit, so the index is -1 and the dialog opens as an insert.
  EXPECT_EQ(dialog->EditIndex, -1);
}

TEST_F(EntryDialogTest, EnterInEitherFieldIsOkOnce) {
  for (QLineEdit* field : {bed.form3()->Edit1, bed.form3()->Edit2}) {
    SCOPED_TRACE(field->objectName().toStdString());
    // Starts from an empty list, so the count of 1 below shows that one key press made one entry.
    fill(0);
    form->SpeedButton4->click();
    // The key press needs a window that is on the screen, so wait for it first; a timeout ends the
    // test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->Edit1->setText(QStringLiteral("/m/a.mp3"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(form->entryCount(), 1);
    expectClosed();
  }
}

TEST_F(EntryDialogTest, CancelCloseBoxAndEscapeRestoreThePlaylistWindow) {
  enum Way { Button, CloseBox, Escape };
  for (Way way : {Button, CloseBox, Escape}) {
    SCOPED_TRACE(int(way));
    fill(2);
    select({0});
    form->PlaylistChanged = PlaylistChanged::No;
    form->SpeedButton7->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->Edit1->setText(QStringLiteral("changed"));
    if (way == Button) dialog->Button2->click();
    if (way == CloseBox) dialog->close();
    if (way == Escape) QTest::keyClick(dialog->Edit1, Qt::Key_Escape);
    expectClosed();
    EXPECT_TRUE(dialog->Edit1->text().isEmpty());
    EXPECT_TRUE(dialog->Edit2->text().isEmpty());
    EXPECT_EQ(form->ListBox1->item(0), QStringLiteral("p0"));
    EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);
  }
}

TEST_F(EntryDialogTest, BrowseForOneFileFillsThePath) {
  bed.app->settings.setMediaFolder(QStringLiteral("/media/music"));
  form->SpeedButton4->click();
  bed.dialogs.expectOpen({});
  dialog->SpeedButton1->click();
  EXPECT_TRUE(dialog->Edit1->text().isEmpty());
  // One file only fills the path field; the dialog stays open in insert mode until OK.
  bed.dialogs.expectOpen({QStringLiteral("/media/music/a.mp3")});
  dialog->SpeedButton1->click();
  const FileDialogRequest& request = bed.dialogs.fileRequests.at(1);
  EXPECT_EQ(request.folder, QStringLiteral("/media/music"));
  EXPECT_TRUE(request.multiple);
  EXPECT_TRUE(request.filters.isEmpty());
  EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("/media/music/a.mp3"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->EntryDialogMode, 1);
}

// Several files bypass the edit that was under way: they are appended after the last row, and the
// text typed into the description is dropped, so row 1 keeps p1 and d1.
TEST_F(EntryDialogTest, BrowseForSeveralFilesAppendsThemAndCloses) {
  fill(3);
  select({1});
  form->ListBox1->setItemIndex(1);
  form->Label1->setText(QStringLiteral("2/3"));
  form->SpeedButton7->click();
  dialog->Edit2->setText(QStringLiteral("edited"));
  // The files are stored in this order, unsorted, and the blank at the end of the first name
  // survives, unlike that of a path confirmed with OK.
  const QStringList files{QStringLiteral("/m/x y.mp3 "), QStringLiteral("/m/b.mp3"), QStringLiteral("/m/a.mp3")};
  bed.dialogs.expectOpen(files);
  dialog->SpeedButton1->click();
  expectClosed();
  EXPECT_EQ(form->ListBox1->items(), (QStringList{QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")} + files));
  // Each appended file gets a single blank as its description, which keeps the two lists at the
  // same length.
  EXPECT_EQ(form->ListBox2->items(), (QStringList{QStringLiteral("d0"), QStringLiteral("d1"), QStringLiteral("d2"),
                                                  QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")}));
  EXPECT_EQ(selected(), Rows{1});
  EXPECT_EQ(form->ListBox1->itemIndex(), 1);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("2/3"));
  EXPECT_TRUE(dialog->Edit1->text().isEmpty());
  EXPECT_TRUE(dialog->Edit2->text().isEmpty());
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
}

const QString kOneLine = QStringLiteral("Путь и описание должны быть одной строкой: уберите из них переводы строки.");

// A path pasted from a terminal ends with its line break; the file has no
// place for one, so a trailing break goes and any other is refused.
TEST_F(EntryDialogTest, LineBreaksNeverReachAnEntry) {
  // OK takes the line breaks off the end of each field, and for the path the blanks too. What
  // remains is refused if it has a CR, LF or NUL in it; a tab is let through. So "Song \r\n"
  // becomes "Song " with its blank, while "/m/a.wav \r\n" loses both.
  struct Case {
    const char* name;
    QString pastedPath;
    QString description;
    bool refused;
    QString path;  // stored (or left in the field when refused)
    QString storedDescription;
  };
  const QString nul(QChar(0));
  const Case cases[] = {
      {"trailing LF", QStringLiteral("/m/a.wav\n"), QStringLiteral("Song"), false, QStringLiteral("/m/a.wav"), QStringLiteral("Song")},
      {"trailing CR LF and blanks", QStringLiteral("/m/a.wav \r\n"), QStringLiteral("Song \r\n"), false,
       QStringLiteral("/m/a.wav"), QStringLiteral("Song ")},
      {"break inside the path", QStringLiteral("/m/a\nb.wav"), QStringLiteral("Song"), true, QStringLiteral("/m/a\nb.wav"), {}},
      {"break inside the description", QStringLiteral("/m/a.wav"), QStringLiteral("two\rlines"), true,
       QStringLiteral("/m/a.wav"), {}},
      {"NUL", QStringLiteral("/m/a") + nul + QStringLiteral(".wav"), QStringLiteral("Song"), true,
       QStringLiteral("/m/a") + nul + QStringLiteral(".wav"), {}},
      {"tab stays", QStringLiteral("/m/a\t.wav"), QStringLiteral("x\ty"), false, QStringLiteral("/m/a\t.wav"), QStringLiteral("x\ty")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(2);
    select({0});
    // With the caret on row 0 an accepted entry lands there, which is why item(0) is read below.
    form->ListBox1->setItemIndex(0);
    form->PlaylistChanged = PlaylistChanged::No;
    form->SpeedButton4->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Pasted the way a user does it, with the keyboard.
    QGuiApplication::clipboard()->setText(c.pastedPath);
    dialog->Edit1->setFocus();
    QTest::keyClick(dialog->Edit1, Qt::Key_V, Qt::ControlModifier);
    // Stops here if the paste itself altered the text, as the rest would then say nothing about
    // how OK treats breaks.
    ASSERT_EQ(dialog->Edit1->text(), c.pastedPath) << "the line edit keeps what was pasted";
    dialog->Edit2->setText(c.description);
    if (c.refused) bed.dialogs.expectMessage(kOneLine);
    QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    EXPECT_TRUE(bed.dialogs.allShown());
    if (c.refused) {
      EXPECT_EQ(bed.dialogs.messages.back().icon, MessageIcon::Warning);
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(dialog->EntryDialogMode, 1);
      EXPECT_FALSE(form->isEnabled());
      EXPECT_EQ(dialog->Edit1->text(), c.path);
      EXPECT_EQ(form->entryCount(), 2);
      EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);
      // A refused dialog stays open, so it is cancelled here; otherwise the next case would begin
      // with the playlist window still disabled.
      dialog->Button2->click();
    } else {
      expectClosed();
      EXPECT_EQ(form->ListBox1->item(0), c.path);
      EXPECT_EQ(form->ListBox2->item(0), c.storedDescription);
      EXPECT_EQ(form->entryCount(), 3);
    }
  }
}

// One bad name refuses the whole choice: a.mp3 comes first and has no break, but it is not added
// either. Both lists are counted, because a row in only one of them would pair paths with the
// wrong descriptions. The dialog stays open for another try.
TEST_F(EntryDialogTest, BrowsedFilesWithALineBreakInTheirNameAreRefused) {
  fill(1);
  form->SpeedButton4->click();
  bed.dialogs.expectOpen({QStringLiteral("/m/a.mp3"), QStringLiteral("/m/two\nlines.mp3")});
  bed.dialogs.expectMessage(kOneLine);
  dialog->SpeedButton1->click();
  EXPECT_TRUE(bed.dialogs.allShown());
  EXPECT_EQ(form->entryCount(), 1);
  EXPECT_EQ(form->ListBox2->count(), 1);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->EntryDialogMode, 1);
}

}  // namespace
