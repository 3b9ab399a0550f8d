// SPDX-License-Identifier: GPL-3.0-or-later
// Position tracking: the bar, the repeated play, the end of a medium and the
// two step commands.

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <algorithm>

#include "app/position_bar.h"
#include "playback/end_margin.h"
#include "playback_fixture.h"
#include "support/fakes.h"

namespace {

using Mode = FakeMediaDevice::Mode;

// The kind is read from the last three characters with no regard for a dot: a bare "mp3" gets 40,
// while "clip.mpeg" ends in "peg" and falls to the default of 50. A path shorter than three
// characters gets the default too, and a trailing blank counts as a character, so "a.mp3 " ends in
// "p3 ".
TEST(EndMargin, LastThreeCharactersLowerCasedNameTheKind) {
  struct Case {
    const char* path;
    int margin;
  };
  const Case cases[] = {
      {"/a/song.mp3", 40}, {"/a/SONG.MP3", 40}, {"x.Mp3", 40}, {"a.wma", 40}, {"a.ogg", 40},
      {"a.wav", 5},        {"a.dat", 5},        {"a.avi", 5},  {"a.MPG", 5},  {"a.mid", 1},
      {"a.RMI", 1},        {"clip.mpeg", 50},   {"a.flac", 50}, {"mp3", 40},  {"/x/mp3", 40},
      {"p3", 50},          {"", 50},            {"a.mp3 ", 50}, {"песня.mp3", 40},
      {"a.ОGG", 50},  // a Cyrillic О is no o
  };
  for (const Case& c : cases) EXPECT_EQ(end_margin::forPath(QString::fromUtf8(c.path)), c.margin) << c.path;
}

TEST_F(PlaybackTest, EndRuleFiresWithinTheMarginOfTheKind) {
  struct Case {
    const char* path;
    int64_t shortOfEnd;
    bool ends;
  };
  const Case cases[] = {
      {"/m/a.mid", 1, false}, {"/m/a.mid", 0, true},   // MIDI only at the very end
      {"/m/a.mp3", 40, false}, {"/m/a.mp3", 39, true},
      {"/m/a.MP3", 39, true},
      {"/m/a.wav", 5, false}, {"/m/a.avi", 4, true},
      {"/m/a.flac", 50, false}, {"/m/a.flac", 49, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fillPlaylist(bed.form2(), {{QString::fromUtf8(c.path), QStringLiteral("this")},
                               {QStringLiteral("/m/next.mp3"), QStringLiteral("next")}});
    playEntry(0);
    bed.sleeper.sleeps.clear();
    bed.media.currentPosition = 10000 - c.shortOfEnd;
    tick();
    if (c.ends) {
      // What is left of the medium plays out, then the second between entries.
      std::vector<int> waits{1000};
      if (c.shortOfEnd > 0) waits.insert(waits.begin(), int(c.shortOfEnd));
      EXPECT_EQ(bed.sleeper.sleeps, waits);
      EXPECT_EQ(opened().last(), QStringLiteral("/m/next.mp3"));
      EXPECT_EQ(f()->Playback.CurrentIndex(), 1);
    } else {
      EXPECT_TRUE(bed.sleeper.sleeps.empty());
      EXPECT_EQ(bed.media.openFile, QString::fromUtf8(c.path));
      EXPECT_TRUE(f()->Playback.Timer1()->isActive());
    }
  }
}

// The second runs from the end of the medium to the start of the next, and
// the next entry is opened within it: the time its open takes is no longer
// added to the second.
TEST_F(PlaybackTest, EndRuleWaitsOneSecondWithTheTimerStoppedThenStopsAndGoesOn) {
  playEntry(2);
  bool timerDuringWait = true;
  QString openDuringWait;
  FakeMediaDevice::Mode modeDuringWait = FakeMediaDevice::Mode::Playing;
  bed.sleeper.onSleep = [&](int) {
    timerDuringWait = f()->Playback.Timer1()->isActive();
    openDuringWait = bed.media.openFile;
    modeDuringWait = bed.media.mode;
  };
  bed.media.advance(10000);  // ran out: position at the length
  tick();
  EXPECT_EQ(bed.sleeper.sleeps, std::vector<int>{1000});
  EXPECT_FALSE(timerDuringWait);
  EXPECT_EQ(openDuringWait, path(3));  // opened within the second
  EXPECT_EQ(modeDuringWait, FakeMediaDevice::Mode::Stopped);  // and started only after it
  EXPECT_EQ(bed.media.mode, FakeMediaDevice::Mode::Playing);
  EXPECT_EQ(opened().last(), path(3));
  EXPECT_EQ(selected(), std::vector<int>{3});
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_TRUE(f()->Playback.Timer1()->isActive());
}

TEST_F(PlaybackTest, SingleModeStopsAtTheEndAndKeepsTheEntrySelected) {
  QTest::mouseClick(f()->SpeedButton12, Qt::LeftButton);
  ASSERT_TRUE(f()->SpeedButton12->isChecked());
  playEntry(2);
  bed.media.currentPosition = 10000;
  tick();
  EXPECT_EQ(bed.sleeper.sleeps, std::vector<int>{1000});
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
  EXPECT_FALSE(bed.media.isOpen());
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
  EXPECT_EQ(opened().size(), 1);
  EXPECT_EQ(selected(), std::vector<int>{2});
}

TEST_F(PlaybackTest, MediumShorterThanItsMarginEndsAtTheFirstTick) {
  // With length 0 nothing is left at position 0, and 0 is below the mp3 margin of 40, so the rule
  // fires before anything has played.
  bed.media.lengths[path(0)] = 0;
  playEntry(0);
  tick();
  EXPECT_EQ(bed.sleeper.sleeps, std::vector<int>{1000});
  EXPECT_EQ(opened().last(), path(1));
}

TEST_F(PlaybackTest, MediumStuckAtZeroGetsPlayEverySecondTick) {
  playEntry(0);
  bed.media.mode = Mode::Stopped;  // the device did not start
  const int plays = bed.media.playCount;
  for (int t = 1; t <= 6; ++t) {
    tick();
    EXPECT_EQ(bed.media.playCount - plays, t / 2) << "tick " << t;
    EXPECT_EQ(f()->Playback.StartTicks(), t % 2);
  }

  // Once the position has left 0 at the second tick, play is never repeated.
  bed.media.currentPosition = 50;
  tick();
  tick();
  bed.media.currentPosition = 0;  // even if it comes back to 0
  for (int t = 0; t < 4; ++t) tick();
  EXPECT_EQ(bed.media.playCount - plays, 3);
  EXPECT_EQ(f()->Playback.StartTicks(), 6);
}

TEST_F(PlaybackTest, PauseWithinTheFirstTwoTicksIsUndoneByTheRepeatedPlay) {
  playEntry(0);
  // The fake's position stays at 0 unless a test moves it, so this first tick leaves the count at
  // 1 and the one after the pause is the second, which plays again.
  tick();
  QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);
  ASSERT_EQ(bed.media.mode, Mode::Paused);
  tick();
  EXPECT_EQ(bed.media.mode, Mode::Playing);
}

TEST_F(PlaybackTest, TicksAfterAStopMoveNothing) {
  playEntry(0);
  QTest::mouseClick(f()->SpeedButton10, Qt::LeftButton);
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
  const size_t calls = bed.media.calls.size();
  tick();  // a tick already queued: PlayState is 0 and the bar is far from its end
  EXPECT_EQ(bed.media.calls.size(), calls);
  EXPECT_TRUE(bed.sleeper.sleeps.empty());
}

TEST_F(PlaybackTest, PositionBarIsClampedAndOnlyShows) {
  playEntry(0);
  bed.media.currentPosition = 4000;
  tick();
  QSlider* bar = f()->TrackBar1;
  ASSERT_EQ(bar->value(), 4000);

  f()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f()));
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
  QTest::mouseMove(bar, QPoint(bar->width() / 4, bar->height() / 2));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, bar->height() / 2));
  QTest::keyClick(bar, Qt::Key_End);
  EXPECT_EQ(bar->value(), 4000);
  EXPECT_EQ(bed.media.currentPosition, 4000);
  EXPECT_EQ(std::count(bed.media.calls.begin(), bed.media.calls.end(), QStringLiteral("seek 0")), 0);

  // A position beyond the length shows as the end, and the end rule follows.
  bed.media.currentPosition = 12000;
  tick();
  EXPECT_EQ(bed.sleeper.sleeps, std::vector<int>{1000});
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Where the style puts the bar's handle for a value.
int handleX(QSlider* bar, int value) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = option.sliderValue = value;
  option.upsideDown = bar->invertedAppearance() != (bar->layoutDirection() == Qt::RightToLeft);
  return bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar).x();
}

