// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of a playlist's entries, stored compactly: every path and
// description is held once, as UTF-8, in one buffer, and a row is an index
// into it. A list of 65,535 entries keeps no string object per entry; moving,
// sorting and deleting rows never copies text. Text that edits leave behind
// is dropped once it outweighs the text in use.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

enum class EntryField { Path, Description };

class EntryStore {
 public:
  int count() const { return int(rows_.size()); }
  // Rows must be in range; the model checks them.
  QString text(int row, EntryField field) const;
  // The text decoded into scratch, which grows as needed and is reused, so a
  // scan over every entry allocates nothing per entry.
  QStringView view(int row, EntryField field, QString& scratch) const;
  // The text as it is held: UTF-8.
  QByteArrayView utf8(int row, EntryField field) const { return bytes(rows_[size_t(row)], field); }

  // Missing descriptions are empty.
  void assign(const QStringList& paths, const QStringList& descriptions);
  void append(const QStringList& paths, const QStringList& descriptions);
  // Text that is UTF-8 already (the caller has checked it), copied as it is.
  void appendUtf8(QByteArrayView path, QByteArrayView description);
  void reserveText(qsizetype bytes) { text_.reserve(bytes); }
  void insert(int row, QStringView path, QStringView description);
  void set(int row, QStringView path, QStringView description);
  void setText(int row, EntryField field, const QString& text);
  void move(int from, int to);                  // take out at from, insert at to
  void remove(const std::vector<int>& rows);    // ascending, distinct, in range
  void reorder(const std::vector<int>& order);  // order[k]: the row that goes to k
  void clear();

  // What the store holds on the heap, text and rows.
  qsizetype heapBytes() const;

 private:
  struct Row {
    qsizetype offset;  // the path, then the description right after it
    quint32 pathBytes;
    quint32 descriptionBytes;
  };
  QByteArrayView bytes(const Row& row, EntryField field) const;
  Row add(QStringView path, QStringView description);
  void appendRows(const QStringList& paths, const QStringList& descriptions);
  void forget(const Row& row) { unused_ += qsizetype(row.pathBytes) + row.descriptionBytes; }
  void compactIfWasteful();

  QByteArray text_;
  std::vector<Row> rows_;
  qsizetype unused_ = 0;  // bytes of text_ no row points to
};
