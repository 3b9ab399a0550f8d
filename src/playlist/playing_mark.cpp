// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playing_mark.h"

#include "playback/playback_controller.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"

// Two delegates, one for each list, draw a single row in bold with a glyph before its text. One
// lambda works that row out from the playback controller, hands it to both delegates and repaints
// both lists, so their rows stay equal.
const QString PlayingMarkDelegate::kGlyph = QStringLiteral("\u25B6 ");

void PlayingMarkDelegate::setRow(int row) { row_ = row; }

void PlayingMarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.row() != row_) return;
  option->font.setBold(true);
  option->text = kGlyph + option->text;
}

void markEntryInPlay(TForm2& playlist, PlaybackController& playback) {
  auto* paths = new PlayingMarkDelegate(playlist.ListBox1);
  auto* descriptions = new PlayingMarkDelegate(playlist.ListBox2);
  playlist.ListBox1->setItemDelegate(paths);
  playlist.ListBox2->setItemDelegate(descriptions);
  auto follow = [&playlist, &playback, paths, descriptions] {
    const bool entryInPlay = playback.PlayState() == PlayState::EntryTakenUp &&
                             playback.inPlay() == PlaybackController::InPlay::Entry;
    const int row = entryInPlay ? playback.CurrentIndex() : -1;
    // Both delegates are given the same row, so testing one is enough, and signals that change
    // nothing cause no repaint.
    if (row == paths->row()) return;
    paths->setRow(row);
    descriptions->setRow(row);
    playlist.ListBox1->viewport()->update();
    playlist.ListBox2->viewport()->update();
  };
  // With paths as the context object, the connections end when that delegate is destroyed.
  QObject::connect(&playback, &PlaybackController::playStateChanged, paths, follow);
  QObject::connect(&playback, &PlaybackController::currentIndexChanged, paths, follow);
  QObject::connect(&playback, &PlaybackController::entryInPlayChanged, paths, follow);
}
