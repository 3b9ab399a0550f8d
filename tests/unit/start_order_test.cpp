// SPDX-License-Identifier: GPL-3.0-or-later
// The start as the program runs it: the main window shows first; the start
// playlist is read and a media argument opened only once it is on the screen,
// and the playlist window then appears with its list in it. The media
// libraries are asked for only when playing becomes likely.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "app/start_mode.h"
#include "platform/instance/instance_channel.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/settings_record.h"
#include "support/media_fixtures.h"
#include "support/test_bed.h"

namespace {

// What the playlist window holds at the moment it is first shown.
class ShownWith : public QObject {
 public:
  explicit ShownWith(TForm2* form) : form_(form) { form->installEventFilter(this); }
  int entries = -1;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && entries < 0) entries = form_->entryCount();
    return false;
  }

 private:
  TForm2* form_;
};

TEST(StartOrder, TheStartListIsReadAfterTheFirstShowAndIsThereWhenItsWindowAppears) {
  for (bool fromSettings : {false, true}) {
    SCOPED_TRACE(fromSettings ? "last playlist" : "list argument");
    TestBed bed;
    const QString list = bed.writeFile(QStringLiteral("start.qrl"), "/m/a.mp3//A\r\n/m/b.mp3//B\r\n");
    bed.files.present.insert(list);
    QStringList arguments;
    if (fromSettings) {
      SettingsRecord record;
      record.setLastPlaylist(list);
      bed.writeFile(QStringLiteral("config/Mirtel Quorin.ini"), record.bytes());
    } else {
      arguments << list;
    }
    ASSERT_TRUE(bed.start(arguments));
    ShownWith shown(bed.form2());
    // The main window is up; nothing of the list yet.
    EXPECT_TRUE(bed.form1()->isVisible());
    EXPECT_FALSE(bed.form2()->isVisible());
    EXPECT_EQ(bed.form2()->entryCount(), 0);

    ASSERT_TRUE(waitUntil([&] { return bed.form2()->isVisible(); }, 10000));
    EXPECT_EQ(shown.entries, 2);
    EXPECT_EQ(bed.form2()->windowTitle(), QStringLiteral("Quorin - PlayList - start.qrl"));
    EXPECT_EQ(bed.form2()->ListBox1->selectedRows(), std::vector<int>{0});
    EXPECT_EQ(bed.form1()->StartMode, StartMode::Normal);
  }
}

