// SPDX-License-Identifier: GPL-3.0-or-later
// The entry in play is marked in both lists, drawn by the views (the entries
// keep their texts), and follows the playback: another entry clicked, the
// next entry, a stop.

#include <QImage>
#include <QPixmap>

#include "playback_fixture.h"
#include "playlist/playing_mark.h"

namespace {

class PlayingMarkTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    for (ListBox* list : {paths(), descriptions()}) list->resize(200, 200);
  }
  static int markedRow(ListBox* list) {
    auto* mark = qobject_cast<PlayingMarkDelegate*>(list->itemDelegate());
    return mark ? mark->row() : -2;
  }
  // What the list draws on row i.
  static QImage row(ListBox* list, int i) {
    const QRect rect = list->visualRect(list->model()->index(i, list->column()));
    return list->viewport()->grab(QRect(0, rect.top(), 150, rect.height())).toImage();
  }
};

TEST_F(PlayingMarkTest, TheEntryInPlayIsMarkedInBothListsAndFollowsThePlayback) {
  select({}, 0);
  const QImage idlePath = row(paths(), 2), idleDescription = row(descriptions(), 2);
  const QImage idleOther = row(paths(), 4);

  playEntry(2);
  select({5}, 5);  // another entry clicked
  for (ListBox* list : {paths(), descriptions()}) EXPECT_EQ(markedRow(list), 2);
  select({}, 5);
  EXPECT_NE(row(paths(), 2), idlePath) << "the mark is drawn on the path";
  EXPECT_NE(row(descriptions(), 2), idleDescription) << "and on the description";
  EXPECT_EQ(row(paths(), 4), idleOther) << "other rows as they were";
  EXPECT_EQ(paths()->item(2), path(2)) << "the entry keeps its text";
  EXPECT_EQ(descriptions()->item(2), description(2));

  run([this] { f()->PlayNextEntry(); });
  for (ListBox* list : {paths(), descriptions()}) EXPECT_EQ(markedRow(list), 3);

  run([this] { f()->SpeedButton10Click(); });  // stop
  for (ListBox* list : {paths(), descriptions()}) EXPECT_EQ(markedRow(list), -1);
  select({}, 0);
  EXPECT_EQ(row(paths(), 2), idlePath);
}

}  // namespace
