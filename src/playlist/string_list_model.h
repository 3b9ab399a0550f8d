#pragma once
// A list of lines behind one list view, changed in bulk where it can be.

#include <QAbstractListModel>
#include <QStringList>

class StringListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const QStringList& lines() const { return lines_; }
  int count() const { return int(lines_.size()); }
  void setLines(QStringList lines);  // one reset for the whole list
  void append(const QString& line);
  void appendLines(const QStringList& lines);  // one insertion
  void insert(int row, const QString& line);
  void removeAt(int row);
  void setLine(int row, const QString& line);
  void moveLine(int from, int to);  // take out at from, insert at to
  void clear();

 private:
  QStringList lines_;
};
