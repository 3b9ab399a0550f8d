// SPDX-License-Identifier: GPL-3.0-or-later
// What the MPRIS service publishes, read from windows on fakes (no bus needed).

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "app/mpris_state.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

namespace {

// Fixture that prepares the settings file and the fake files and media but leaves create() to each
// test, because one of them starts the program with a command-line argument. fill(), select() and
// read() go through the windows and the app of the bed, so they belong after create().
class MprisStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.writeZeroSettingsFile();
    bed.files.allPresent = true;
    // In milliseconds. The status test relies on it twice: as the published length, and as the
    // distance that advance() must cover to reach the end.
    bed.media.defaultLength = 10000;
  }
  // Row i gets the path /music/t(i).mp3, so a test can make a given row fail by its path: t1.mp3
  // is row 1.
  void fill(int count) {
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < count; ++i)
      entries.emplace_back(QStringLiteral("/music/t%1.mp3").arg(i), QStringLiteral("Track %1").arg(i));
    fillPlaylist(bed.form2(), entries);
  }
  void select(const std::vector<int>& rows) { selectInBothLists(bed.form2(), rows); }
  MprisState read() const { return mpris::readState(bed.app->mprisTarget()); }

  TestBed bed;
};

TEST_F(MprisStateTest, WhatNextPreviousAndPlayWouldTakeUp) {
  struct Case {
    const char* name;
    int entries;
    std::vector<int> selected;
    int currentIndex;
    bool loop;
    int track;  // -1: none
    bool canGoNext, canGoPrevious, canPlay;
  };
  // In these rows canGoPrevious goes with CurrentIndex, not with the selection: with row 1
  // selected and CurrentIndex 0 it is false, with rows 0 and 2 selected and CurrentIndex 1 it is
  // true. canPlay is false just for the empty list; a CurrentIndex beyond the end leaves it true.
  const Case cases[] = {
      {"first selected is what play starts", 3, {1}, 0, false, 1, true, false, true},
      {"next moves from the last selected", 3, {0, 2}, 1, false, 0, false, true, true},
      {"loop lets next wrap", 3, {2}, 2, true, 2, true, true, true},
      {"no selection: CurrentIndex", 3, {}, 2, false, 2, false, true, true},
      {"CurrentIndex beyond a shortened list", 3, {}, 5, false, -1, false, false, true},
      {"empty list", 0, {}, 0, true, -1, false, false, false},
  };
  ASSERT_TRUE(bed.create());
  // One window serves all cases, so each pass sets the list, CurrentIndex, selection and loop
  // button anew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CurrentIndex where a double click and a stop leave it, in a list that may then shrink.
    fill(std::max(c.entries, c.currentIndex + 1));
    bed.errors.run([&] {
      bed.app->playback().playEntry(c.currentIndex);
      bed.app->playback().StopPlayback();
    });
    // Guards the setup: the stop must have left CurrentIndex standing, or the case would test
    // another situation than its name says.
    ASSERT_EQ(bed.form1()->Playback.CurrentIndex(), c.currentIndex);
    // For CurrentIndex 5 the list had max(3, 6) = 6 entries while row 5 was played; cut to 3 here,
    // it leaves the index pointing past the end.
    fill(c.entries);
    select(c.selected);
    bed.form1()->SpeedButton1->setChecked(c.loop);
    const MprisState s = read();
    EXPECT_EQ(s.track.kind, c.track < 0 ? MprisTrack::Kind::None : MprisTrack::Kind::Entry);
    // A track of -1 in the table stands for both Kind::None and an index of -1.
    EXPECT_EQ(s.track.index, c.track);
    EXPECT_EQ(s.canGoNext, c.canGoNext);
    EXPECT_EQ(s.canGoPrevious, c.canGoPrevious);
    EXPECT_EQ(s.canPlay, c.canPlay);
    EXPECT_EQ(s.status, MprisStatus::Stopped);
    EXPECT_FALSE(s.canSeek);
    EXPECT_EQ(s.track.lengthMs, -1) << "no length before the medium is open";
  }
}

