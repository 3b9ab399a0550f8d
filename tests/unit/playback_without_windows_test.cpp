// SPDX-License-Identifier: GPL-3.0-or-later
// The playback controller on its own: a list given through the cursor, the
// device and the timer's ticks; no window exists.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "playback/playback_controller.h"
#include "playback/playlist_cursor.h"
#include "support/fakes.h"

namespace {

// A list of entries and one selection, as the playlist window keeps them.
class ListCursor : public PlaylistCursor {
 public:
  explicit ListCursor(QStringList paths) : paths_(std::move(paths)) {}
  int entryCount() const override { return int(paths_.size()); }
  QString entryPath(int i) const override { return paths_.at(i); }
  QString entryDescription(int i) const override { return QStringLiteral("Entry %1").arg(i); }
  std::vector<int> selectedEntries() const override { return selected; }
  void selectOnlyEntry(int i) override { selected = {i}; }
  void moveSelectedStep(int from, int to) override {
    std::erase(selected, from);
    selected.push_back(to);
    std::sort(selected.begin(), selected.end());
  }
  QString counterFromCaret() override { return QStringLiteral("-/%1").arg(paths_.size()); }

  std::vector<int> selected;

 private:
  QStringList paths_;
};

TEST(PlaybackWithoutWindows, TheListPlaysThroughTheCursorSkipsTheMissingAndLoopsOrStops) {
  FakeMediaDevice media;
  media.defaultLength = 10000;
  FakeFilePresence files;
  files.present = {QStringLiteral("/m/a.mp3"), QStringLiteral("/m/c.wav")};
  RecordingSleeper sleeper;
  ListCursor list({QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3"), QStringLiteral("/m/c.wav")});
  PlaybackController playback(media, files, sleeper);
  playback.setPlaylist(&list);
  QSignalSpy titles(&playback, &PlaybackController::titleChanged);
  const auto runOut = [&] {
    media.advance(10000);
    playback.Timer1Timer();
  };

  playback.setLoopMode(true);
  list.selected = {0};
  playback.play();
  EXPECT_EQ(media.openFile, QStringLiteral("/m/a.mp3"));
  EXPECT_EQ(playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(playback.EndMargin(), 40);
  EXPECT_TRUE(playback.Timer1()->isActive());

  runOut();  // b is missing: on to c, whose margin is the wav's
  EXPECT_EQ(media.openFile, QStringLiteral("/m/c.wav"));
  EXPECT_EQ(playback.CurrentIndex(), 2);
  EXPECT_EQ(list.selected, std::vector<int>{2});
  EXPECT_EQ(playback.EndMargin(), 5);

  runOut();  // loop mode: round to the first entry
  EXPECT_EQ(playback.CurrentIndex(), 0);
  EXPECT_EQ(list.selected, std::vector<int>{0});
  EXPECT_EQ(media.openFile, QStringLiteral("/m/a.mp3"));

  playback.setSingleMode(true);
  runOut();  // single mode: the medium ends and nothing follows
  EXPECT_EQ(playback.PlayState(), PlayState::Idle);
  EXPECT_FALSE(media.isOpen());
  EXPECT_FALSE(playback.Timer1()->isActive());
  EXPECT_EQ(sleeper.sleeps, (std::vector<int>{1000, 1000, 1000}));
  ASSERT_EQ(titles.size(), 4);
  EXPECT_EQ(titles.at(1).at(0).toString(), QStringLiteral("Entry 1"));  // taken up, then skipped
}

}  // namespace
