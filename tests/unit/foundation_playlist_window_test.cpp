// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window: its controls, the two lists kept in step by user
// selection and by mouse movement, and the counter.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <numeric>

#include "app/main_window.h"
#include "platform/errors.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

namespace {

// Drives the playlist window through simulated clicks, keys and mouse moves, and checks that its
// two list boxes stay in step. Both lists show one PlaylistModel, each its own column, and share
// the selection. The caret, the counter and the top line are separate: they are carried over when
// the user acts, not when code changes a list. SetUp starts the whole program and shows the
// window; a test then fills the list, acts on one list box and reads the other.
class PlaylistWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    form = bed.form2();
    bed.app->showMainWindow();
    form->resize(456, 384);
    // Row positions come from the laid-out lists, so the window must be on screen at its fixed
    // size before a test clicks. A failed assertion here keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  // Row i gets "/music/i.mp3" and "Song i", so a path or description found later tells which row
  // it started in.
  void fill(int n) {
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < n; ++i)
      entries.emplace_back(QStringLiteral("/music/%1.mp3").arg(i), QStringLiteral("Song %1").arg(i));
    fillPlaylist(form, entries);
  }
  // The point is in viewport coordinates and uses the list's own column. The row has to be
  // scrolled into view, or a click there misses it.
  QPoint rowCentre(ListBox* list, int row) {
    return list->visualRect(form->Playlist->index(row, list->column())).center();
  }
  // Sent to the viewport, which is the widget of an item view that receives the mouse.
  void click(ListBox* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rowCentre(list, row));
  }
  // Lets a row list be written inside EXPECT_EQ: the parentheses keep the commas in the braces
  // from splitting the macro's arguments.
  std::vector<int> rows(std::initializer_list<int> r) { return std::vector<int>(r); }

  TestBed bed;
  TForm2* form = nullptr;
};

TEST_F(PlaylistWindowTest, HasItsToolStripListsAndTitle) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorin - PlayList"));
  EXPECT_EQ(form->pos(), QPoint(186, 217));
  struct Tool {
    QWidget* control;
    const char* hint;
  };
  const Tool tools[] = {
      {form->SpeedButton1, "Загрузить список произведений"},
      {form->SpeedButton2, "Сохранить список произведений"},
      {form->SpeedButton3, "Сохранить список произведений под иным именем"},
      {form->SpeedButton4, "Вставить строку (строки) в список произведений"},
      {form->SpeedButton7, "Корректировать строку в списке произведений"},
      {form->SpeedButton5, "Удалить строку"},
      {form->SpeedButton8, "Найти в списке"},
      {form->SpeedButton9, "Новый список произведений"},
      {form->SpeedButton6, "Шрифт"},
      {form->Button8, "Переместить ВВЕРХ"},
      {form->Button9, "Переместить ВНИЗ"},
      {form->SpeedButton13, "Сортировка по путям"},
      {form->SpeedButton14, "Сортировка по описаниям"},
      {form->SpeedButton12, "Загрузка листов подобных WinAmp-овским"},
  };
  // Below any valid place, so a first button at x = 0 still passes.
  int lastX = -1;
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.control->objectName().toStdString());
    EXPECT_EQ(t.control->toolTip(), QString::fromUtf8(t.hint));
    EXPECT_TRUE(t.control->isVisible());
    // In strip order, left to right (the two move buttons share a place).
    const int x = t.control->mapTo(form, QPoint(0, 0)).x();
    // Button9 sits at Button8's place and so cannot lie further right. It still sets lastX, so
    // SpeedButton13 must come after the pair.
    if (t.control != form->Button9) {
      EXPECT_GT(x, lastX);
    }
    lastX = x;
  }
  EXPECT_EQ(form->Button8->size(), QSize(65, 15));
  EXPECT_EQ(form->SpeedButton13->size(), QSize(16, 30));
  EXPECT_EQ(form->SpeedButton1->size(), QSize(25, 30));
  EXPECT_TRUE(form->Label1->text().isEmpty());
  EXPECT_EQ(form->ListBox1->width(), 199);
  EXPECT_EQ(form->Splitter1->handleWidth(), 6);
  EXPECT_EQ(form->ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(form->ListBox1->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);
  EXPECT_TRUE(form->PlaylistFileName.isEmpty());
}

TEST_F(PlaylistWindowTest, ListModelIsAWellBehavedModel) {
  PlaylistModel& model = *form->Playlist;
  // Attached before the first change, as it checks the model's signals while rows are added, moved
  // and removed. In Fatal mode a broken rule stops the program at once.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  fill(20);
  model.insertEntry(3, QStringLiteral("x"), QStringLiteral("X"));
  model.moveEntry(0, 5);
  model.moveEntry(7, 2);
  model.setText(1, PlaylistModel::PathColumn, QStringLiteral("y"));
  model.setEntry(2, QStringLiteral("z"), QStringLiteral("Z"));
  model.removeEntries({10});
  model.appendEntries({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("A"), QStringLiteral("B")});
  std::vector<int> reversed(size_t(model.count()));
  // Filling from the back puts the highest row first: 20 entries, one inserted, one removed and
  // two appended make 22, so the vector runs 21, 20, down to 0. The last appended path, "b", then
  // has to be at row 0.
  std::iota(reversed.rbegin(), reversed.rend(), 0);
  model.reorder(reversed);
  EXPECT_EQ(model.path(0), QStringLiteral("b"));
  model.clear();
  EXPECT_EQ(form->ListBox1->count(), 0);
  // An index into an empty list throws instead of giving an empty text.
  EXPECT_THROW(form->ListBox1->item(0), QuorinError);
}

