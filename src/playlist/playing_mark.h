// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entry in play, marked in both lists by their views (bold, with a play
// glyph before its text); the entries themselves hold no mark.

#include <QStyledItemDelegate>

class PlaybackController;
class TForm2;

class PlayingMarkDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void setRow(int row);  // -1: nothing marked
  int row() const { return row_; }

  static const QString kGlyph;  // what stands before the marked entry's text

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  int row_ = -1;
};

// Gives both lists of the playlist window the mark and keeps it on the entry
// the controller plays, following its signals.
void markEntryInPlay(TForm2& playlist, PlaybackController& playback);
