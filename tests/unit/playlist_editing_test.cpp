// SPDX-License-Identifier: GPL-3.0-or-later
// Delete, move, sort, find and font on the two lists of the playlist window.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "playlist/find_dialog.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

namespace {

using A = MessageAnswer;
using Rows = std::vector<int>;

// Gives each test a newly created playlist window. It starts with no entries, which the empty-list
// test relies on, so the other tests fill it first.
class PlaylistEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    form = bed.form2();
  }
  // Entry i is ("p<i>", "d<i>"), so every description shows where it belongs.
  void fill(int n) { fillNumbered(form, n); }
  // The entries' original numbers in list order, checking that every path
  // still has its own description.
  std::vector<int> order() const {
    // A path such as p4 must stand beside d4 and yields 4. A mismatch is recorded without
    // stopping, so the caller's comparison still shows the whole order.
    std::vector<int> out;
    for (int i = 0; i < form->entryCount(); ++i) {
      const QString path = form->ListBox1->item(i);
      EXPECT_EQ(form->ListBox2->item(i), QStringLiteral("d") + path.mid(1)) << "entry " << i;
      out.push_back(path.mid(1).toInt());
    }
    return out;
  }
  // Rows are selected in both lists alike, since the two lists show the halves of the same
  // entries.
  void select(const Rows& rows) { selectInBothLists(form, rows); }
  Rows selected() const { return selectedInBothLists(form); }

  TestBed bed;
  TForm2* form = nullptr;
};

