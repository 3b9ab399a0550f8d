#include "playlist/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/errors.h"

ListBox::ListBox(QWidget* parent) : QListView(parent) {
  setModel(&model_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without uniform sizes every structural change relayouts the whole list.
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setMouseTracking(true);
  viewport()->setCursor(Qt::PointingHandCursor);
}

void ListBox::checkIndex(int i) const {
  if (i < 0 || i >= count()) throw errors::listIndexOutOfBounds(i);
}

QString ListBox::item(int i) const {
  checkIndex(i);
  return model_.lines().at(i);
}

void ListBox::setItems(QStringList lines) {
  model_.setLines(std::move(lines));
  if (count() > 0) selectionModel()->setCurrentIndex(model_.index(0), QItemSelectionModel::NoUpdate);
}

void ListBox::addItem(const QString& line) {
  const bool wasEmpty = count() == 0;
  model_.append(line);
  if (wasEmpty) selectionModel()->setCurrentIndex(model_.index(0), QItemSelectionModel::NoUpdate);
}

void ListBox::addItems(const QStringList& lines) {
  const bool wasEmpty = count() == 0;
  model_.appendLines(lines);
  if (wasEmpty && count() > 0)
    selectionModel()->setCurrentIndex(model_.index(0), QItemSelectionModel::NoUpdate);
}

void ListBox::insertItem(int i, const QString& line) {
  if (i < 0 || i > count()) throw errors::listIndexOutOfBounds(i);
  model_.insert(i, line);
}

void ListBox::removeItem(int i) {
  checkIndex(i);
  model_.removeAt(i);
}

void ListBox::setItem(int i, const QString& line) {
  checkIndex(i);
  model_.setLine(i, line);
}

void ListBox::moveItem(int from, int to) {
  checkIndex(from);
  checkIndex(to);
  model_.moveLine(from, to);
}

void ListBox::clear() { model_.clear(); }

bool ListBox::isSelected(int i) const {
  checkIndex(i);
  return selectionModel()->isRowSelected(i, QModelIndex());
}

void ListBox::setSelected(int i, bool selected) {
  checkIndex(i);
  selectionModel()->select(model_.index(i), selected ? QItemSelectionModel::Select
                                                     : QItemSelectionModel::Deselect);
}

std::vector<int> ListBox::selectedRows() const {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

int ListBox::selectedCount() const { return int(selectedRows().size()); }

void ListBox::clearSelection() { selectionModel()->clearSelection(); }

void ListBox::selectRows(const std::vector<int>& rows) {
  // Adjacent rows merge into one range: selecting row by row is quadratic.
  QItemSelection selection;
  size_t i = 0;
  while (i < rows.size()) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (rows[i] >= 0 && rows[j] < count())
      selection.append(QItemSelectionRange(model_.index(rows[i]), model_.index(rows[j])));
    i = j + 1;
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ListBox::copySelectionFrom(const ListBox& other) {
  QItemSelection selection;
  for (const QItemSelectionRange& range : other.selectionModel()->selection()) {
    const int top = range.top();
    const int bottom = std::min(range.bottom(), count() - 1);
    if (top <= bottom) selection.append(QItemSelectionRange(model_.index(top), model_.index(bottom)));
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int ListBox::itemIndex() const {
  const QModelIndex current = selectionModel()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ListBox::setItemIndex(int i) {
  if (i < 0 || i >= count()) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  selectionModel()->setCurrentIndex(model_.index(i), QItemSelectionModel::NoUpdate);
}

int ListBox::topIndex() const {
  // Scrolling is per item, so the scroll bar's value is the first visible line.
  return count() == 0 ? 0 : verticalScrollBar()->value();
}

void ListBox::setTopIndex(int i) { verticalScrollBar()->setValue(i); }

int ListBox::lineHeight() const {
  const int h = sizeHintForRow(0);
  return h > 0 ? h : fontMetrics().height();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  QListView::mousePressEvent(event);
  emit userSelectionChanged();
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  if (event->buttons() & Qt::LeftButton) emit userSelectionChanged();
  emit mouseMovedOver();
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  emit userSelectionChanged();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click itself changes no selection.
  if (event->button() == Qt::LeftButton) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    emit doubleClickedItem();
    event->accept();
    return;
  }
  QListView::mouseDoubleClickEvent(event);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  emit keyDown(event->key(), event->modifiers());
  QListView::keyPressEvent(event);
  emit userSelectionChanged();
}
