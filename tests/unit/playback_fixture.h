// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows on fakes with a playlist of seven entries "/music/track<i>.mp3" /
// "Track <i>", every file present and 10 s long.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/test_bed.h"

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    bed.files.allPresent = true;
    bed.media.defaultLength = 10000;
    fill(7);
  }

  static QString path(int i) { return QStringLiteral("/music/track%1.mp3").arg(i); }
  static QString description(int i) { return QStringLiteral("Track %1").arg(i); }

  void fill(int count) {
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < count; ++i) entries.emplace_back(path(i), description(i));
    fillPlaylist(bed.form2(), entries);
  }

  TForm1* f() const { return bed.form1(); }
  ListBox* paths() const { return bed.form2()->ListBox1; }
  ListBox* descriptions() const { return bed.form2()->ListBox2; }

  // The selection as the user leaves it: both lists alike, the caret on `caret`.
  void select(const std::vector<int>& rows, int caret) {
    for (ListBox* list : {paths(), descriptions()}) {
      list->selectRows(rows);
      list->setItemIndex(caret);
    }
  }
  std::vector<int> selected() const {
    EXPECT_EQ(paths()->selectedRows(), descriptions()->selectedRows()) << "the lists disagree";
    return paths()->selectedRows();
  }

  // Runs a handler as the program does: what escapes goes to the error box,
  // which fails the test unless expected.
  template <class F>
  void run(F&& fn) {
    bed.errors.run(std::forward<F>(fn));
  }
  void tick() { run([this] { f()->Timer1Timer(); }); }

  // Double click in the path list on entry i, with the selection left as it is.
  void doubleClick(int i) {
    paths()->setItemIndex(i);
    run([this] { bed.form2()->ListBox1DblClick(); });
  }

  // Plays entry i from a double click.
  void playEntry(int i) {
    select({i}, i);
    doubleClick(i);
  }

  FakeTrayIcon* tray(int n) const { return bed.trayIcons.icons.at(size_t(n - 1)); }
  QString counter() const { return bed.form2()->Label1->text(); }
  QStringList opened() const {
    QStringList files;
    for (const QString& call : bed.media.calls)
      if (call.startsWith(QStringLiteral("open "))) files << call.mid(5);
    return files;
  }

  TestBed bed;
};