TEST_F(PlaylistEditingTest, DeleteRemovesTheSelectionAndSelectsByTheAnchor) {
  struct Case {
    const char* name;
    int count;
    Rows selection;
    int anchorBefore;
    std::vector<int> remaining;
    Rows selectedAfter;
    int anchorAfter;
  };
  // In these rows the anchor ends as the lowest selected index above 0 and keeps its old value
  // when there is none: {0, 2, 5, 7} gives 2, while {0} leaves 7 at 7. The row selected afterwards
  // is the anchor, held to the last remaining entry. With anchor 7 and four entries left that is
  // row 3, yet the anchor itself stays 7. An emptied list has no selection.
  const Case cases[] = {
      {"block in the middle", 10, {3, 4, 5}, 0, {0, 1, 2, 6, 7, 8, 9}, {3}, 3},
      {"entry 0 on the first deletion", 5, {0}, 0, {1, 2, 3, 4}, {0}, 0},
      {"entry 0 later keeps the anchor", 10, {0}, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {7}, 7},
      {"anchor beyond the end", 5, {0}, 7, {1, 2, 3, 4}, {3}, 7},
      {"scattered, with entry 0", 8, {0, 2, 5, 7}, 0, {1, 3, 4, 6}, {2}, 2},
      {"last remaining entries", 3, {0, 1, 2}, 0, {}, {}, 1},
      {"nothing selected", 5, {}, 2, {0, 1, 2, 3, 4}, {2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(c.count);
    select(c.selection);
    // The anchor outlives a deletion, so each case sets it; otherwise the result would depend on
    // the case before.
    form->DeleteAnchor = c.anchorBefore;
    form->PlaylistChanged = PlaylistChanged::No;
    // A text that matches no case's entry count, so that any rewriting of the counter by the
    // deletion is noticed.
    form->Label1->setText(QStringLiteral("9/9"));
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled.
    bed.dialogs.expectMessage(QStringLiteral("Действительно удалить?"), A::Yes);
    form->SpeedButton5->click();
    EXPECT_EQ(bed.dialogs.messages.back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(bed.dialogs.messages.back().icon, MessageIcon::Question);
    EXPECT_EQ(order(), c.remaining);
    EXPECT_EQ(selected(), c.selectedAfter);
    // The emptied list has no expected row, and reading element 0 would run past the end of the
    // vector.
    if (!c.selectedAfter.empty()) {
      EXPECT_EQ(form->ListBox1->itemIndex(), c.selectedAfter[0]);
      EXPECT_EQ(form->ListBox2->itemIndex(), c.selectedAfter[0]);
    }
    EXPECT_EQ(form->DeleteAnchor, c.anchorAfter);
    // This holds for the case with nothing selected too: the confirmed command marks the playlist
    // as changed even if no entry went.
    EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("9/9"));
  }
}

// Entry 1 is selected while the anchor is 0, so an anchor moved before the answer is known would
// show as 1.
TEST_F(PlaylistEditingTest, DeleteAnsweredNoChangesNothing) {
  fill(4);
  select({1});
  bed.dialogs.expectMessage(QStringLiteral("Действительно удалить?"), A::No);
  form->SpeedButton5->click();
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);
  EXPECT_EQ(form->DeleteAnchor, 0);
}

TEST_F(PlaylistEditingTest, HeldMoveStepsUntilReleasedOrAtTheEnd) {
  struct Case {
    const char* name;
    bool up;
    Rows selection;
    int releaseAfter;  // steps before the release; 0: held throughout
    std::vector<int> order;
    Rows selectedAfter;
    const char* counter;
    size_t sleeps;
  };
  // Up takes the entry above the first selected row and puts it below as many rows as are
  // selected; down mirrors this from the last selected row. Gaps are not looked at: with {2, 4}
  // the count is 2, so rows 2 and 3 go up, entry 1 lands on row 3, and entry 4 stays where it is.
  // The selection becomes {1, 4}. The counter shows the leading row counted from 1, here 2/6.
  const Case cases[] = {
      {"up, block, one step", true, {2, 3}, 1, {0, 2, 3, 1, 4, 5}, {1, 2}, "2/6", 1},
      {"up, block, to the top", true, {2, 3}, 0, {2, 3, 0, 1, 4, 5}, {0, 1}, "1/6", 2},
      {"up, with a gap", true, {2, 4}, 1, {0, 2, 3, 1, 4, 5}, {1, 4}, "2/6", 1},
      {"up, entry 0 selected", true, {0, 3}, 0, {0, 1, 2, 3, 4, 5}, {0, 3}, "", 0},
      {"up, nothing selected", true, {}, 0, {0, 1, 2, 3, 4, 5}, {}, "", 0},
      {"down, block, one step", false, {2, 3}, 1, {0, 1, 4, 2, 3, 5}, {3, 4}, "5/6", 1},
      {"down, block, to the bottom", false, {2, 3}, 0, {0, 1, 4, 5, 2, 3}, {4, 5}, "6/6", 2},
      {"down, with a gap", false, {1, 3}, 2, {0, 1, 4, 5, 2, 3}, {1, 5}, "6/6", 2},
      {"down, last selected", false, {5}, 0, {0, 1, 2, 3, 4, 5}, {5}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(6);
    select(c.selection);
    // An empty label lets the cases that take no step show that the counter is not written.
    form->Label1->clear();
    form->PlaylistChanged = PlaylistChanged::No;
    bed.sleeper.sleeps.clear();
    // The mouse-down call returns only when the move is over, so the release has to come from
    // inside the wait. The sleeper has already recorded the current wait when it calls this, so a
    // size of 1 means the first step is done.
    bed.sleeper.onSleep = [&](int) {
      if (c.releaseAfter > 0 && int(bed.sleeper.sleeps.size()) == c.releaseAfter)
        c.up ? form->Button8MouseUp() : form->Button9MouseUp();
    };
    c.up ? form->Button8MouseDown() : form->Button9MouseDown();
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(selected(), c.selectedAfter);
    EXPECT_EQ(form->Label1->text(), QString::fromUtf8(c.counter));
    // There is one wait of 50 after each step, including the step that reaches the end of the
    // list.
    EXPECT_EQ(bed.sleeper.sleeps, std::vector<int>(c.sleeps, 50));
    // Cases that move nothing, such as entry 0 selected for a move up, are marked as changed as
    // well; only the empty list below is not.
    EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
    // A move that ends by itself leaves its flag set until the release.
    EXPECT_EQ(c.up ? form->MoveUpHeld : form->MoveDownHeld, c.releaseAfter > 0 ? 0 : 1);
  }
}

// With no entries the press is dropped before anything is recorded: the flag stays 0, so there is
// nothing for a release to clear.
TEST_F(PlaylistEditingTest, MoveOnAnEmptyListDoesNothing) {
  form->Button8MouseDown();
  form->Button9MouseDown();
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);
  EXPECT_EQ(form->MoveUpHeld, 0);
  EXPECT_TRUE(bed.sleeper.sleeps.empty());
}

// Goes through real mouse events instead of calling the handlers, so it also covers the button's
// connection to them.
TEST_F(PlaylistEditingTest, ReleaseOfTheButtonIsSeenBetweenSteps) {
  bed.app->showMainWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  fill(10);
  select({6});
  // The release is already queued when the button goes down: the loop's
  // event processing after the first step delivers it.
  const QPoint centre = form->Button8->rect().center();
  // The event queue takes ownership of a posted event and deletes it, hence the bare new.
  QCoreApplication::postEvent(form->Button8, new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                             form->Button8->mapToGlobal(centre), Qt::LeftButton,
                                                             Qt::NoButton, Qt::NoModifier));
  QTest::mousePress(form->Button8, Qt::LeftButton, {}, centre);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4, 6, 5, 7, 8, 9}));
  EXPECT_EQ(selected(), Rows{5});
  EXPECT_EQ(form->MoveUpHeld, 0);
  // The release is delivered after the step but before the wait, and the wait still takes place;
  // the flag is looked at again only after it.
  EXPECT_EQ(bed.sleeper.sleeps, std::vector<int>{50});
}

