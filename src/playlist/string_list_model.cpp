/*
 * Serves a QStringList to a Qt list view and announces each change, so that attached views stay in
 * step. Replacing or clearing everything is one reset, while added, removed and moved lines are
 * announced as row changes. Row arguments are not checked here: callers must pass existing rows,
 * or up to count() for insert.
 */
#include "playlist/string_list_model.h"

int StringListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(lines_.size());
}

QVariant StringListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= lines_.size()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return lines_.at(index.row());
  return {};
}

void StringListModel::setLines(QStringList lines) {
  beginResetModel();
  lines_ = std::move(lines);
  endResetModel();
}

void StringListModel::append(const QString& line) { insert(count(), line); }

void StringListModel::appendLines(const QStringList& lines) {
  // An empty batch would announce a last row before the first, a range Qt does not accept.
  if (lines.isEmpty()) return;
  beginInsertRows(QModelIndex(), count(), count() + int(lines.size()) - 1);
  lines_.append(lines);
  endInsertRows();
}

void StringListModel::insert(int row, const QString& line) {
  beginInsertRows(QModelIndex(), row, row);
  lines_.insert(row, line);
  endInsertRows();
}

void StringListModel::removeAt(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  lines_.removeAt(row);
  endRemoveRows();
}

void StringListModel::setLine(int row, const QString& line) {
  lines_[row] = line;
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void StringListModel::moveLine(int from, int to) {
  // Qt refuses a move onto itself, and endMoveRows must not follow a refusal.
  if (from == to) return;
  // beginMoveRows takes the destination before the move.
  const int destination = to > from ? to + 1 : to;
  // Moving 1 to 3 passes 4, moving 3 to 1 passes 1.
  beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
  lines_.move(from, to);
  endMoveRows();
}

void StringListModel::clear() {
  if (lines_.isEmpty()) return;
  beginResetModel();
  lines_.clear();
  endResetModel();
}
