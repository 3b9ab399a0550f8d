// SPDX-License-Identifier: GPL-3.0-or-later
// The transport commands: which entry plays, what the texts say, and how
// missing files, the ends of the list and the two modes are handled.

#include <QTest>

#include "playback_fixture.h"
#include "support/fakes.h"

namespace {

using Mode = FakeMediaDevice::Mode;

TEST_F(PlaybackTest, PlayTakesUpTheFirstSelectedEntryAndWritesItsTexts) {
  select({2, 4}, 2);
  QTest::mouseClick(f()->SpeedButton8, Qt::LeftButton);

  EXPECT_EQ(f()->Playback.CurrentIndex(), 2);
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(opened(), QStringList{path(2)});
  EXPECT_FALSE(bed.media.autoRewind);
  EXPECT_EQ(bed.media.mode, Mode::Playing);
  EXPECT_EQ(f()->Label1->text(), description(2));
  EXPECT_EQ(f()->Label1->toolTip(), description(2));
  EXPECT_EQ(counter(), QStringLiteral("3/7"));
  EXPECT_EQ(tray(1)->hint(), description(2));
  EXPECT_EQ(tray(2)->hint(), QStringLiteral("3/7"));
  EXPECT_EQ(tray(3)->hint(), QStringLiteral("Стоп"));
  EXPECT_EQ(tray(4)->hint(), QStringLiteral("Next - Track 3"));
  EXPECT_EQ(f()->TrackBar1->maximum(), 10000);
  EXPECT_EQ(f()->TrackBar1->value(), 0);
  EXPECT_TRUE(f()->Playback.Timer1()->isActive());
  EXPECT_EQ(f()->Playback.StartTicks(), 0);
  EXPECT_EQ(f()->Playback.EndMargin(), 40);
  EXPECT_EQ(selected(), (std::vector<int>{2, 4}));  // play leaves the selection alone
}

// Play looks at the selection first and falls back to CurrentIndex only when nothing is selected.
// The selection is therefore emptied before the last click, which leaves entry 3 as the one to
// replay.
TEST_F(PlaybackTest, PlayWithNothingSelectedReplaysTheCurrentEntryFromItsStart) {
  QTest::mouseClick(f()->SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(opened(), QStringList{path(0)});  // entry 0 after start

  playEntry(3);
  QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);
  ASSERT_EQ(bed.media.mode, Mode::Paused);
  // A position other than 0 is needed here: without it a resumed medium and a freshly opened one
  // would both stand at 0 and the check below would prove nothing.
  bed.media.currentPosition = 4000;
  select({}, 3);
  QTest::mouseClick(f()->SpeedButton8, Qt::LeftButton);  // play never resumes: it starts anew
  EXPECT_EQ(opened().last(), path(3));
  EXPECT_EQ(bed.media.currentPosition, 0);
  EXPECT_EQ(bed.media.mode, Mode::Playing);
}

// The expected text depends on the entry and on loop mode together. Entry 5 with loop on still has
// a successor and keeps the prefix; only the last entry, 6, changes its text with the mode.
TEST_F(PlaybackTest, TrayHintOfTheNextIconSaysWhatComesNext) {
  struct Case {
    int entry;
    bool loop;
    QString hint;
  };
  const Case cases[] = {
      {0, false, QStringLiteral("Next - Track 1")},
      {5, true, QStringLiteral("Next - Track 6")},
      {6, false, QStringLiteral("The end of list")},
      {6, true, QStringLiteral("Track 0")},  // the first entry alone, no prefix
  };
  EXPECT_EQ(tray(4)->hint(), QStringLiteral("Следующее"));  // until the first start
  for (const Case& c : cases) {
    // The mode is set before the entry starts, because the hint is compared right after the start
    // with no further command in between.
    f()->SpeedButton1->setChecked(c.loop);
    playEntry(c.entry);
    EXPECT_EQ(tray(4)->hint(), c.hint) << c.entry << " loop " << c.loop;
  }
}

TEST_F(PlaybackTest, NextPlaysTheEntryAfterTheLastSelectedOneAndSelectsOnlyIt) {
  playEntry(0);
  select({1, 3}, 1);
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 4);
  EXPECT_EQ(opened().last(), path(4));
  EXPECT_EQ(selected(), std::vector<int>{4});
  EXPECT_EQ(paths()->itemIndex(), 4);
  EXPECT_EQ(descriptions()->itemIndex(), 4);
  EXPECT_EQ(counter(), QStringLiteral("5/7"));
}

