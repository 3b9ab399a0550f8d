// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/list_box.h"

#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "platform/errors.h"
#include "platform/files/file_names.h"
#include "playlist/list_box_accessible.h"

ListBox::ListBox(PlaylistModel& model, int column, QItemSelectionModel& selection, QWidget* parent)
    : QListView(parent), model_(model), column_(column) {
  installListBoxAccessible();
  setModel(&model_);
  QItemSelectionModel* own = selectionModel();
  setSelectionModel(&selection);
  delete own;
  setModelColumn(column_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A click selects the whole entry, so the other list shows it selected too.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without uniform sizes every structural change relayouts the whole list.
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setMouseTracking(true);
  viewport()->setCursor(Qt::PointingHandCursor);
  // Files from a file manager; the list's own rows are not dragged.
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setDropIndicatorShown(false);

  connect(&model_, &QAbstractItemModel::modelReset, this, [this] { caretToFirstLine(); });
  connect(&model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
    if (first == 0 && last == count() - 1) caretToFirstLine();  // filled from empty
  });
}

void ListBox::checkIndex(int i) const {
  if (i < 0 || i >= count()) throw errors::listIndexOutOfBounds(i);
}

QItemSelectionRange ListBox::rowRange(int top, int bottom) const {
  return QItemSelectionRange(model_.index(top, 0), model_.index(bottom, model_.columnCount() - 1));
}

bool ListBox::isSelected(int i) const {
  checkIndex(i);
  return selectionModel()->isRowSelected(i, QModelIndex());
}

void ListBox::setSelected(int i, bool selected) {
  checkIndex(i);
  // Spans every column, because isRowSelected in isSelected is true only when the whole row is
  // selected.
  selectionModel()->select(QItemSelection(model_.index(i, 0), model_.index(i, model_.columnCount() - 1)),
                           selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

std::vector<int> ListBox::selectedRows() const {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
  // Ranges come in no promised order and may cover the same row more than once, for instance one
  // range per column.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

int ListBox::selectedCount() const { return int(selectedRows().size()); }

void ListBox::clearSelection() { selectionModel()->clearSelection(); }

// Rows should come in ascending order, or neighbours do not merge: 2, 3, 4, 7 become the ranges
// 2-4 and 7-7. An empty list clears the selection.
void ListBox::selectRows(const std::vector<int>& rows) {
  // Adjacent rows merge into one range: selecting row by row is quadratic.
  QItemSelection selection;
  size_t i = 0;
  while (i < rows.size()) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    // A run is taken or dropped as a whole: with 5 lines, the run 3, 4, 5 selects nothing.
    if (rows[i] >= 0 && rows[j] < count()) selection.append(rowRange(rows[i], rows[j]));
    i = j + 1;
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int ListBox::itemIndex() const { return caret_.isValid() ? caret_.row() : -1; }

// True when the current index is unset, lies in this column, or this list has the keyboard.
// Otherwise it is the other list's caret, and setItemIndex must not take it away.
bool ListBox::holdsCurrent() const {
  const QModelIndex current = selectionModel()->currentIndex();
  return !current.isValid() || current.column() == column_ || hasFocus();
}

void ListBox::setItemIndex(int i) {
  // An index out of range clears the caret instead of throwing. The persistent index follows its
  // line when rows are inserted or removed above it, and becomes invalid when that line goes,
  // which itemIndex reports as -1.
  caret_ = i >= 0 && i < count() ? QPersistentModelIndex(model_.index(i, column_)) : QPersistentModelIndex();
  if (holdsCurrent()) selectionModel()->setCurrentIndex(caret_, QItemSelectionModel::NoUpdate);
}

void ListBox::caretToFirstLine() {
  if (count() > 0) setItemIndex(0);
}

void ListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The current index in this list's column is this list's caret; in the
  // other column it is the other list's.
  if (current.isValid() && current.column() == column_) caret_ = current;
  QListView::currentChanged(current, previous);
}

void ListBox::focusInEvent(QFocusEvent* event) {
  // The keyboard works from this list's own caret.
  if (caret_.isValid()) selectionModel()->setCurrentIndex(caret_, QItemSelectionModel::NoUpdate);
  QListView::focusInEvent(event);
}

int ListBox::topIndex() const {
  // Scrolling is per item, so the scroll bar's value is the first visible line.
  return count() == 0 ? 0 : verticalScrollBar()->value();
}

void ListBox::setTopIndex(int i) { verticalScrollBar()->setValue(i); }

int ListBox::lineHeight() const {
  // An empty list has no row to measure, so the font's height stands in.
  const int h = sizeHintForRow(0);
  return h > 0 ? h : fontMetrics().height();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  QListView::mousePressEvent(event);
  Q_EMIT userSelectionChanged();
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  if (event->buttons() & Qt::LeftButton) Q_EMIT userSelectionChanged();
  Q_EMIT mouseMovedOver();
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  Q_EMIT userSelectionChanged();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click itself changes no selection.
  if (event->button() == Qt::LeftButton) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    Q_EMIT doubleClickedItem();
    event->accept();
    return;
  }
  QListView::mouseDoubleClickEvent(event);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  Q_EMIT keyDown(event->key(), event->modifiers());
  QListView::keyPressEvent(event);
  Q_EMIT userSelectionChanged();
}

namespace {
QStringList droppedLocalFiles(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << file_names::localFileOfUrl(url);
  return paths;
}
}  // namespace

void ListBox::dragEnterEvent(QDragEnterEvent* event) {
  // Read while the drag enters: some sources (Qt's own over XDND when driven
  // by synthetic input) no longer hand the data over at the drop itself.
  dragged_ = droppedLocalFiles(event->mimeData());
  if (dragged_.isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void ListBox::dragMoveEvent(QDragMoveEvent* event) {
  if (dragged_.isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void ListBox::dragLeaveEvent(QDragLeaveEvent* event) {
  dragged_.clear();
  event->accept();
}

void ListBox::dropEvent(QDropEvent* event) {
  QStringList paths = droppedLocalFiles(event->mimeData());
  if (paths.isEmpty()) paths = dragged_;
  dragged_.clear();
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  Q_EMIT filesDropped(paths);
}
