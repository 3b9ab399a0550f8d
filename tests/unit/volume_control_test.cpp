// SPDX-License-Identifier: GPL-3.0-or-later
// The volume bar on a fake mixer: the set-up at start, the bar's writes, and
// following changes made by other programs.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSlider>
#include <QTest>

#include "app/main_window.h"
#include "support/test_bed.h"

namespace {

class VolumeTest : public ::testing::Test {
 protected:
  // A destination "Master" at `level` and three source lines at other levels,
  // one of them muted.
  void start(int level, int sources = 3) {
    bed->mixer.lines = {{QStringLiteral("Master"), level, level, false, true}};
    const char* names[] = {"PCM", "Line", "CD", "Mic"};
    for (int s = 0; s < sources; ++s)
      bed->mixer.lines.push_back({QString::fromLatin1(names[s]), 1000 * (s + 1), 1000 * (s + 1), s == 1, true});
    bed->writeZeroSettingsFile();
    ASSERT_TRUE(bed->create());
  }

  // What one change of the bar to `level` writes: every listed line, in order.
  static std::vector<QString> writesOf(int level, int lines = 4) {
    std::vector<QString> w;
    for (int s = -1; s < lines - 1; ++s) w.push_back(QStringLiteral("%1 %2 -1 0").arg(s).arg(level));
    return w;
  }

  void expectAllLinesAt(int level) {
    for (size_t i = 0; i < bed->mixer.lines.size(); ++i) {
      const FakeMixer::Line& line = bed->mixer.lines[i];
      EXPECT_EQ(line.left, level) << line.name.toStdString();
      EXPECT_EQ(line.right, level) << line.name.toStdString();
      EXPECT_FALSE(line.mute) << line.name.toStdString();
    }
  }

  QSlider* bar() const { return bed->form1()->TrackBar2; }
  QComboBox* destinations() const { return bed->form1()->ComboBox1; }
  QComboBox* lines() const { return bed->form1()->ComboBox2; }

  // A fresh set of windows for the next case of a table.
  void renew() {
    bed.reset();  // the old bed restores the environment first
    bed = std::make_unique<TestBed>();
  }