TEST_F(PlaybackTest, PositionBarIsDrawnAgainOnlyWhenItsHandleMoves) {
  playEntry(0);
  f()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f()));
  QSlider* bar = f()->TrackBar1;
  PaintCounter counter;
  bar->installEventFilter(&counter);
  // A second of the medium a millisecond a tick: the bar is drawn once for
  // each pixel the handle moves, and not left behind where it was.
  bed.media.currentPosition = 2000;
  tick();
  QCoreApplication::processEvents();
  counter.paints = 0;
  for (int64_t ms = 2001; ms <= 3000; ++ms) {
    bed.media.currentPosition = ms;
    tick();
    QCoreApplication::processEvents();
  }
  const int moved = handleX(bar, 3000) - handleX(bar, 2000);
  ASSERT_GT(moved, 0);
  EXPECT_GE(counter.paints, moved);
  EXPECT_LE(counter.paints, moved + 1);
  EXPECT_EQ(bar->value(), 3000);
}

TEST_F(PlaybackTest, TheBarNamesTheNextValueItShowsApart) {
  auto* bar = static_cast<PositionBar*>(f()->TrackBar1);
  for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    bar->setLayoutDirection(direction);
    for (int maximum : {100, 290, 1000, 30000, 185000, 3600000}) {
      bar->setMaximum(maximum);
      for (int value : {0, 1, maximum / 3, maximum / 2 + 7, maximum - 2, maximum - 1, maximum}) {
        SCOPED_TRACE(testing::Message() << direction << " " << value << "/" << maximum);
        const int next = bar->nextShownValue(value);
        const int here = handleX(bar, value);
        if (next > maximum) {
          EXPECT_EQ(handleX(bar, maximum), here);
          continue;
        }
        EXPECT_GT(next, value);
        EXPECT_NE(handleX(bar, next), here);
        EXPECT_EQ(handleX(bar, next - 1), here);
      }
    }
  }
}