TEST_F(MprisStateTest, StatusFollowsTheMediumInPlay) {
  ASSERT_TRUE(bed.create());
  fill(2);
  select({0});
  bed.errors.run([&] { bed.form1()->SpeedButton8Click(); });
  ASSERT_EQ(bed.form1()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(read().status, MprisStatus::Playing);
  bed.errors.run([&] { bed.form1()->SpeedButton9Click(); });
  EXPECT_EQ(read().status, MprisStatus::Paused);
  // The second click resumes, so seeking and length are read from a playing medium.
  bed.errors.run([&] { bed.form1()->SpeedButton9Click(); });
  EXPECT_TRUE(read().canSeek);
  EXPECT_EQ(read().track.lengthMs, 10000);

  // Ran out by itself: the medium stands at its end until the end rule moves on.
  bed.media.advance(10000);
  EXPECT_EQ(read().status, MprisStatus::Stopped);

  // Taken up but the open failed: nothing plays.
  bed.media.failing.insert(QStringLiteral("/music/t1.mp3"));
  select({1});
  bed.errors.run([&] { bed.form1()->SpeedButton8Click(); });
  // The same PlayState as after the successful start above, yet Stopped is expected below: the
  // status cannot be derived from PlayState alone.
  ASSERT_EQ(bed.form1()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(read().status, MprisStatus::Stopped);
  EXPECT_FALSE(read().canSeek);
}

TEST_F(MprisStateTest, AMediaFileFromTheCommandLineIsTheTrackUntilAnEntryIsTakenUp) {
  const QString argument = QStringLiteral("/music/song.mp3");
  // Differs from the default of 10000, so the length read below can only be this file's.
  bed.media.lengths[argument] = 4000;
  ASSERT_TRUE(bed.create({argument}));
  ASSERT_EQ(bed.form1()->StartMode, StartMode::Media);
  bed.form1()->show();  // the show puts the argument into the title strip
  MprisState s = read();
  EXPECT_EQ(s.track.kind, MprisTrack::Kind::Argument);
  EXPECT_EQ(s.track.title, argument);
  EXPECT_EQ(s.track.lengthMs, 4000);
  EXPECT_EQ(s.status, MprisStatus::Playing);
  EXPECT_EQ(mpris::metadata(s.track).value(QStringLiteral("xesam:url")).toString(),
            QStringLiteral("file:///music/song.mp3"));

  // A list loaded meanwhile does not change what plays.
  fill(2);
  select({1});
  EXPECT_EQ(read().track.kind, MprisTrack::Kind::Argument);

  // Play takes up the selected row 1, which replaces the argument as the track.
  bed.errors.run([&] { bed.form1()->SpeedButton8Click(); });
  s = read();
  EXPECT_EQ(s.track.kind, MprisTrack::Kind::Entry);
  EXPECT_EQ(s.track.index, 1);
}

TEST(MprisForms, VolumeBarLevelsAndChangedProperties) {
  // The bar runs against the volume: 0 is full, 65535 is silence. Bar 49151 gives (65535 - 49151)
  // / 65535 = 16384 / 65535, and the way back must land on the same bar.
  const std::pair<int, double> bars[] = {{0, 1.0}, {65535, 0.0}, {49151, 16384.0 / 65535}};
  for (const auto& [bar, level] : bars) {
    EXPECT_DOUBLE_EQ(mpris::volumeOfBar(bar), level);
    EXPECT_EQ(mpris::barOfVolume(level), bar);
  }
  EXPECT_EQ(mpris::barOfVolume(-0.5), 65535) << "below silence is silence";
  EXPECT_EQ(mpris::barOfVolume(3.0), 0) << "beyond full is full";

  MprisState before;
  MprisState after = before;
  EXPECT_TRUE(mpris::changedProperties(before, after).isEmpty());
  after.status = MprisStatus::Paused;
  after.canSeek = true;
  after.track.kind = MprisTrack::Kind::Entry;
  after.track.index = 4;
  const QVariantMap changed = mpris::changedProperties(before, after);
  // Four fields changed but three properties are named, as kind and index both belong to Metadata.
  // QVariantMap keeps its keys sorted, so the expected list is alphabetical, whatever the order of
  // the assignments.
  EXPECT_EQ(changed.keys(), (QStringList{QStringLiteral("CanSeek"), QStringLiteral("Metadata"),
                                         QStringLiteral("PlaybackStatus")}));
  EXPECT_EQ(changed.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
  EXPECT_EQ(mpris::trackId(after.track), QStringLiteral("/org/mirtel/quorin/entry/4"));
  EXPECT_EQ(mpris::trackId(before.track), mpris::noTrackId());
}

}  // namespace
