// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard map: keys on the focused volume bar and on either focused
// playlist list, with and without Shift, Ctrl and Alt.

#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

namespace {

using Mode = FakeMediaDevice::Mode;

QString path(int i) { return QStringLiteral("/music/%1.mp3").arg(QChar(u'a' + i)); }

const Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                            Qt::AltModifier};

std::string describe(Qt::KeyboardModifiers m) {
  if (m & Qt::ShiftModifier) return "Shift";
  if (m & Qt::ControlModifier) return "Ctrl";
  if (m & Qt::AltModifier) return "Alt";
  return "no modifier";
}

// Three entries a, b, c of 10 s, every file present; the mixer's destination
// at a level that puts the volume bar at `barPosition`.
struct Player {
  explicit Player(int barPosition = 30000) {
    bed.mixer.lines = {{QStringLiteral("Master"), 65535 - barPosition, 65535 - barPosition, false, true}};
    bed.writeZeroSettingsFile();
    EXPECT_TRUE(bed.create());
    bed.files.allPresent = true;
    bed.media.defaultLength = 10000;
    fillPlaylist(bed.form2(), {{path(0), QStringLiteral("A")}, {path(1), QStringLiteral("B")},
                               {path(2), QStringLiteral("C")}});
  }

  // Entry b playing, half way through.
  void playB() {
    select({1}, 1);
    bed.errors.run([this] { bed.form1()->SpeedButton8Click(); });
    bed.media.currentPosition = 5000;
    bed.media.calls.clear();
    bed.mixer.writes.clear();
  }

  void select(const std::vector<int>& rows, int caret) {
    for (ListBox* list : {bed.form2()->ListBox1, bed.form2()->ListBox2}) {
      list->selectRows(rows);
      list->setItemIndex(caret);
    }
  }

  // The key goes to whatever has the focus in the control's window.
  void press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    control->setFocus();
    QWidget* focused = control->window()->focusWidget();
    ASSERT_EQ(focused, control);
    QTest::keyClick(focused, key, modifiers);
  }

  QSlider* bar() const { return bed.form1()->TrackBar2; }

  TestBed bed;
};

// What playback looks like after a key: the state, the entry in play and
// where the open medium stands.
struct Playback {
  int playState;
  int currentIndex;
  int entry;  // the open file's entry, -1: none open
  Mode mode;
  int64_t position;
};

void expectPlayback(const Player& p, const Playback& want) {
  EXPECT_EQ(int(p.bed.form1()->Playback.PlayState()), want.playState);
  EXPECT_EQ(p.bed.form1()->Playback.CurrentIndex(), want.currentIndex);
  EXPECT_EQ(p.bed.media.mode, want.mode);
  if (want.entry >= 0) {
    EXPECT_EQ(p.bed.media.openFile, path(want.entry));
    EXPECT_EQ(p.bed.media.currentPosition, want.position);
  }
}

const Playback kUntouched{2, 1, 1, Mode::Playing, 5000};

TEST(KeyboardControl, VolumeBarKeysRunTheirCommandsAndStepTheBar) {
  struct Row {
    const char* name;
    Qt::Key key;
    Playback playback;
    int barAfter;  // from 30000: the handler's move, then the bar's own step
  } rows[] = {
      {"Enter plays the first selected entry anew", Qt::Key_Return, {2, 1, 1, Mode::Playing, 0}, 30000},
      {"keypad Enter", Qt::Key_Enter, {2, 1, 1, Mode::Playing, 0}, 30000},
      {"Esc stops", Qt::Key_Escape, {0, 1, -1, Mode::Closed, 0}, 30000},
      {"Space pauses", Qt::Key_Space, {2, 1, 1, Mode::Paused, 5000}, 30000},
      {"Page Up plays the previous entry", Qt::Key_PageUp, {2, 0, 0, Mode::Playing, 0}, 29998},
      {"Page Down plays the next entry", Qt::Key_PageDown, {2, 2, 2, Mode::Playing, 0}, 30002},
      {"Left steps back", Qt::Key_Left, {2, 1, 1, Mode::Playing, 4000}, 29999},
      {"Right steps forward", Qt::Key_Right, {2, 1, 1, Mode::Playing, 6000}, 30001},
      {"Up is louder", Qt::Key_Up, kUntouched, 24999},
      {"Down is quieter", Qt::Key_Down, kUntouched, 35001},
      {"Home is the bar's own", Qt::Key_Home, kUntouched, 0},
      {"End is the bar's own", Qt::Key_End, kUntouched, 65535},
      {"another key does nothing", Qt::Key_A, kUntouched, 30000},
  };
  for (const Row& row : rows) {
    for (Qt::KeyboardModifiers modifiers : kModifiers) {
      SCOPED_TRACE(std::string(row.name) + ", " + describe(modifiers));
      Player p;
      p.playB();
      p.press(p.bar(), row.key, modifiers);
      expectPlayback(p, row.playback);
      EXPECT_EQ(p.bar()->value(), row.barAfter);
      // The bar's level reaches the mixer.
      EXPECT_EQ(p.bed.mixer.lines[0].left, 65535 - row.barAfter);
      EXPECT_TRUE(p.bed.dialogs.allShown());
    }
  }
}

