// SPDX-License-Identifier: GPL-3.0-or-later
// The two lists of the playlist window as a screen reader reads them: each
// list one item per entry with its own column's text, the shared selection
// and each list's own caret in the items' states.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

namespace {

// Drives a real playlist window and checks what Qt's accessibility interfaces report for its two
// list boxes. Each test fills the window with numbered entries, changes state by mouse clicks,
// list box calls, model edits or the accessible table itself, and then reads the items back. The
// static helpers query the interface anew on each call, so they report the state at that moment.
// Clicks and item rectangles depend on real geometry, which is why the window has to be exposed
// before a test body runs.
class PlaylistListAccessibilityTest : public ::testing::Test {
 protected:
  // The settings file is written before the bed is created. A failed ASSERT here is fatal, so
  // GoogleTest skips the test body and form is not used while null.
  void SetUp() override {
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    form = bed.form2();
    bed.app->showMainWindow();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  void fill(int n) { fillNumbered(form, n); }
  static QAccessibleInterface* of(ListBox* list) { return QAccessible::queryAccessibleInterface(list); }
  // The names of a list's items, in order.
  static QStringList names(ListBox* list) {
    QAccessibleInterface* iface = of(list);
    QStringList out;
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* item = iface->child(i);
      out << (item ? item->text(QAccessible::Name) : QStringLiteral("<none>"));
    }
    return out;
  }
  static std::vector<int> selectedItems(ListBox* list) {
    QAccessibleInterface* iface = of(list);
    std::vector<int> out;
    for (int i = 0; i < iface->childCount(); ++i)
      if (iface->child(i)->state().selected) out.push_back(i);
    return out;
  }
  // Returns the row of the focused item, or -1 when there is none. A second focused item fails the
  // test, but the scan goes on and returns the last one.
  static int focusedItem(ListBox* list) {
    QAccessibleInterface* iface = of(list);
    int found = -1;
    for (int i = 0; i < iface->childCount(); ++i)
      if (iface->child(i)->state().focused) {
        EXPECT_EQ(found, -1) << "one focused item";
        found = i;
      }
    return found;
  }
  void clickRow(ListBox* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list. The row must be scrolled into view, or its centre is no valid target.
    const QRect r = list->visualRect(list->model()->index(row, list->column()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, r.center());
  }

  TestBed bed;
  TForm2* form = nullptr;
};

QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

TEST_F(PlaylistListAccessibilityTest, EachListReadsOneItemPerEntryWithItsOwnText) {
  fill(3);
  for (ListBox* list : {form->ListBox1, form->ListBox2}) {
    QAccessibleInterface* iface = of(list);
    ASSERT_TRUE(iface && iface->isValid());
    EXPECT_EQ(iface->role(), QAccessible::List);
    EXPECT_EQ(iface->object(), list);
    EXPECT_EQ(iface->parent(), QAccessible::queryAccessibleInterface(list->parentWidget()));
    ASSERT_TRUE(iface->tableInterface());
    EXPECT_EQ(iface->tableInterface()->rowCount(), 3);
    EXPECT_EQ(iface->tableInterface()->columnCount(), 1);
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* item = iface->child(i);
      ASSERT_TRUE(item && item->isValid());
      EXPECT_EQ(item->role(), QAccessible::ListItem);
      // These checks compare pointers: asking for the same row again must give the same interface
      // object, not an equal new one.
      EXPECT_EQ(item->parent(), iface);
      EXPECT_EQ(iface->indexOfChild(item), i);
      EXPECT_EQ(iface->tableInterface()->cellAt(i, 0), item);
      ASSERT_TRUE(item->tableCellInterface());
      EXPECT_EQ(item->tableCellInterface()->rowIndex(), i);
      EXPECT_TRUE(item->state().selectable);
      // Accessible rectangles are in screen coordinates, so the centre is mapped back for the
      // viewport check, while childAt() takes it as it is.
      EXPECT_TRUE(list->viewport()->rect().contains(list->viewport()->mapFromGlobal(item->rect().center())));
      EXPECT_EQ(iface->childAt(item->rect().center().x(), item->rect().center().y()), item);
    }
  }
  EXPECT_EQ(names(form->ListBox1), words("p0 p1 p2"));
  EXPECT_EQ(names(form->ListBox2), words("d0 d1 d2"));
  EXPECT_EQ(of(form->ListBox1)->child(3), nullptr);
  EXPECT_EQ(of(form->ListBox1)->child(-1), nullptr);
}

TEST_F(PlaylistListAccessibilityTest, TheSelectionOfEitherListIsReadInBoth) {
  fill(5);
  clickRow(form->ListBox1, 1);
  clickRow(form->ListBox1, 3, Qt::ControlModifier);
  for (ListBox* list : {form->ListBox1, form->ListBox2}) {
    EXPECT_EQ(selectedItems(list), (std::vector<int>{1, 3})) << list->objectName().toStdString();
    EXPECT_EQ(of(list)->tableInterface()->selectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(of(list)->tableInterface()->selectedCellCount(), 2);
  }
  // value(1) gives null if fewer than two cells are selected, so a short list fails the comparison
  // instead of asserting. Index 1 is row 3.
  EXPECT_EQ(of(form->ListBox2)->tableInterface()->selectedCells().value(1), of(form->ListBox2)->child(3));

  // The focused item is the list's caret: a click puts both on the clicked
  // line, but each list has a caret of its own.
  EXPECT_EQ(focusedItem(form->ListBox1), 3);
  clickRow(form->ListBox2, 4);
  EXPECT_EQ(selectedItems(form->ListBox1), std::vector<int>{4});
  EXPECT_EQ(focusedItem(form->ListBox1), 4);
  EXPECT_EQ(focusedItem(form->ListBox2), 4);
  // Moves only the first list's caret. The shared selection stays at row 4, which the next step
  // builds on.
  form->ListBox1->setItemIndex(2);
  EXPECT_EQ(focusedItem(form->ListBox1), 2);
  EXPECT_EQ(focusedItem(form->ListBox2), 4);

  // A screen reader's select takes whole entries, so both lists show it.
  QAccessibleTableInterface* table = of(form->ListBox2)->tableInterface();
  // selectRow() adds to the selection, so {4} becomes {0, 4}; unselecting 4 then leaves {0}.
  EXPECT_TRUE(table->selectRow(0));
  EXPECT_EQ(form->ListBox1->selectedRows(), (std::vector<int>{0, 4}));
  EXPECT_TRUE(table->unselectRow(4));
  EXPECT_EQ(selectedItems(form->ListBox1), std::vector<int>{0});
  // With five entries, row 5 is one past the end.
  EXPECT_FALSE(table->selectRow(5));
  EXPECT_FALSE(table->selectColumn(0));
}

TEST_F(PlaylistListAccessibilityTest, ItemsFollowTheListThroughEdits) {
  // Offscreen no reader is attached, so the views send no change notices:
  // the items read their lines afresh (the notices are seen over AT-SPI).
  fill(4);
  // Held across the removal on purpose: once two of the four rows are gone, row 3 no longer exists
  // and the old interface must report itself invalid.
  QAccessibleInterface* last = of(form->ListBox2)->child(3);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("d3"));
  form->ListBox1->selectRows({1, 3});
  form->Playlist->removeEntries({1, 3});
  EXPECT_FALSE(last->isValid());
  EXPECT_EQ(names(form->ListBox1), words("p0 p2"));
  EXPECT_EQ(names(form->ListBox2), words("d0 d2"));
  form->Playlist->insertEntry(0, QStringLiteral("new"), QStringLiteral("fresh"));
  form->Playlist->setText(2, PlaylistModel::DescriptionColumn, QStringLiteral("edited"));
  EXPECT_EQ(names(form->ListBox1), words("new p0 p2"));
  EXPECT_EQ(names(form->ListBox2), words("fresh d0 edited"));
  // The target is the entry's final row: "fresh d0 edited" becomes "d0 edited fresh".
  form->Playlist->moveEntry(0, 2);
  EXPECT_EQ(names(form->ListBox2), words("d0 edited fresh"));
  form->Playlist->clear();
  EXPECT_EQ(of(form->ListBox1)->childCount(), 0);
  EXPECT_EQ(of(form->ListBox1)->child(0), nullptr);
}

}  // namespace