// The timer ticks when the handle can next have moved, and at the end margin
// at the latest; every tick of a medium that plays on moves the handle a pixel.
TEST_F(PlaybackTest, TicksComeWhenTheHandleMovesAPixel) {
  QSlider* bar = f()->TrackBar1;
  const QTimer* timer = f()->Playback.Timer1();
  bed.media.lengths[path(0)] = 120000;
  playEntry(0);
  EXPECT_EQ(timer->interval(), 50);
  bed.media.advance(50);
  tick();
  EXPECT_EQ(timer->interval(), 50) << "the second tick may have to give play again";
  bed.media.advance(50);
  tick();
  for (int i = 0; i < 60; ++i) {
    const int before = handleX(bar, bar->value());
    ASSERT_GT(timer->interval(), 50);
    bed.media.advance(timer->interval());
    tick();
    EXPECT_EQ(std::abs(handleX(bar, bar->value()) - before), 1) << "at " << bar->value();
  }
  EXPECT_EQ(bar->value(), bed.media.currentPosition);

  // A pause, a step or a jump the device tells: the next tick 50 ms on.
  QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);
  EXPECT_EQ(timer->interval(), 50);
  tick();
  ASSERT_GT(timer->interval(), 50);
  QTest::mouseClick(f()->SpeedButton7, Qt::LeftButton);
  EXPECT_EQ(timer->interval(), 50);

  // Near the end the end margin comes first; a long way off, ticks still come every second.
  const struct {
    int64_t length;
    int64_t position;
    int interval;
  } cases[] = {{120000, 120000 - 40 - 30, 31}, {120000, 120000 - 40 - 200, 201}, {3600000, 1800000, 1000},
               {10000, 5000, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << "/" << c.length);
    bed.media.lengths[path(1)] = c.length;
    playEntry(1);
    bed.media.advance(100);
    tick();
    tick();
    bed.media.currentPosition = c.position;
    tick();
    const int next = static_cast<PositionBar*>(bar)->nextShownValue(int(c.position));
    EXPECT_EQ(timer->interval(), std::max(50, std::min({c.interval, next - int(c.position), 1000})));
  }
}

