// SPDX-License-Identifier: GPL-3.0-or-later
// What the two lists give playback: a double click plays the line under the
// pointer; Enter, Esc and Space are the transport keys, as on the volume bar.
// The key handlers never consume the key: the list handles it afterwards.
#include <QLabel>

#include "playback/playback_controller.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"

// The caret is on the line under the pointer; the selection is left alone.
void TForm2::ListBox1DblClick() { context.playback.playEntry(ListBox1->itemIndex()); }
void TForm2::ListBox2DblClick() { context.playback.playEntry(ListBox2->itemIndex()); }

void TForm2::ListBox1KeyDown(int key, Qt::KeyboardModifiers) { context.playback.runTransportKey(key); }
void TForm2::ListBox2KeyDown(int key, Qt::KeyboardModifiers) { context.playback.runTransportKey(key); }

// --- the playlist as playback reads it ---

QString TForm2::entryPath(int i) const { return Playlist->path(i); }
QString TForm2::entryDescription(int i) const { return Playlist->description(i); }
std::vector<int> TForm2::selectedEntries() const { return ListBox1->selectedRows(); }

// Selecting a line puts the caret on it too, as a list box's own selection
// does. The lists share the selection; each has its own caret.
void TForm2::selectOnlyEntry(int i) {
  ListBox1->selectRows({i});
  for (ListBox* box : {ListBox1, ListBox2}) box->setItemIndex(i);
}

void TForm2::moveSelectedStep(int from, int to) {
  ListBox1->setSelected(to, true);
  for (ListBox* box : {ListBox1, ListBox2}) box->setItemIndex(to);
  ListBox1->setSelected(from, false);
}

QString TForm2::counterFromCaret() {
  SetCounterFromCaret(ListBox1);
  return Label1->text();
}