TEST(StartOrder, AMediaArgumentPlaysOnceTheMainWindowIsUp) {
  TestBed bed;
  const QString song = QStringLiteral("/music/song.mp3");
  bed.media.lengths[song] = 185000;
  int prepared = 0;
  QString preparedFor;
  bool shownWhenAsked = true;
  bed.services->prepareMedia = [&](const QString& file) {
    ++prepared;
    preparedFor = file;
    shownWhenAsked = bed.form1()->isVisible();
  };
  ASSERT_TRUE(bed.start({song}));
  // The device was asked for while the windows were made, before the main window went up.
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(preparedFor, song);
  EXPECT_FALSE(shownWhenAsked);
  EXPECT_TRUE(bed.form1()->isVisible());
  EXPECT_EQ(bed.form1()->Label1->text(), song);
  EXPECT_TRUE(bed.media.calls.empty());

  ASSERT_TRUE(waitUntil([&] { return bed.media.mode == FakeMediaDevice::Mode::Playing; }, 10000));
  EXPECT_EQ(bed.media.calls, (std::vector<QString>{QStringLiteral("open ") + song, QStringLiteral("play")}));
  EXPECT_EQ(bed.form1()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(bed.form1()->TrackBar1->maximum(), 185000);
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(bed.form1()->PlaylistShown, 0);
}

// A file the device opens at once (a sound file on the sound device) plays
// in the creation step itself, before any window is shown, as the start's
// order has it; what plays is the same.
TEST(StartOrder, AMediaArgumentTheDeviceOpensAtOncePlaysWhileTheWindowsAreMade) {
  TestBed bed;
  const QString song = QStringLiteral("/music/song.mp3");
  bed.media.lengths[song] = 185000;
  bed.media.opensAtOnce = true;
  bool shownAtTheOpen = true;
  bed.media.whileOpening = [&] { shownAtTheOpen = bed.form1() && bed.form1()->isVisible(); };
  ASSERT_TRUE(bed.start({song}));
  EXPECT_FALSE(shownAtTheOpen);
  EXPECT_EQ(bed.media.calls, (std::vector<QString>{QStringLiteral("open ") + song, QStringLiteral("play")}));
  EXPECT_EQ(bed.media.mode, FakeMediaDevice::Mode::Playing);
  EXPECT_EQ(bed.form1()->Playback.PlayState(), PlayState::EntryTakenUp);
  EXPECT_EQ(bed.form1()->TrackBar1->maximum(), 185000);
  EXPECT_TRUE(bed.form1()->Playback.Timer1()->isActive());

  // Once the window is up: shown as ever, and the file is not opened again.
  ASSERT_TRUE(waitUntil([&] { return !bed.app->startPending(); }, 10000));
  EXPECT_EQ(bed.form1()->Label1->text(), song);
  EXPECT_FALSE(bed.form2()->isVisible());
  EXPECT_EQ(bed.media.calls.size(), 2u);

  // A file it cannot open at once waits for the window, as before.
  TestBed later;
  later.media.opensAtOnce = true;
  later.media.failing.insert(song);
  ASSERT_TRUE(later.start({song}));
  EXPECT_EQ(later.media.calls, std::vector<QString>{QStringLiteral("open ") + song});
  ASSERT_TRUE(waitUntil([&] { return !later.app->startPending(); }, 10000));
  EXPECT_EQ(later.media.calls, (std::vector<QString>{QStringLiteral("open ") + song, QStringLiteral("open ") + song}));
  EXPECT_EQ(later.form1()->Playback.PlayState(), PlayState::Idle);
}

// A second instance that hands its file over to the running one.
class RunningElsewhere : public InstanceChannel {
 public:
  bool claimFirstInstance() override { return false; }
  void serve(HandOverHandlers) override {}
  bool handOver(const QStringList& arguments) override {
    handedOver = arguments;
    return true;
  }
  QStringList handedOver;
};

TEST(StartOrder, AMediaArgumentHandedOverToTheRunningInstanceLoadsNothing) {
  TestBed bed;
  RunningElsewhere running;
  bed.services->instance = &running;
  int prepared = 0;
  bed.services->prepareMedia = [&](const QString&) { ++prepared; };
  EXPECT_FALSE(bed.start({QStringLiteral("/music/song.mp3")}));
  EXPECT_EQ(running.handedOver, QStringList{QStringLiteral("/music/song.mp3")});
  EXPECT_EQ(prepared, 0);
}

// Sends the pointer onto a control, as the window system does.
void pointerOnto(QWidget* control) {
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(control, &enter);
}

TEST(StartOrder, TheMediaLibrariesAreAskedForOnlyWhenPlayingBecomesLikely) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  int prepared = 0;
  QString preparedFor;
  bed.services->prepareMedia = [&](const QString& file) {
    ++prepared;
    preparedFor = file;
  };
  ASSERT_TRUE(bed.start());
  ASSERT_TRUE(waitUntil([&] { return bed.form2()->isVisible() && !bed.app->startPending(); }, 10000));
  // An empty list on the screen, the pointer over play and the list: nothing can play.
  pointerOnto(bed.form1()->SpeedButton8);
  pointerOnto(bed.form2()->ListBox1->viewport());
  QCoreApplication::processEvents();
  EXPECT_EQ(prepared, 0);

  // Entries on the screen alone are no reason yet.
  fillPlaylist(bed.form2(), {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")},
                             {QStringLiteral("/m/b.avi"), QStringLiteral("B")}});
  bed.form2()->ListBox1->selectRows({1});
  bed.form2()->ListBox1->viewport()->repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(prepared, 0);
  // The pointer over the list with entries is: a double click plays. The
  // device is readied for the entry play would take up, the selected one.
  pointerOnto(bed.form2()->ListBox2->viewport());
  EXPECT_TRUE(waitUntil([&] { return prepared == 1; }, 10000));
  EXPECT_EQ(preparedFor, QStringLiteral("/m/b.avi"));
  pointerOnto(bed.form1()->SpeedButton8);
  QCoreApplication::processEvents();
  EXPECT_EQ(prepared, 1);  // once is enough
}

TEST(StartOrder, ThePointerOnTheTransportControlsWithAHiddenListAsksForThem) {
  for (bool key : {false, true}) {
    TestBed bed;
    bed.writeZeroSettingsFile();
    int prepared = 0;
    bed.services->prepareMedia = [&](const QString&) { ++prepared; };
    ASSERT_TRUE(bed.start());
    ASSERT_TRUE(waitUntil([&] { return !bed.app->startPending(); }, 10000));
    bed.form1()->SpeedButton2Click();  // the playlist window hidden
    fillPlaylist(bed.form2(), {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")}});
    QCoreApplication::processEvents();
    ASSERT_EQ(prepared, 0);
    if (key) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
      QCoreApplication::sendEvent(bed.form1()->TrackBar2, &press);
    } else {
      pointerOnto(bed.form1()->SpeedButton5);
    }
    EXPECT_TRUE(waitUntil([&] { return prepared == 1; }, 10000)) << key;
  }
}

}  // namespace