TEST(PlaybackCommandLine, MediumNeverMeetsTheEndRule) {
  TestBed started;
  started.writeZeroSettingsFile();
  started.media.lengths[QStringLiteral("/m/a.mid")] = 3000;
  ASSERT_TRUE(started.create({QStringLiteral("/m/a.mid")}));
  TForm1* main = started.form1();
  ASSERT_EQ(main->Playback.EndMargin(), 0);
  started.media.currentPosition = 3000;
  started.errors.run([&] { main->Timer1Timer(); });
  EXPECT_TRUE(started.sleeper.sleeps.empty());
  EXPECT_EQ(main->TrackBar1->value(), 3000);
  EXPECT_TRUE(main->Playback.Timer1()->isActive());
}

TEST_F(PlaybackTest, StepsJumpByATenthWithThresholdsJustInsideTenAndNinetyPercent) {
  struct Case {
    bool forward;
    int64_t length;
    int64_t position;
    int64_t seekTo;
  };
  const Case cases[] = {
      {true, 1000, 899, 999},     // not beyond 89.9 %: a tenth on
      {true, 1000, 900, 1000},    // beyond: the very end
      {true, 1000, 0, 100},
      {true, 1005, 500, 600},     // a tenth cut towards zero
      {true, 7, 3, 3},            // a tenth of 7 is 0
      {false, 1000, 101, 1},      // at 10.1 %: a tenth back
      {false, 1000, 100, 0},      // below: the start
      {false, 1000, 650, 550},
      {false, 1009, 500, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.forward ? "forward" : "back") << " " << c.position << "/" << c.length);
    bed.media.lengths[path(0)] = c.length;
    playEntry(0);
    QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);  // paused: the step plays again
    bed.media.currentPosition = c.position;
    bed.media.calls.clear();
    QTest::mouseClick(c.forward ? f()->SpeedButton7 : f()->SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(bed.media.calls, (std::vector<QString>{QStringLiteral("seek %1").arg(c.seekTo), QStringLiteral("play")}));
    // The fake does not run at its very end: the step from 900 to 1000 leaves it stopped though
    // play was called.
    EXPECT_EQ(bed.media.mode, c.seekTo == c.length ? Mode::Stopped : Mode::Playing);
  }
}

TEST_F(PlaybackTest, StepsDoNothingUnlessAnEntryIsTakenUp) {
  QTest::mouseClick(f()->SpeedButton7, Qt::LeftButton);
  QTest::mouseClick(f()->SpeedButton6, Qt::LeftButton);
  playEntry(0);
  QTest::mouseClick(f()->SpeedButton10, Qt::LeftButton);
  // The steps were tried with nothing played yet and are now tried after a stop; the count is
  // taken in between so that the opening and the stop do not matter.
  const size_t calls = bed.media.calls.size();
  QTest::mouseClick(f()->SpeedButton7, Qt::LeftButton);
  QTest::mouseClick(f()->SpeedButton6, Qt::LeftButton);
  EXPECT_EQ(bed.media.calls.size(), calls);
}

TEST_F(PlaybackTest, StepForwardToTheEndLeadsToTheNextEntryOrStopsInSingleMode) {
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single" : "normal");
    f()->SpeedButton12->setChecked(single);
    playEntry(4);
    bed.media.currentPosition = 9500;
    QTest::mouseClick(f()->SpeedButton7, Qt::LeftButton);
    ASSERT_EQ(bed.media.currentPosition, 10000);
    tick();
    if (single) {
      EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
      EXPECT_EQ(selected(), std::vector<int>{4});
    } else {
      EXPECT_EQ(opened().last(), path(5));
    }
  }
}

TEST_F(PlaybackTest, DeviceFailingUnderTheTimerIsReportedOnce) {
  playEntry(0);
  bed.media.close();  // the device lost its medium behind the controller's back
  bed.dialogs.expectError(QStringLiteral("No medium is open"));
  tick();
  EXPECT_TRUE(bed.dialogs.allShown());
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
}

}  // namespace