// Forty entries leave plenty of room below the selected one, so a move that stops early was
// stopped by the release and not by the end of the list.
TEST_F(PlaylistEditingTest, APressWithoutTheMouseIsOneStepAndTheMouseHoldsTheMove) {
  bed.app->showMainWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  fill(40);
  select({0});
  // A screen reader's press: the button goes down and comes up by itself.
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(form->Button9);
  ASSERT_TRUE(button && button->actionInterface());
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The button comes up later, through the event loop, so the test waits for both the cleared flag
  // and the raised button. Going on sooner would let the late release cut into the mouse press
  // below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->MoveDownHeld == 0 && !form->Button9->isDown(); }, 10000));
  std::vector<int> expected(40);
  for (int i = 0; i < 40; ++i) expected[size_t(i)] = i;
  // A single step down only exchanges the first two entries.
  std::swap(expected[0], expected[1]);
  EXPECT_EQ(order(), expected);
  EXPECT_EQ(selected(), Rows{1});
  EXPECT_EQ(form->Label1->text(), QStringLiteral("2/40"));
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
  // A press without the mouse does not enter the waiting loop at all.
  EXPECT_TRUE(bed.sleeper.sleeps.empty());

  // Held with the mouse it steps until the release comes: let go during the
  // third wait, seen after the fourth step.
  const QPoint centre = form->Button9->rect().center();
  // The entry starts on row 1. The third wait posts the release, the fourth step is then taken and
  // its event processing delivers it, so the entry ends on row 5 after four waits.
  bed.sleeper.onSleep = [&](int) {
    if (bed.sleeper.sleeps.size() != 3) return;
    QCoreApplication::postEvent(form->Button9, new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                               form->Button9->mapToGlobal(centre), Qt::LeftButton,
                                                               Qt::NoButton, Qt::NoModifier));
  };
  QTest::mousePress(form->Button9, Qt::LeftButton, {}, centre);
  EXPECT_EQ(selected(), Rows{5});
  EXPECT_EQ(form->ListBox1->item(5), QStringLiteral("p0"));
  EXPECT_EQ(bed.sleeper.sleeps, std::vector<int>(4, 50));
  EXPECT_EQ(form->MoveDownHeld, 0);
}

