// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist: one model of entries, a path (column 0) and a description
// (column 1) per row, behind both lists of the playlist window. Every change
// is announced to the views in one notification; bulk changes (a list read,
// a sort, a deletion of many entries) rebuild the rows in one reset.
// Rows out of range throw "List index out of bounds (%d)".

#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>
#include <vector>

#include "playlist/entry_store.h"
#include "playlist/list_encoding.h"

class PlaylistModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { PathColumn = 0, DescriptionColumn = 1 };
  // The stored field a column shows.
  static EntryField fieldOf(int column);

  explicit PlaylistModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  int count() const { return store_.count(); }
  QString path(int row) const { return text(row, PathColumn); }
  QString description(int row) const { return text(row, DescriptionColumn); }
  QString text(int row, int column) const;
  // Every path or every description, decoded: for writing a file.
  QStringList texts(int column) const;
  // The stored text itself, for scans over every entry (see EntryStore::view).
  const EntryStore& store() const { return store_; }

  // The encoding the list was read in, kept for writing it back.
  ListEncoding encoding() const { return encoding_; }
  void setEncoding(ListEncoding encoding) { encoding_ = encoding; }

  // Replaces every entry; missing descriptions are empty.
  void setEntries(const QStringList& paths, const QStringList& descriptions,
                  ListEncoding encoding = ListEncoding::Utf8);
  // The same with entries stored beforehand (on any thread): nothing to copy.
  void setEntries(EntryStore entries, ListEncoding encoding);
  void appendEntries(const QStringList& paths, const QStringList& descriptions);
  void insertEntry(int row, const QString& path, const QString& description);  // row may be count()
  void setText(int row, int column, const QString& text);
  void setEntry(int row, const QString& path, const QString& description);
  void moveEntry(int from, int to);                 // take out at from, insert at to
  void removeEntries(const std::vector<int>& rows);  // ascending, distinct
  void reorder(const std::vector<int>& order);       // order[k]: the row that goes to k
  void clear();                                      // also back to UTF-8

 private:
  void checkRow(int row) const;
  // After a big list comes or goes, freed memory is given back once the list
  // has been left alone for a moment (the command's temporaries are gone by then).
  void releaseLater(qsizetype bytesBefore);

  EntryStore store_;
  ListEncoding encoding_ = ListEncoding::Utf8;
  QTimer releaseTimer_;
};