TEST_F(PlaybackTest, NextAtTheLastEntryStopsOrWrapsByLoopMode) {
  playEntry(6);
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
  EXPECT_FALSE(bed.media.isOpen());
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
  EXPECT_TRUE(f()->Label1->text().isEmpty());
  EXPECT_EQ(f()->TrackBar1->value(), 0);
  EXPECT_EQ(selected(), std::vector<int>{6});
  EXPECT_EQ(opened().size(), 1);

  QTest::mouseClick(f()->SpeedButton1, Qt::LeftButton);  // loop on
  select({2, 6}, 6);
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 0);
  EXPECT_EQ(opened().last(), path(0));
  EXPECT_EQ(selected(), std::vector<int>{0});
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp);
}

TEST_F(PlaybackTest, PreviousStepsBackFromTheCurrentEntryButNeverWraps) {
  for (bool loop : {false, true}) {
    f()->SpeedButton1->setChecked(loop);
    playEntry(0);
    QTest::mouseClick(f()->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle) << "loop " << loop;
    EXPECT_EQ(f()->Playback.CurrentIndex(), 0);
    EXPECT_EQ(opened().size(), 1 + int(loop));
    EXPECT_FALSE(bed.media.isOpen());
  }

  // Previous ignores the selection: other selected entries stay selected.
  playEntry(3);
  select({3, 5}, 5);
  QTest::mouseClick(f()->SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 2);
  EXPECT_EQ(opened().last(), path(2));
  EXPECT_EQ(selected(), (std::vector<int>{2, 5}));
  EXPECT_EQ(counter(), QStringLiteral("3/7"));
}

TEST_F(PlaybackTest, StopClosesTheMediumAndGreysThePositionBarForGood) {
  playEntry(1);
  bed.media.currentPosition = 2500;
  tick();
  ASSERT_EQ(f()->TrackBar1->value(), 2500);
  QTest::mouseClick(f()->SpeedButton10, Qt::LeftButton);
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
  EXPECT_FALSE(bed.media.isOpen());
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
  EXPECT_EQ(f()->TrackBar1->value(), 0);
  EXPECT_FALSE(f()->TrackBar1->isEnabled());
  EXPECT_TRUE(f()->SpeedButton10->isEnabled());
  EXPECT_TRUE(f()->Label1->text().isEmpty());
  EXPECT_EQ(f()->Label1->toolTip(), description(1));  // the hint stays

  // Greyed, but it still shows the position of the next medium.
  playEntry(2);
  bed.media.currentPosition = 700;
  tick();
  EXPECT_EQ(f()->TrackBar1->value(), 700);
  EXPECT_FALSE(f()->TrackBar1->isEnabled());
}

TEST_F(PlaybackTest, PauseTogglesOnlyAnEntryTakenUp) {
  QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);  // idle: nothing, no error
  EXPECT_TRUE(bed.media.calls.empty());

  playEntry(0);
  QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);
  EXPECT_EQ(bed.media.mode, Mode::Paused);
  QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);
  EXPECT_EQ(bed.media.mode, Mode::Playing);

  // A medium that ran out by itself is neither playing nor paused.
  bed.media.advance(20000);
  QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);
  EXPECT_EQ(bed.media.mode, Mode::Stopped);
}

TEST_F(PlaybackTest, DoubleClickPlaysTheEntryUnderThePointerInEitherList) {
  select({1, 2, 5}, 0);
  doubleClick(5);
  EXPECT_EQ(opened(), QStringList{path(5)});
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 5}));

  descriptions()->setItemIndex(3);
  run([this] { bed.form2()->ListBox2DblClick(); });
  EXPECT_EQ(f()->Playback.CurrentIndex(), 3);
  EXPECT_EQ(opened().last(), path(3));
  EXPECT_EQ(bed.media.calls.end()[-3], QStringLiteral("close"));  // the old medium went first

  // The real mouse: a double click on a line of the descriptions list.
  bed.form2()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(bed.form2()));
  const QRect line = descriptions()->visualRect(bed.form2()->Playlist->index(4, descriptions()->column()));
  QTest::mouseDClick(descriptions()->viewport(), Qt::LeftButton, {}, line.center());
  EXPECT_EQ(opened().last(), path(4));
  EXPECT_EQ(f()->Label1->text(), description(4));
}

