// SPDX-License-Identifier: GPL-3.0-or-later
// Delete, move up and down, sort, find and font.
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "app/outside_commands.h"
#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"
#include "platform/sleeper.h"
#include "playlist/find_dialog.h"
#include "playlist/list_box.h"
#include "playlist/parallel_slices.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"
#include "playlist/sort_order.h"

namespace {
const QString kMessageTitle = QStringLiteral("Mirtel Quorin");

void inform(TForm2& form, const QString& text) {
  form.context.dialogs.message(&form, kMessageTitle, text, MessageButtons::Ok, MessageIcon::Information);
}

// The lists share one selection.
void selectOnly(TForm2& form, int row) { form.ListBox1->selectRows({row}); }

// Whole lines the paths list shows: its height over its line height, halves
// rounded to the even number.
int visibleRows(const ListBox& list) {
  // The default rounding mode rounds halves to the even neighbour.
  return int(std::nearbyint(double(list.height()) / double(std::max(1, list.lineHeight()))));
}

// Keeps row r in view the way the move commands do: scrolls both lists when r
// is above the top line or more than a page below it.
void keepInView(TForm2& form, int r) {
  const int top = form.ListBox1->topIndex();
  if (top > r || top + form.VisibleRows < r) {
    form.ListBox1->setTopIndex(r);
    form.ListBox2->setTopIndex(r);
  }
}

// Both lists draw once, when this ends (also by an error).
class UpdatesHeld {
 public:
  explicit UpdatesHeld(TForm2& form) : form_(form) {
    form_.ListBox1->setUpdatesEnabled(false);
    form_.ListBox2->setUpdatesEnabled(false);
  }
  ~UpdatesHeld() {
    form_.ListBox1->setUpdatesEnabled(true);
    form_.ListBox2->setUpdatesEnabled(true);
  }
  UpdatesHeld(const UpdatesHeld&) = delete;
  UpdatesHeld& operator=(const UpdatesHeld&) = delete;

 private:
  TForm2& form_;
};

// One step of a held move, taken between updates of both lists. False when
// nothing could move.
bool moveStep(TForm2& form, bool up) {
  const std::vector<int> rows = form.ListBox1->selectedRows();
  const int count = form.entryCount();
  if (rows.empty()) return false;
  const int selected = int(rows.size());
  int from, to, counter, reference;
  if (up) {
    const int first = rows.front();
    if (first == 0) return false;
    from = first - 1;
    to = first + selected - 1;
    counter = first;
    reference = first - 1;
  } else {
    const int last = rows.back();
    if (last == count - 1) return false;
    from = last + 1;
    to = last - selected + 1;
    counter = last + 2;
    reference = last - 1;
  }
  const UpdatesHeld held(form);
  form.Playlist->moveEntry(from, to);
  form.SetCounter(counter, count);
  keepInView(form, reference);
  return true;
}

// A held move steps until the release; a press without the mouse steps once.
void runMove(TForm2& form, int& held, bool up, bool whileHeld) {
  if (form.entryCount() == 0) return;
  form.PlaylistChanged = PlaylistChanged::Yes;
  held = 1;
  form.VisibleRows = visibleRows(*form.ListBox1);
  // The loop's event processing must not let a hand-over or a remote command
  // replace or step the list under the move: they wait until it ends.
  const OutsideCommands::Hold outsideWaits(form.context.outside);
  while (held == 1) {
    if (!moveStep(form, up) || !whileHeld) return;
    // Pending events run here: the button's release, timer ticks, keys.
    QCoreApplication::processEvents();
    form.context.sleeper.sleepMs(50);
  }
}

// Reorders the entries by one column; entries with equal keys keep their order.
void sortBy(TForm2& form, ListBox* keys, ListBox* other) {
  if (form.entryCount() == 0) return;
  const EntryStore& store = form.Playlist->store();
  const EntryField field = PlaylistModel::fieldOf(keys->column());
  const std::vector<int> order =
      sortOrder(store.count(), [&store, field](int i) { return store.text(i, field); });
  // The sorted list keeps its caret and top line as numbers; the other list
  // goes back to the top.
  const int caret = keys->itemIndex();
  const int top = keys->topIndex();
  form.Playlist->reorder(order);
  keys->setItemIndex(caret);
  keys->setTopIndex(top);
  other->setTopIndex(0);
  form.PlaylistChanged = PlaylistChanged::Yes;
}

// The first entry after `from` whose field holds the lower-case text. Long
// lists are searched in slices at once; a slice stops once an earlier one has
// found a match.
int findAfter(const EntryStore& store, EntryField field, int from, const QString& lowerText) {
  const int first = from + 1;
  const int n = store.count() - first;
  if (n <= 0) return -1;
  const int slices = parallel::slicesFor(n);
  const int width = (n + slices - 1) / slices;
  std::vector<int> found(size_t(slices), -1);
  std::atomic<int> earliest{INT_MAX};
  parallel::run(slices, [&](int s) {
    QString scratch;
    const int begin = first + s * width;
    const int end = std::min(store.count(), begin + width);
    for (int i = begin; i < end; ++i) {
      if (earliest.load(std::memory_order_relaxed) < begin) return;
      if (!store.view(i, field, scratch).contains(lowerText, Qt::CaseInsensitive)) continue;
      found[size_t(s)] = i;
      int seen = earliest.load();
      while (i < seen && !earliest.compare_exchange_weak(seen, i)) {
      }
      return;
    }
  });
  for (int i : found)
    if (i >= 0) return i;
  return -1;
}
}  // namespace

