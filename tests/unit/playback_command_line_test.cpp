// SPDX-License-Identifier: GPL-3.0-or-later
// A media file named on the command line is opened and played while the main
// window is created.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTimer>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "app/start_mode.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

namespace {

// The tests here start the program on a fresh TestBed with one argument, then read what creation
// left behind: the fake device's call log, the playback state and the tray hint.
TEST(PlaybackCommandLine, MediaFileIsOpenedAndPlayedDuringCreation) {
  TestBed bed;
  // Relative, with a space and capitals: used exactly as given.
  const QString argument = QStringLiteral("My Music/Song.MP3");
  bed.media.lengths[argument] = 185000;
  ASSERT_TRUE(bed.create({argument}));
  TForm1* f = bed.form1();

  EXPECT_EQ(f->StartMode, StartMode::Media);
  // The whole log is compared, so an altered path, a second open or a stray seek fails too.
  EXPECT_EQ(bed.media.calls, (std::vector<QString>{QStringLiteral("open ") + argument, QStringLiteral("play")}));
  EXPECT_FALSE(bed.media.autoRewind);
  EXPECT_EQ(f->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(f->TrackBar1->maximum(), 185000);
  EXPECT_EQ(f->TrackBar1->value(), 0);
  EXPECT_TRUE(f->Playback.Timer1()->isActive());
  EXPECT_EQ(f->Playback.StartTicks(), 0);
  // An .mp3 entry of the playlist gets a margin of 40; with 0 the end rule does not fire for this
  // medium, even at position 185000.
  EXPECT_EQ(f->Playback.EndMargin(), 0);
  EXPECT_EQ(bed.trayIcons.icons.at(0)->hint(), argument);
  EXPECT_TRUE(bed.form2()->ListBox1->items().isEmpty());  // no playlist is read

  bed.app->showMainWindow();
  EXPECT_EQ(f->Label1->text(), argument);
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(f->PlaylistShown, 0);
}

TEST(PlaybackCommandLine, FileThatCannotBeOpenedGivesNoMessageAndPlaysNothing) {
  for (const char* argument : {"/nowhere/missing.mp3", "/tmp/broken.avi"}) {
    TestBed bed;
    // Set before create, because the open happens inside it.
    bed.media.failing.insert(QString::fromUtf8(argument));
    ASSERT_TRUE(bed.create({QString::fromUtf8(argument)}));
    TForm1* f = bed.form1();
    EXPECT_EQ(f->StartMode, StartMode::Media);
    // Unlike a playlist entry whose open fails, which stays EntryTakenUp, a failed argument leaves
    // the state Idle.
    EXPECT_EQ(f->Playback.PlayState(), PlayState::Idle);
    EXPECT_FALSE(f->Playback.Timer1()->isActive());
    EXPECT_EQ(bed.trayIcons.icons.at(0)->hint(), QString());
    bed.app->showMainWindow();
    EXPECT_EQ(f->Label1->text(), QString::fromUtf8(argument));
    EXPECT_TRUE(bed.dialogs.messages.empty());
  }
}

TEST(PlaybackCommandLine, OtherArgumentsOpenNothing) {
  for (bool playlist : {false, true}) {
    TestBed bed;
    bed.writeZeroSettingsFile();
    // The first round passes "a.mp", one letter short of mp3; the second an existing .qrl list
    // with no entries, so neither gives the device anything to open.
    const QString argument =
        playlist ? bed.writeFile(QStringLiteral("list.qrl"), QByteArray()) : QStringLiteral("a.mp");
    ASSERT_TRUE(bed.create({argument}));
    EXPECT_TRUE(bed.media.calls.empty()) << argument.toStdString();
    EXPECT_EQ(bed.form1()->Playback.PlayState(), PlayState::Idle);
  }
}

}  // namespace