TEST_F(PlaybackTest, TrayIconClicks) {
  playEntry(2);
  tray(1)->click();  // stop, then next
  EXPECT_EQ(opened().last(), path(3));
  tray(4)->click();
  EXPECT_EQ(opened().last(), path(4));

  tray(2)->click();
  EXPECT_EQ(bed.media.mode, Mode::Paused);
  tray(2)->click();
  EXPECT_EQ(bed.media.mode, Mode::Playing);

  tray(3)->click();
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
  EXPECT_FALSE(bed.media.isOpen());
  tray(2)->click();  // nothing taken up: no pause
  EXPECT_EQ(bed.media.calls.back(), QStringLiteral("close"));

  // The first press of a double click is a click of its own.
  tray(1)->doubleClick();
  EXPECT_EQ(opened().last(), path(5));
}

TEST(PlaybackEmptyList, CommandsOnlyClearTheTitleStripAndTheCommandLineMediumPlaysOn) {
  TestBed started;
  started.writeZeroSettingsFile();
  started.media.lengths[QStringLiteral("/music/song.mp3")] = 5000;
  ASSERT_TRUE(started.create({QStringLiteral("/music/song.mp3")}));
  TForm1* main = started.form1();
  ASSERT_EQ(main->Playback.PlayState(), PlayState::EntryTakenUp);
  main->Label1->setText(QStringLiteral("/music/song.mp3"));

  for (auto command : {&TForm1::SpeedButton10Click, &TForm1::SpeedButton8Click, &TForm1::SpeedButton5Click,
                       &TForm1::RxTrayIcon1Click, &TForm1::RxTrayIcon2Click, &TForm1::RxTrayIcon3Click}) {
    started.errors.run([&] { (main->*command)(); });
    EXPECT_EQ(main->Playback.PlayState(), PlayState::EntryTakenUp);
    EXPECT_EQ(started.media.mode, Mode::Playing);  // the medium from the command line plays on
    EXPECT_TRUE(main->Playback.Timer1()->isActive());
  }
  EXPECT_TRUE(main->Label1->text().isEmpty());
  EXPECT_EQ(started.media.playCount, 1);
}

TEST_F(PlaybackTest, MissingFilesAreSkippedWithoutAMessage) {
  bed.files.allPresent = false;
  for (int i : {0, 3, 5}) bed.files.present.insert(path(i));
  playEntry(0);
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);  // 1 and 2 are missing
  EXPECT_EQ(f()->Playback.CurrentIndex(), 3);
  EXPECT_EQ(opened(), (QStringList{path(0), path(3)}));
  EXPECT_EQ(selected(), std::vector<int>{3});
  EXPECT_EQ(f()->Label1->text(), description(3));

  // The missing last entry ends playback with loop mode off.
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 6);
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
  EXPECT_TRUE(f()->Label1->text().isEmpty());
  EXPECT_EQ(f()->TrackBar1->value(), 0);
  EXPECT_EQ(opened(), (QStringList{path(0), path(3), path(5)}));

  // With loop mode on the search goes round to the first present entry.
  QTest::mouseClick(f()->SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(f()->SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 0);
  EXPECT_EQ(opened().last(), path(0));
}

TEST_F(PlaybackTest, LoopModeWithNoPresentFileStopsAfterOneRound) {
  bed.files.allPresent = false;
  playEntry(4);  // missing as well
  QTest::mouseClick(f()->SpeedButton1, Qt::LeftButton);
  select({1, 2}, 1);
  doubleClick(1);
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
  EXPECT_TRUE(f()->Label1->text().isEmpty());
  EXPECT_EQ(f()->TrackBar1->value(), 0);
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
  EXPECT_TRUE(opened().isEmpty());
  EXPECT_EQ(selected().size(), 1u);

  // A single entry, and a present file coming back, both behave.
  fill(1);
  doubleClick(0);
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
  bed.files.present.insert(path(0));
  doubleClick(0);
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(opened(), QStringList{path(0)});
}

TEST_F(PlaybackTest, LongRunOfMissingFilesNeitherOverflowsTheStackNorStopsAtSixteenBits) {
  constexpr int kMissing = 100000;
  fill(kMissing + 2);
  bed.files.allPresent = false;
  bed.files.present.insert(path(kMissing + 1));
  playEntry(0);
  EXPECT_EQ(f()->Playback.CurrentIndex(), kMissing + 1);
  EXPECT_EQ(opened(), QStringList{path(kMissing + 1)});
  EXPECT_EQ(counter(), QStringLiteral("100002/100002"));

  // The same run in loop mode with nothing present ends.
  bed.files.present.clear();
  QTest::mouseClick(f()->SpeedButton1, Qt::LeftButton);
  playEntry(kMissing);
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::Idle);
  EXPECT_TRUE(f()->Label1->text().isEmpty());
}