TEST_F(PlaylistEditingTest, MoveScrollsBothListsToTheReferenceRow) {
  bed.app->showMainWindow();
  form->show();
  form->resize(456, 384);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  fill(200);
  QCoreApplication::processEvents();
  // The exact page height in rows, usually with a fraction; VisibleRows is a whole number and may
  // differ from it by half a row.
  const double rows = double(form->ListBox1->height()) / form->ListBox1->lineHeight();
  // Letting go of both buttons in the first wait makes each press below a single step, whichever
  // direction it takes.
  bed.sleeper.onSleep = [&](int) { form->Button8MouseUp(); form->Button9MouseUp(); };

  // Far below the top line: scrolled so that the row above the block is first.
  select({100});
  form->Button8MouseDown();
  EXPECT_NEAR(form->VisibleRows, rows, 0.5);
  EXPECT_EQ(form->ListBox1->topIndex(), 99);
  EXPECT_EQ(form->ListBox2->topIndex(), 99);

  // Within the page: no scrolling.
  select({100 + form->VisibleRows / 2});
  form->Button8MouseDown();
  EXPECT_EQ(form->ListBox1->topIndex(), 99);

  // Above the top line, moving down: the row above the last selected one.
  select({20});
  // The entry goes from row 20 to 21, but the scrolling is reckoned from its old row, which makes
  // 19 the top line.
  form->Button9MouseDown();
  EXPECT_EQ(form->ListBox1->topIndex(), 19);
  EXPECT_EQ(form->ListBox2->topIndex(), 19);
}

