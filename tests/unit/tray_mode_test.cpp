// SPDX-License-Identifier: GPL-3.0-or-later
// Tray mode: minimising with the option on hides the player behind four icons.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>

#include "playback_fixture.h"
#include "settings/options_dialog.h"

namespace {

class TrayModeTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    bed.app->showMainWindow();
    ASSERT_TRUE(f()->isVisible());
    ASSERT_TRUE(bed.form2()->isVisible());
  }
  void setOption(bool on) { bed.form5()->CheckBox1->setChecked(on); }
  // What the title bar's minimise box does.
  void minimise() { f()->setWindowState(f()->windowState() | Qt::WindowMinimized); }
  std::vector<bool> iconsActive() const {
    std::vector<bool> active;
    for (int n = 1; n <= 4; ++n) active.push_back(tray(n)->isActive());
    return active;
  }
  void expectTrayMode() {
    EXPECT_EQ(iconsActive(), std::vector<bool>(4, true));
    EXPECT_FALSE(f()->isVisible());
    EXPECT_FALSE(bed.form2()->isVisible());
  }
  void expectBack(bool playlistVisible) {
    EXPECT_EQ(iconsActive(), std::vector<bool>(4, false));
    EXPECT_TRUE(f()->isVisible());
    EXPECT_FALSE(f()->windowState() & Qt::WindowMinimized) << "came back as an icon";
    EXPECT_EQ(bed.form2()->isVisible(), playlistVisible);
  }
};

TEST_F(TrayModeTest, IconsHintsAndMenuAtStart) {
  EXPECT_EQ(iconsActive(), std::vector<bool>(4, false));
  EXPECT_EQ(tray(1)->hint(), QString());
  EXPECT_EQ(tray(2)->hint(), QString());
  EXPECT_EQ(tray(3)->hint(), QStringLiteral("Стоп"));
  EXPECT_EQ(tray(4)->hint(), QStringLiteral("Следующее"));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(tray(n)->menu, f()->PopupMenu1) << n;
  const QList<QAction*> items = f()->PopupMenu1->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Восстановить"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("Закрыть"));
}

TEST_F(TrayModeTest, MinimiseWithoutTheOptionOrWithoutATrayMinimisesBothWindowsTogether) {
  for (bool trayAvailable : {true, false}) {
    SCOPED_TRACE(trayAvailable);
    setOption(!trayAvailable);  // off with a tray; on without one
    bed.trayIcons.available = trayAvailable;
    minimise();
    EXPECT_EQ(iconsActive(), std::vector<bool>(4, false));
    EXPECT_TRUE(f()->isVisible());
    EXPECT_TRUE(f()->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(bed.form2()->windowState() & Qt::WindowMinimized) << "the playlist window stayed on screen";
    // The window manager restores the main window: the playlist window comes along.
    f()->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(bed.form2()->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(bed.form2()->isVisible());
  }
}

TEST_F(TrayModeTest, AnOrdinaryMinimiseLeavesAHiddenPlaylistWindowHidden) {
  f()->SpeedButton2->click();  // hides the playlist window
  minimise();
  f()->setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(bed.form2()->isVisible());

  // Hidden while both were minimised: it stays hidden after the restore.
  f()->SpeedButton2->click();
  ASSERT_TRUE(bed.form2()->isVisible());
  minimise();
  f()->SpeedButton2->click();
  f()->setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(f()->PlaylistShown, 0);
}

// Another start of the program (and MPRIS Raise, which does the same) and
// the end of the panel bring the player back from the tray.
TEST_F(TrayModeTest, AnotherStartAndTheEndOfThePanelLeaveTrayMode) {
  setOption(true);
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"another start", [this] { f()->BringForward(); }},
      {"the panel ends", [this] { bed.trayIcons.changeAvailability(false); }},
  };
  for (const auto& [what, leave] : ways) {
    SCOPED_TRACE(what);
    bed.trayIcons.available = true;
    minimise();
    expectTrayMode();
    // A panel that restarts or a tray that is still there changes nothing.
    bed.trayIcons.changeAvailability(true);
    expectTrayMode();
    leave();
    expectBack(true);
  }
  // Outside tray mode the panel's end changes nothing.
  bed.trayIcons.changeAvailability(false);
  EXPECT_TRUE(f()->isVisible());
  EXPECT_EQ(iconsActive(), std::vector<bool>(4, false));
}

TEST_F(TrayModeTest, TheUnsavedOptionTakesEffectAtOnceAndEveryWayBackRestores) {
  // N1 and the double click of each of the four icons.
  const std::vector<std::function<void()>> waysBack = {
      [this] { f()->N1->trigger(); },
      [this] { tray(1)->doubleClick(); },
      [this] { tray(2)->doubleClick(); },
      [this] { tray(3)->doubleClick(); },
      [this] { tray(4)->doubleClick(); },
  };
  setOption(true);  // ticked, never saved
  for (size_t i = 0; i < waysBack.size(); ++i) {
    minimise();
    expectTrayMode();
    waysBack[i]();
    expectBack(true);
  }
}

TEST_F(TrayModeTest, OnlyTheMainWindowComesBackWhenThePlaylistWasHidden) {
  setOption(true);
  f()->SpeedButton2->click();  // hides the playlist window
  ASSERT_EQ(f()->PlaylistShown, 0);
  minimise();
  expectTrayMode();
  f()->N1->trigger();
  expectBack(false);
  EXPECT_EQ(f()->PlaylistShown, 0);
}

TEST_F(TrayModeTest, PlaybackGoesOnAndSingleClicksComeBeforeTheRestore) {
  setOption(true);
  playEntry(2);
  ASSERT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp);
  minimise();
  expectTrayMode();
  EXPECT_EQ(bed.media.mode, FakeMediaDevice::Mode::Playing);
  EXPECT_TRUE(f()->Playback.Timer1()->isActive());

  // The next icon's double click first moves on to the next entry.
  tray(4)->doubleClick();
  expectBack(true);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 3);
  EXPECT_EQ(opened().last(), path(3));

  // The stop icon's double click first stops.
  minimise();
  tray(3)->doubleClick();
  expectBack(true);
  EXPECT_NE(bed.media.mode, FakeMediaDevice::Mode::Playing);
}

TEST_F(TrayModeTest, ARefusedCloseFromTheMenuStaysInTrayMode) {
  setOption(true);
  bed.form2()->PlaylistChanged = PlaylistChanged::Yes;
  minimise();
  bed.dialogs.expectMessage(QStringLiteral("Cохранить измененный PLAYLIST?"), MessageAnswer::Cancel);
  f()->N2->trigger();
  EXPECT_TRUE(bed.dialogs.allShown());
  expectTrayMode();
}

TEST(TrayMode, AMediaRunKeepsThePlaylistHiddenAfterTheRestore) {
  TestBed bed;
  bed.files.allPresent = true;
  bed.media.defaultLength = 10000;
  ASSERT_TRUE(bed.create({QStringLiteral("song.mp3")}));
  bed.app->showMainWindow();
  TForm1* f = bed.form1();
  ASSERT_EQ(f->StartMode, StartMode::Media);
  f->SpeedButton2->click();  // the user shows the playlist window
  ASSERT_TRUE(bed.form2()->isVisible());
  f->Label1->setText(QStringLiteral("Track"));
  bed.form5()->CheckBox1->setChecked(true);
  f->setWindowState(Qt::WindowMinimized);
  ASSERT_FALSE(f->isVisible());
  f->N1->trigger();
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(f->PlaylistShown, 0);
  EXPECT_EQ(f->Label1->text(), QStringLiteral("song.mp3"));
}

}  // namespace