TEST(KeyboardControl, VolumeKeysStayWithinTheBarAndNeedNoPlayback) {
  struct Row {
    const char* name;
    int barBefore;
    Qt::Key key;
    int barAfter;
  } rows[] = {
      {"Up near the top ends at the top", 3000, Qt::Key_Up, 0},
      {"Down near the bottom ends at the bottom", 62000, Qt::Key_Down, 65535},
      {"Right while idle only steps the bar", 30000, Qt::Key_Right, 30001},
      {"Left while idle only steps the bar", 30000, Qt::Key_Left, 29999},
      {"Space while idle only", 30000, Qt::Key_Space, 30000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Player p(row.barBefore);
    ASSERT_EQ(p.bar()->value(), row.barBefore);
    p.press(p.bar(), row.key, Qt::NoModifier);
    EXPECT_EQ(p.bar()->value(), row.barAfter);
    EXPECT_EQ(p.bed.mixer.lines[0].left, 65535 - row.barAfter);
    EXPECT_EQ(p.bed.form1()->Playback.PlayState(), PlayState::Idle);
    EXPECT_TRUE(p.bed.media.calls.empty());
  }
}

TEST(KeyboardControl, ListKeysRunTheTransportOnly) {
  // Entry b plays; then a and c are selected with the caret on c, so Enter
  // must play the first selected entry, a.
  struct Row {
    const char* name;
    Qt::Key key;
    Playback playback;
  } rows[] = {
      {"Enter plays the first selected entry", Qt::Key_Return, {2, 0, 0, Mode::Playing, 0}},
      {"keypad Enter", Qt::Key_Enter, {2, 0, 0, Mode::Playing, 0}},
      {"Esc stops", Qt::Key_Escape, {0, 1, -1, Mode::Closed, 0}},
      {"Space pauses", Qt::Key_Space, {2, 1, 1, Mode::Paused, 5000}},
      {"Page Up", Qt::Key_PageUp, kUntouched},
      {"Page Down", Qt::Key_PageDown, kUntouched},
      {"Left", Qt::Key_Left, kUntouched},
      {"Up", Qt::Key_Up, kUntouched},
      {"Right", Qt::Key_Right, kUntouched},
      {"Down", Qt::Key_Down, kUntouched},
      {"another key", Qt::Key_A, kUntouched},
  };
  for (int list = 1; list <= 2; ++list) {
    for (const Row& row : rows) {
      for (Qt::KeyboardModifiers modifiers : kModifiers) {
        SCOPED_TRACE(std::string(row.name) + " in ListBox" + std::to_string(list) + ", " + describe(modifiers));
        Player p;
        p.playB();
        p.select({0, 2}, 2);
        TForm2* form = p.bed.form2();
        p.press(list == 1 ? form->ListBox1 : form->ListBox2, row.key, modifiers);
        expectPlayback(p, row.playback);
        EXPECT_EQ(p.bar()->value(), 30000);
        EXPECT_TRUE(p.bed.mixer.writes.empty());
        EXPECT_TRUE(p.bed.dialogs.allShown());
      }
    }
  }
}

}  // namespace