// SpeedButton13 sorts by path and SpeedButton14 by description, each carrying the other column
// along. The two b.mp3 entries tell a stable sort from an unstable one: x stood before w and must
// stay there.
TEST_F(PlaylistEditingTest, SortKeepsEachDescriptionWithItsPath) {
  fillPlaylist(form, {{QStringLiteral("b.mp3"), QStringLiteral("x")},
                      {QStringLiteral("A.mp3"), QStringLiteral("y")},
                      {QStringLiteral("a.mp3"), QStringLiteral("z")},
                      {QStringLiteral("b.mp3"), QStringLiteral("w")}});
  select({1, 3});
  form->ListBox1->setItemIndex(3);
  form->SpeedButton13->click();
  // Case does not count and equal keys keep their order.
  EXPECT_EQ(form->ListBox1->items(), (QStringList{QStringLiteral("A.mp3"), QStringLiteral("a.mp3"),
                                                  QStringLiteral("b.mp3"), QStringLiteral("b.mp3")}));
  EXPECT_EQ(form->ListBox2->items(),
            (QStringList{QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("x"), QStringLiteral("w")}));
  EXPECT_EQ(form->ListBox1->selectedCount(), 0);
  EXPECT_EQ(form->ListBox2->selectedCount(), 0);
  // The sorted list keeps its caret by row number, not by entry: row 3 held the description w
  // before and holds x now. The other list's caret goes to the first row.
  EXPECT_EQ(form->ListBox1->itemIndex(), 3);
  EXPECT_EQ(form->ListBox2->itemIndex(), 0);
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);

  // Cleared so that the second sort has to set it again by itself.
  form->PlaylistChanged = PlaylistChanged::No;
  form->ListBox2->setItemIndex(2);
  form->SpeedButton14->click();
  EXPECT_EQ(form->ListBox2->items(),
            (QStringList{QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
  EXPECT_EQ(form->ListBox1->items(), (QStringList{QStringLiteral("b.mp3"), QStringLiteral("b.mp3"),
                                                  QStringLiteral("A.mp3"), QStringLiteral("a.mp3")}));
  EXPECT_EQ(form->ListBox2->itemIndex(), 2);
  EXPECT_EQ(form->ListBox1->itemIndex(), 0);
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
}

// Both lists start well scrolled down, and 300 entries are enough for 120 to be a reachable top
// line. The scroll position follows the same rule as the caret: kept in the list that was sorted,
// reset in the other.
TEST_F(PlaylistEditingTest, SortKeepsTheTopLineOfTheSortedListOnly) {
  bed.app->showMainWindow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  fill(300);
  QCoreApplication::processEvents();
  for (ListBox* sorted : {form->ListBox1, form->ListBox2}) {
    ListBox* other = sorted == form->ListBox1 ? form->ListBox2 : form->ListBox1;
    sorted->setTopIndex(120);
    other->setTopIndex(80);
    (sorted == form->ListBox1 ? form->SpeedButton13 : form->SpeedButton14)->click();
    // Lets the layout and scrolling that the views put off take place before the top lines are
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(sorted->topIndex(), 120);
    EXPECT_EQ(other->topIndex(), 0);
  }
}

TEST_F(PlaylistEditingTest, SortFollowsTheLanguageOfTheLocale) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  fillPlaylist(form, {{QStringLiteral("яблоко"), QStringLiteral("1")},
                      {QStringLiteral("ёж"), QStringLiteral("2")},
                      {QStringLiteral("Арбуз"), QStringLiteral("3")}});
  form->SpeedButton13->click();
  // The default locale belongs to the whole process, so it is put back straight after the sort to
  // keep later tests from sorting by Russian rules.
  QLocale::setDefault(previous);
  // By code ё would come after я; in Russian it stands with е.
  EXPECT_EQ(form->ListBox1->items(),
            (QStringList{QStringLiteral("Арбуз"), QStringLiteral("ёж"), QStringLiteral("яблоко")}));
  EXPECT_EQ(form->ListBox2->items(), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
}

TEST_F(PlaylistEditingTest, SortByEqualDescriptionsKeepsThePaths) {
  fill(0);
  form->SpeedButton13->click();
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);  // an empty list is left alone
  QStringList paths{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
  // All descriptions are a single space, as for newly dropped files, so every key is equal.
  // Falling back on the paths to break the tie would give a, b, c instead of the order set here.
  form->Playlist->setEntries(paths, QStringList(3, QStringLiteral(" ")));
  form->SpeedButton14->click();
  EXPECT_EQ(form->ListBox1->items(), paths);
}

// The search begins after the first selected entry and does not wrap round. It goes through all
// the remaining paths and only then through the descriptions.
TEST_F(PlaylistEditingTest, FindSearchesPathsBeforeDescriptions) {
  fillPlaylist(form, {{QStringLiteral("/m/one.mp3"), QStringLiteral("first")},
                      {QStringLiteral("/m/two.mp3"), QStringLiteral("has ABC inside")},
                      {QStringLiteral("/m/xAbcx.mp3"), QStringLiteral("third")},
                      {QStringLiteral("/m/Песня.mp3"), QStringLiteral("fourth")},
                      {QStringLiteral("/m/five.mp3"), QStringLiteral("ПЕСНЯ")},
                      {QStringLiteral("/m/six.mp3"), QStringLiteral("abc")}});
  struct Case {
    const char* name;
    Rows start;
    const char* text;
    Rows found;
    const char* message;  // nullptr: none
  };
  // From entry 0, ABC skips the description of entry 1 and stops at the path of entry 2. From {1,
  // 4} the start is 1, so the one in entry 0 is out of reach and the selection shrinks to the
  // start. Starting at the last entry leaves nothing to search: no message appears and the
  // selection is cleared, although that entry itself contains abc.
  const Case cases[] = {
      {"path far down wins over description next", {0}, "ABC", {2}, nullptr},
      {"onward from the found entry", {2}, "abc", {5}, nullptr},
      {"description when no path matches", {0}, "inside", {1}, nullptr},
      {"Cyrillic in any case", {0}, "пЕсНя", {3}, nullptr},
      {"Cyrillic description after the paths", {3}, "песня", {4}, nullptr},
      {"first selected entry is the start", {1, 4}, "one", {1}, "Искомый элемент не найден"},
      {"longer than any entry", {0}, "a text longer than every path or description", {0}, "Искомый элемент не найден"},
      {"start at the last entry", {5}, "abc", {}, nullptr},
      {"no start", {}, "abc", {}, "Для поиска надо выделить исходную позицию"},
  };
  // The dialog stays open beside the list, so one opening serves all the cases.
  form->SpeedButton8->click();
  ASSERT_NE(form->FindDialog1, nullptr);
  EXPECT_TRUE(form->FindDialog1->isVisible());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(c.start);
    if (c.message) bed.dialogs.expectMessage(QString::fromUtf8(c.message));
    form->FindDialog1->setFindText(QString::fromUtf8(c.text));
    form->FindDialog1->FindNextButton->click();
    EXPECT_TRUE(bed.dialogs.allShown());
    if (c.message) {
      EXPECT_EQ(bed.dialogs.messages.back().icon, MessageIcon::Information);
    }
    EXPECT_EQ(selected(), c.found);
    // The search text is turned to lower case in the dialog itself, not just for the comparison.
    EXPECT_EQ(form->FindDialog1->findText(), QString::fromUtf8(c.text).toLower());
  }
}

// Find Next must show what it found: both lists scroll to it, the caret stays.
TEST_F(PlaylistEditingTest, FindScrollsBothListsToTheEntryFound) {
  bed.app->showMainWindow();
  form->show();
  form->resize(456, 384);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  std::vector<std::pair<QString, QString>> entries;
  for (int i = 0; i < 300; ++i) entries.emplace_back(QStringLiteral("/m/%1.mp3").arg(i), QStringLiteral("d%1").arg(i));
  // One match is a description and the other a path, so that scrolling is checked for both passes
  // of the search.
  entries[150].second = QStringLiteral("needle");
  entries[20].first = QStringLiteral("/m/needle.mp3");
  fillPlaylist(form, entries);
  QCoreApplication::processEvents();
  // The whole row must lie inside the viewport; one cut off at the edge does not count as shown.
  auto shows = [](ListBox* list, int row) {
    return list->viewport()->rect().contains(list->visualRect(list->model()->index(row, list->modelColumn())));
  };
  form->SpeedButton8->click();
  form->FindDialog1->setFindText(QStringLiteral("needle"));
  select({0});
  // The second click has no new selection before it: the entry just found is the next start. From
  // 20 no later path matches, so the search reaches the description of entry 150.
  for (const int expected : {20, 150}) {
    SCOPED_TRACE(expected);
    form->FindDialog1->FindNextButton->click();
    EXPECT_EQ(selected(), Rows{expected});
    EXPECT_TRUE(shows(form->ListBox1, expected));
    EXPECT_TRUE(shows(form->ListBox2, expected));
    EXPECT_EQ(form->ListBox2->topIndex(), form->ListBox1->topIndex());
    // Only the selection moves to the entry found, so the caret is still on row 0 after both
    // searches.
    EXPECT_EQ(form->ListBox1->itemIndex(), 0);
  }
  // Back up the list: the entry found lies above the top line.
  form->ListBox1->setTopIndex(250);
  form->ListBox2->setTopIndex(250);
  select({0});
  form->FindDialog1->FindNextButton->click();
  EXPECT_TRUE(shows(form->ListBox1, 20));
  EXPECT_TRUE(shows(form->ListBox2, 20));
}

TEST_F(PlaylistEditingTest, FontGoesToBothListsAndIsOfferedNextTime) {
  EXPECT_EQ(form->FontDialogFont.family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(form->FontDialogFont.pointSize(), 8);
  QFont chosen(QStringLiteral("Liberation Serif"), 14);
  chosen.setBold(true);
  bed.dialogs.expectFont(chosen);
  form->SpeedButton6->click();
  // Fonts are compared by what was asked for, not by the font actually drawn, so the test passes
  // where this family is not installed.
  EXPECT_EQ(form->ListBox1->font(), chosen);
  EXPECT_EQ(form->ListBox2->font(), chosen);
  EXPECT_EQ(form->FontDialogFont, chosen);

  // No font stands for a cancelled dialog, which must leave the earlier choice in the lists.
  bed.dialogs.expectFont(std::nullopt);
  form->SpeedButton6->click();
  EXPECT_EQ(form->ListBox1->font(), chosen);
}

}  // namespace
