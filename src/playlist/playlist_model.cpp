// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_model.h"

#include <QTimer>
#include <algorithm>

#include "platform/errors.h"
#include "platform/media/memory_release.h"
#include "platform/files/text_codec.h"

namespace {
// Below this the C library's free lists are not worth walking.
constexpr qsizetype kReleaseAfterBytes = 1024 * 1024;
// Memory given back is faulted in again by the next big change: wait until
// the list has been left alone for a moment.
constexpr int kReleaseIdleMs = 1000;

}  // namespace

// Every column other than PathColumn maps to the description; data turns higher columns away
// before it asks.
EntryField PlaylistModel::fieldOf(int column) {
  return column == PathColumn ? EntryField::Path : EntryField::Description;
}

PlaylistModel::PlaylistModel(QObject* parent) : QAbstractTableModel(parent) {
  // Starting a running timer begins its wait anew, so a burst of big changes ends in one release,
  // after the last of them.
  releaseTimer_.setSingleShot(true);
  releaseTimer_.setInterval(kReleaseIdleMs);
  connect(&releaseTimer_, &QTimer::timeout, this, [] { memory::releaseFreedMemory(); });
}

// A flat table: a valid parent is an entry, and entries have no children.
int PlaylistModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int PlaylistModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count() || index.column() > DescriptionColumn) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    const QString text = store_.text(index.row(), fieldOf(index.column()));
    // Only what the views show passes through fileNameForDisplay; code that needs the path as
    // stored gets it from text or path.
    return index.column() == PathColumn ? text::fileNameForDisplay(text) : text;
  }
  return {};
}

void PlaylistModel::checkRow(int row) const {
  if (row < 0 || row >= count()) throw errors::listIndexOutOfBounds(row);
}

QString PlaylistModel::text(int row, int column) const {
  checkRow(row);
  return store_.text(row, fieldOf(column));
}

QStringList PlaylistModel::texts(int column) const {
  QStringList out;
  out.reserve(count());
  const EntryField field = fieldOf(column);
  for (int i = 0; i < count(); ++i) out.append(store_.text(i, field));
  return out;
}

void PlaylistModel::setEntries(const QStringList& paths, const QStringList& descriptions, ListEncoding encoding) {
  // Taken before the change, because releaseLater weighs the old size as well as the new one.
  const qsizetype before = store_.heapBytes();
  beginResetModel();
  store_.assign(paths, descriptions);
  encoding_ = encoding;
  endResetModel();
  releaseLater(before);
}

void PlaylistModel::setEntries(EntryStore entries, ListEncoding encoding) {
  const qsizetype before = store_.heapBytes();
  beginResetModel();
  // The swap leaves the old entries in the parameter, which frees them as the call ends, before
  // the timer can fire.
  std::swap(store_, entries);
  encoding_ = encoding;
  endResetModel();
  releaseLater(before);
}

void PlaylistModel::appendEntries(const QStringList& paths, const QStringList& descriptions) {
  if (paths.isEmpty()) return;
  // With 3 rows held and 2 added, rows 3 to 4 are announced. An empty list would put the last row
  // before the first, hence the return above.
  beginInsertRows(QModelIndex(), count(), count() + int(paths.size()) - 1);
  store_.append(paths, descriptions);
  endInsertRows();
}

void PlaylistModel::insertEntry(int row, const QString& path, const QString& description) {
  // Unlike checkRow this lets count() through: inserting there appends.
  if (row < 0 || row > count()) throw errors::listIndexOutOfBounds(row);
  beginInsertRows(QModelIndex(), row, row);
  store_.insert(row, path, description);
  endInsertRows();
}

void PlaylistModel::setText(int row, int column, const QString& text) {
  checkRow(row);
  store_.setText(row, fieldOf(column), text);
  const QModelIndex changed = index(row, column);
  Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void PlaylistModel::setEntry(int row, const QString& path, const QString& description) {
  checkRow(row);
  store_.set(row, path, description);
  Q_EMIT dataChanged(index(row, PathColumn), index(row, DescriptionColumn), {Qt::DisplayRole});
}

void PlaylistModel::moveEntry(int from, int to) {
  checkRow(from);
  checkRow(to);
  // Qt refuses to move a row onto itself, and endMoveRows must not follow a refused beginMoveRows.
  if (from == to) return;
  // beginMoveRows takes the destination before the move.
  const int destination = to > from ? to + 1 : to;
  // Moving row 1 to 3 announces 4, the row it lands in front of; moving 3 to 1 announces 1. The
  // store takes the final position instead.
  beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
  store_.move(from, to);
  endMoveRows();
}

void PlaylistModel::removeEntries(const std::vector<int>& rows) {
  if (rows.empty()) return;
  // The rows ascend, so the first and the last vouch for those between.
  checkRow(rows.front());
  checkRow(rows.back());
  const qsizetype before = store_.heapBytes();
  // One reset: removing thousands of scattered rows one by one is slow.
  beginResetModel();
  store_.remove(rows);
  endResetModel();
  releaseLater(before);
}

// A reset makes the views' selection models drop the selection and the current entry; a caller
// that wants them kept has to map them through order.
void PlaylistModel::reorder(const std::vector<int>& order) {
  beginResetModel();
  store_.reorder(order);
  endResetModel();
}

void PlaylistModel::clear() {
  encoding_ = ListEncoding::Utf8;
  // The encoding is set back even for an empty list, but the views are spared a reset that changes
  // nothing.
  if (count() == 0) return;
  const qsizetype before = store_.heapBytes();
  beginResetModel();
  store_.clear();
  endResetModel();
  releaseLater(before);
}

// Call it after the change. Clearing a 3 MiB list passes the test through bytesBefore, filling an
// empty model with one through the store's present size.
void PlaylistModel::releaseLater(qsizetype bytesBefore) {
  // A big list read in leaves the reading's temporaries behind as well.
  if (std::max(bytesBefore, store_.heapBytes()) >= kReleaseAfterBytes) releaseTimer_.start();
}