  std::unique_ptr<TestBed> bed = std::make_unique<TestBed>();
};

TEST_F(VolumeTest, NoMixerDeviceShowsTheErrorAndLeavesEverythingUnbound) {
  bed->mixer.devices = 0;
  bed->mixer.lines = {{QStringLiteral("Master"), 30000, 30000, false, true}};
  bed->writeZeroSettingsFile();
  bed->dialogs.expectMessage(QStringLiteral("No mixer present in the system !"));
  ASSERT_TRUE(bed->create());  // the start goes on

  ASSERT_EQ(bed->dialogs.messages.size(), 1u);
  EXPECT_EQ(bed->dialogs.messages[0].title, QStringLiteral("Error"));
  EXPECT_EQ(bed->dialogs.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(bed->dialogs.messages[0].buttons, MessageButtons::Ok);
  EXPECT_FALSE(bar()->isEnabled());
  EXPECT_FALSE(bed->form1()->mixerBound);
  EXPECT_EQ(destinations()->count(), 0);

  // Nothing done to the controls or the mixer afterwards reaches the mixer.
  bar()->setValue(1234);
  bed->mixer.changeFromOutside(-1, 5);
  destinations()->addItem(QStringLiteral("typed"));
  QTest::keyClick(destinations(), Qt::Key_Down);
  EXPECT_TRUE(bed->mixer.writes.empty());
  EXPECT_FALSE(bar()->isEnabled());
}

TEST_F(VolumeTest, StartShowsTheDestinationLevelAndGivesItToAllFourLines) {
  struct Case {
    int level;
    int position;
    bool writes;
  } cases[] = {
      {65535, 0, false},  // the bar does not move: nothing is written
      {40000, 25535, true},
      {1, 65534, true},
      {0, 65535, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    renew();
    start(c.level);
    EXPECT_TRUE(bar()->isEnabled());
    EXPECT_EQ(bar()->value(), c.position);
    EXPECT_EQ(destinations()->count(), 1);
    EXPECT_EQ(destinations()->itemText(0), QStringLiteral("Master"));
    ASSERT_EQ(lines()->count(), 4);
    EXPECT_EQ(lines()->itemText(3), QStringLiteral("CD"));
    EXPECT_EQ(lines()->currentIndex(), 0);
    if (c.writes) {
      EXPECT_EQ(bed->mixer.writes, writesOf(c.level));
      expectAllLinesAt(c.level);
    } else {
      EXPECT_TRUE(bed->mixer.writes.empty());
    }
  }
}

TEST_F(VolumeTest, EveryBarMoveSetsAllFourLinesUnmuted) {
  start(65535);
  for (int position : {65535, 0, 30000}) {
    SCOPED_TRACE(position);
    bed->mixer.writes.clear();
    bed->mixer.lines[2].mute = true;
    bar()->setValue(position);
    EXPECT_EQ(bed->mixer.writes, writesOf(65535 - position));
    expectAllLinesAt(65535 - position);
  }
  // Which line is selected plays no part in setting.
  lines()->setCurrentIndex(2);
  bed->mixer.writes.clear();
  bar()->setValue(100);
  EXPECT_EQ(bed->mixer.writes, writesOf(65435));
}

TEST_F(VolumeTest, ChangesMadeElsewhereMoveTheBarOnlyForTheDestination) {
  struct Case {
    const char* what;
    int line;  // -1: the destination
    int level;
    bool mute;
    int position;  // where the bar ends up
    bool writes;
  } cases[] = {
      {"destination level", -1, 20000, false, 45535, true},
      {"source level", 0, 20000, false, 25535, false},
      {"destination muted", -1, 40000, true, 25535, false},
      {"source muted", 2, 3000, true, 25535, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    renew();
    start(40000);
    bed->mixer.writes.clear();
    FakeMixer::Line& line = bed->mixer.lines[size_t(c.line + 1)];
    line.mute = c.mute;
    bed->mixer.changeFromOutside(c.line, c.level);
    EXPECT_EQ(bar()->value(), c.position);
    if (c.writes) {
      EXPECT_EQ(bed->mixer.writes, writesOf(c.level));
      expectAllLinesAt(c.level);
    } else {
      EXPECT_TRUE(bed->mixer.writes.empty());
      EXPECT_EQ(line.mute, c.mute);
    }
  }
}

TEST_F(VolumeTest, ADestinationWithFewerSourceLinesListsThoseItHas) {
  for (int sources : {0, 1, 2, 4}) {
    SCOPED_TRACE(sources);
    renew();
    start(40000, sources);
    const int listed = 1 + std::min(sources, 3);
    EXPECT_EQ(lines()->count(), listed);
    EXPECT_EQ(bar()->value(), 25535);
    EXPECT_EQ(bed->mixer.writes, writesOf(40000, listed));
  }
}

TEST_F(VolumeTest, ADeviceWithoutDestinationLinesLeavesTheBarOff) {
  bed->mixer.lines.clear();
  bed->writeZeroSettingsFile();
  ASSERT_TRUE(bed->create());  // no message: there is a device
  EXPECT_EQ(destinations()->count(), 0);
  EXPECT_EQ(lines()->count(), 0);
  EXPECT_FALSE(bar()->isEnabled());
  bed->mixer.raiseChange();
  EXPECT_FALSE(bar()->isEnabled());
  EXPECT_TRUE(bed->mixer.writes.empty());
}

TEST_F(VolumeTest, ALineWithoutUsableVolumeDisablesTheBarAndKeepsItsPosition) {
  bed->mixer.lines = {{QStringLiteral("Master"), 40000, 40000, false, false},
                     {QStringLiteral("PCM"), 20000, 20000, false, true}};
  bed->writeZeroSettingsFile();
  ASSERT_TRUE(bed->create());
  EXPECT_FALSE(bar()->isEnabled());
  EXPECT_EQ(bar()->value(), 0);
  bed->mixer.raiseChange();
  EXPECT_FALSE(bar()->isEnabled());
  EXPECT_TRUE(bed->mixer.writes.empty());

  // Choosing the source line with the keyboard shows its level, and the bar's
  // move gives it to every listed line.
  QTest::keyClick(lines(), Qt::Key_Down);
  EXPECT_EQ(lines()->currentIndex(), 1);
  EXPECT_TRUE(bar()->isEnabled());
  EXPECT_EQ(bar()->value(), 45535);
  EXPECT_EQ(bed->mixer.writes, writesOf(20000, 2));

  // And back to the destination: disabled again, the bar keeps its place.
  bed->mixer.writes.clear();
  QTest::keyClick(lines(), Qt::Key_Up);
  EXPECT_FALSE(bar()->isEnabled());
  EXPECT_EQ(bar()->value(), 45535);
  EXPECT_TRUE(bed->mixer.writes.empty());
}

TEST_F(VolumeTest, TheFeedbackChainEndsWhenTheMixerKeepsAnotherValue) {
  // A mixer that reports its own writes and keeps levels in steps of 4: the
  // bar moves once more to the kept value and the chain then ends.
  bed->mixer.echoesWrites = true;
  bed->mixer.levelStep = 4;
  start(40003);
  EXPECT_EQ(bed->mixer.writes, writesOf(40003));
  EXPECT_LT(bed->mixer.deliverChanges(), 1000);
  EXPECT_EQ(bed->mixer.queuedChanges, 0);
  EXPECT_EQ(bar()->value(), 65535 - 40000);
  std::vector<QString> expected = writesOf(40003);
  for (const QString& w : writesOf(40000)) expected.push_back(w);
  EXPECT_EQ(bed->mixer.writes, expected);
  expectAllLinesAt(40000);
}

}  // namespace