TEST_F(PlaylistWindowTest, MovesKeepLinesInTheirNewOrder) {
  fill(5);
  // The target counts in the list without the moved line: 0 1 2 3 4 becomes 0 2 3 4, and inserting
  // at 3 gives 0 2 3 1 4.
  form->Playlist->moveEntry(1, 3);  // take out at 1, insert at 3
  QStringList expected{QStringLiteral("/music/0.mp3"), QStringLiteral("/music/2.mp3"),
                       QStringLiteral("/music/3.mp3"), QStringLiteral("/music/1.mp3"),
                       QStringLiteral("/music/4.mp3")};
  EXPECT_EQ(form->ListBox1->items(), expected);
  // Swapping the two arguments undoes the move, with no correction for the direction.
  form->Playlist->moveEntry(3, 1);
  EXPECT_EQ(form->ListBox1->item(1), QStringLiteral("/music/1.mp3"));
}

TEST_F(PlaylistWindowTest, UserSelectionIsMirroredFromEitherList) {
  fill(10);
  struct Case {
    const char* name;
    bool fromDescriptions;
  };
  for (const Case& c : {Case{"paths", false}, Case{"descriptions", true}}) {
    SCOPED_TRACE(c.name);
    ListBox* from = c.fromDescriptions ? form->ListBox2 : form->ListBox1;
    ListBox* other = c.fromDescriptions ? form->ListBox1 : form->ListBox2;
    other->selectRows({0, 9});  // stale selection on the other side goes away

    click(from, 2);
    EXPECT_EQ(other->selectedRows(), rows({2}));
    EXPECT_EQ(other->itemIndex(), 2);
    // The counter is the caret's row plus one, over the number of entries: row 2 of 10 reads 3/10.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("3/10"));

    click(from, 5, Qt::ControlModifier);
    click(from, 7, Qt::ControlModifier);
    EXPECT_EQ(other->selectedRows(), rows({2, 5, 7}));
    // Three rows are selected, yet it reads 8/10: the counter follows the caret at row 7, not the
    // size of the selection.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("8/10"));

    click(from, 5, Qt::ControlModifier);  // toggles off
    EXPECT_EQ(other->selectedRows(), rows({2, 7}));

    click(from, 4);
    // The plain click on 4 sets the anchor and drops the earlier rows; Shift then selects from
    // there to 6 and leaves the caret at 6.
    click(from, 6, Qt::ShiftModifier);
    EXPECT_EQ(other->selectedRows(), rows({4, 5, 6}));
    EXPECT_EQ(from->selectedRows(), other->selectedRows());
    EXPECT_EQ(other->itemIndex(), 6);

    from->setFocus();
    // Keyboard moves must be mirrored like clicks: from the caret at 6, Down selects row 7 alone.
    QTest::keyClick(from, Qt::Key_Down);
    EXPECT_EQ(other->selectedRows(), rows({7}));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("8/10"));
  }
}

TEST_F(PlaylistWindowTest, SelectionsMadeByTheProgramAreNotMirrored) {
  fill(10);
  form->ListBox1->setSelected(3, true);
  form->ListBox1->selectRows({1, 2, 8});
  form->ListBox1->setItemIndex(8);
  // Runs whatever is queued, so a mirroring that was merely delayed would show up in the checks
  // below.
  QCoreApplication::processEvents();
  // The lists share the selection; SyncSelection did not run: the other
  // caret stayed where it was, and so did the counter.
  EXPECT_EQ(form->ListBox2->selectedRows(), rows({1, 2, 8}));
  EXPECT_EQ(form->ListBox2->itemIndex(), 0);
  EXPECT_TRUE(form->Label1->text().isEmpty());
}

TEST_F(PlaylistWindowTest, MouseMovementImposesTheTopLineOnTheOtherList) {
  fill(300);
  form->ListBox1->verticalScrollBar()->setValue(120);  // scrolled with its scroll bar
  EXPECT_EQ(form->ListBox1->topIndex(), 120);
  EXPECT_EQ(form->ListBox2->topIndex(), 0);

  // The list under the mouse decides: ListBox2 stands at 0, so ListBox1 loses its 120.
  QTest::mouseMove(form->ListBox2->viewport(), QPoint(20, 20));
  EXPECT_EQ(form->ListBox1->topIndex(), 0);

  form->ListBox2->verticalScrollBar()->setValue(40);
  // Scrolling alone carries nothing over; the move to a new point does.
  QTest::mouseMove(form->ListBox2->viewport(), QPoint(25, 30));
  EXPECT_EQ(form->ListBox1->topIndex(), 40);
  form->ListBox1->verticalScrollBar()->setValue(77);
  QTest::mouseMove(form->ListBox1->viewport(), QPoint(20, 40));
  EXPECT_EQ(form->ListBox2->topIndex(), 77);
}

TEST_F(PlaylistWindowTest, BulkSelectionMergesRowsIntoRanges) {
  fill(1000);
  std::vector<int> wanted;
  // Gives 334 single rows. The next loop adds 500 to 599, of which 33 are already there, so 401
  // remain after duplicates go. Row 600 touches the block, making one range of 500 to 600 beside
  // 300 ranges of a single row.
  for (int i = 0; i < 1000; i += 3) wanted.push_back(i);
  for (int i = 500; i < 600; ++i) wanted.push_back(i);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  form->ListBox1->selectRows(wanted);
  // selectedRows() is compared as a sorted list without repeats, which is why wanted was put in
  // that form.
  EXPECT_EQ(form->ListBox1->selectedRows(), wanted);
  EXPECT_EQ(form->ListBox2->selectedRows(), wanted);
}

}  // namespace