// A device keeps the event loop going while it opens: a command from outside
// (a remote Next, a hand-over) that arrives then waits for the end of the
// open and of the take-up, for entries and for a command-line file alike.
TEST_F(PlaybackTest, CommandsFromOutsideWaitForTheEndOfAnOpen) {
  for (const bool argument : {false, true}) {
    SCOPED_TRACE(argument ? "command-line file" : "entry");
    bool inOpen = false;
    std::vector<bool> ranInOpen;
    bed.media.whileOpening = [&] {
      inOpen = true;
      bed.app->outside.post(f(), [&] { ranInOpen.push_back(inOpen); });
      QCoreApplication::processEvents();
      inOpen = false;
    };
    if (argument) f()->Playback.PlayArgument(path(3));
    else playEntry(2);
    bed.media.whileOpening = nullptr;
    EXPECT_EQ(bed.media.mode, FakeMediaDevice::Mode::Playing);
    EXPECT_TRUE(ranInOpen.empty()) << "ran during the open";
    QCoreApplication::processEvents();
    EXPECT_EQ(ranInOpen, std::vector<bool>{false}) << "never ran, or ran during the open";
  }
}

TEST_F(PlaybackTest, FailedOpenLeavesTheEntryTakenUpButSilent) {
  playEntry(0);
  bed.media.currentPosition = 3000;
  tick();
  bed.media.failing.insert(path(1));
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);

  EXPECT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 1);
  EXPECT_EQ(f()->Label1->text(), description(1));
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
  EXPECT_EQ(f()->TrackBar1->maximum(), 10000);
  EXPECT_EQ(f()->TrackBar1->value(), 0);
  EXPECT_EQ(tray(1)->hint(), description(0));
  EXPECT_EQ(tray(4)->hint(), QStringLiteral("Next - Track 1"));
  EXPECT_EQ(selected(), std::vector<int>{1});

  // Pause and the steps meet the device's error through the error box.
  bed.dialogs.expectError(QStringLiteral("No medium is open"));
  QTest::mouseClick(f()->SpeedButton9, Qt::LeftButton);
  bed.dialogs.expectError(QStringLiteral("No medium is open"));
  QTest::mouseClick(f()->SpeedButton7, Qt::LeftButton);
  EXPECT_TRUE(bed.dialogs.allShown());

  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);  // the user goes on
  EXPECT_EQ(opened().last(), path(2));
  EXPECT_TRUE(f()->Playback.Timer1()->isActive());
}

TEST_F(PlaybackTest, AnOpenThatFailsAfterItReturnedEndsAsAFailedOpenAndTheListStays) {
  playEntry(0);
  bed.media.currentPosition = 3000;
  tick();
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);
  ASSERT_EQ(opened().last(), path(1));
  bed.media.failAfterOpen();

  EXPECT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 1);
  EXPECT_EQ(f()->Label1->text(), description(1));
  EXPECT_FALSE(f()->Playback.Timer1()->isActive());
  EXPECT_EQ(f()->TrackBar1->value(), 0);
  EXPECT_EQ(selected(), std::vector<int>{1});
  EXPECT_EQ(opened().last(), path(1));
  EXPECT_TRUE(bed.dialogs.allShown());
}

// Refilling the list leaves CurrentIndex at 6 although only entries 0 to 3 remain. With nothing
// selected, play falls back to that index and reports it; the open count stays at 1, from the
// first start.
TEST_F(PlaybackTest, IndexOutsideThePlaylistIsReportedAndNothingPlays) {
  playEntry(6);
  fill(4);  // the list was shortened: CurrentIndex lies beyond it
  select({}, 0);
  bed.dialogs.expectError(QStringLiteral("List index out of bounds (6)"));
  QTest::mouseClick(f()->SpeedButton8, Qt::LeftButton);
  EXPECT_TRUE(bed.dialogs.allShown());
  EXPECT_EQ(opened().size(), 1);

  // Next from beyond the last entry does nothing.
  QTest::mouseClick(f()->SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(opened().size(), 1);

  fill(0);
  // An empty list has no current item, so the handler works with index -1, and the message carries
  // that number.
  bed.dialogs.expectError(QStringLiteral("List index out of bounds (-1)"));
  run([this] { bed.form2()->ListBox1DblClick(); });  // a double click in an empty list
  EXPECT_TRUE(bed.dialogs.allShown());
}

}  // namespace