void TForm2::SpeedButton5Click() {
  if (context.dialogs.message(this, kMessageTitle, QStringLiteral("Действительно удалить?"),
                                   MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
    return;
  PlaylistChanged = PlaylistChanged::Yes;
  const std::vector<int> rows = ListBox1->selectedRows();
  // Entry 0 never becomes the anchor.
  const auto anchor = std::find_if(rows.begin(), rows.end(), [](int r) { return r >= 1; });
  if (anchor != rows.end()) DeleteAnchor = *anchor;

  // Rebuilt in one go: removing thousands of rows one by one is slow.
  Playlist->removeEntries(rows);
  const int count = entryCount();
  if (count > 0) {
    const int k = std::min(DeleteAnchor, count - 1);
    ListBox1->setItemIndex(k);
    ListBox2->setItemIndex(k);
    selectOnly(*this, k);
  }
}

void TForm2::Button8MouseDown() { runMove(*this, MoveUpHeld, true, true); }
void TForm2::Button8MouseUp() { MoveUpHeld = 0; }
void TForm2::Button9MouseDown() { runMove(*this, MoveDownHeld, false, true); }
void TForm2::Button9MouseUp() { MoveDownHeld = 0; }
void TForm2::Button8PressWithoutMouse() { runMove(*this, MoveUpHeld, true, false); }
void TForm2::Button9PressWithoutMouse() { runMove(*this, MoveDownHeld, false, false); }

void TForm2::SpeedButton13Click() { sortBy(*this, ListBox1, ListBox2); }
void TForm2::SpeedButton14Click() { sortBy(*this, ListBox2, ListBox1); }

void TForm2::SpeedButton8Click() {
  if (!FindDialog1) {
    FindDialog1 = new FindDialog(this);
    FindDialog1->setWindowFlag(Qt::Tool);
    connect(FindDialog1, &FindDialog::findNext, this, context.errors.slot([this] { FindDialog1Find(); }));
  }
  FindDialog1->show();
  FindDialog1->raise();
  FindDialog1->activateWindow();
}

void TForm2::FindDialog1Find() {
  if (FindDialog1) FindDialog1->raise();
  QString text = FindDialog1 ? FindDialog1->findText() : QString();
  text = text.toLower();
  if (FindDialog1) FindDialog1->setFindText(text);

  const std::vector<int> rows = ListBox1->selectedRows();
  ListBox1->clearSelection();
  if (rows.empty()) {
    inform(*this, QStringLiteral("Для поиска надо выделить исходную позицию"));
    return;
  }
  const int start = rows.front();
  if (start == entryCount() - 1) return;
  // Every path after the start is searched before any description.
  int found = findAfter(Playlist->store(), EntryField::Path, start, text);
  if (found < 0) found = findAfter(Playlist->store(), EntryField::Description, start, text);
  if (found >= 0) {
    selectOnly(*this, found);
    // Both lists show the entry found; the caret stays where it was.
    ListBox1->scrollTo(ListBox1->model()->index(found, 0));
    SyncScroll(ListBox1);
    return;
  }
  inform(*this, QStringLiteral("Искомый элемент не найден"));
  selectOnly(*this, start);
}

void TForm2::SpeedButton6Click() {
  const std::optional<QFont> font = context.dialogs.chooseFont(this, FontDialogFont);
  if (!font) return;
  FontDialogFont = *font;
  ListBox1->setFont(*font);
  ListBox2->setFont(*font);
}
