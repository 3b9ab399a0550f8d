#include "playlist/playing_mark.h"

#include "app/main_window.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"

const QString PlayingMarkDelegate::kGlyph = QStringLiteral("\u25B6 ");

void PlayingMarkDelegate::setRow(int row) { row_ = row; }

void PlayingMarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.row() != row_) return;
  option->font.setBold(true);
  option->text = kGlyph + option->text;
}

void markEntryInPlay(TForm2& playlist, TForm1& main) {
  auto* paths = new PlayingMarkDelegate(playlist.ListBox1);
  auto* descriptions = new PlayingMarkDelegate(playlist.ListBox2);
  playlist.ListBox1->setItemDelegate(paths);
  playlist.ListBox2->setItemDelegate(descriptions);
  auto follow = [&playlist, &main, paths, descriptions] {
    const bool entryInPlay = main.PlayState == PlayState::EntryTakenUp && main.inPlay() == TForm1::InPlay::Entry;
    const int row = entryInPlay ? main.CurrentIndex : -1;
    if (row == paths->row()) return;
    paths->setRow(row);
    descriptions->setRow(row);
    playlist.ListBox1->viewport()->update();
    playlist.ListBox2->viewport()->update();
  };
  QObject::connect(&main, &TForm1::playStateChanged, paths, follow);
  QObject::connect(&main, &TForm1::currentIndexChanged, paths, follow);
  QObject::connect(&main, &TForm1::entryInPlayChanged, paths, follow);
}
