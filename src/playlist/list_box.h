// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list box with extended selection: a list view of one column of the
// playlist model. The two lists of the playlist window share the model and
// one selection model, so a selection made in either is the selection of
// both. Each list keeps a caret of its own (the focus frame, which is not the
// selection); the selection model's current index is the caret of the list
// the keyboard works in. Indexes out of range throw "List index out of bounds (%d)".

#include <QListView>
#include <QPersistentModelIndex>
#include <vector>

#include "playlist/playlist_model.h"

class QItemSelectionModel;

class ListBox : public QListView {
  Q_OBJECT

 public:
  ListBox(PlaylistModel& model, int column, QItemSelectionModel& selection, QWidget* parent = nullptr);

  int column() const { return column_; }
  int count() const { return model_.count(); }
  QString item(int i) const { return model_.text(i, column_); }
  QStringList items() const { return model_.texts(column_); }  // decodes every line

  // The selection (of both lists), changed by the program (never reported as
  // a user change).
  bool isSelected(int i) const;
  void setSelected(int i, bool selected);
  std::vector<int> selectedRows() const;  // ascending
  int selectedCount() const;
  void clearSelection();
  void selectRows(const std::vector<int>& rows);  // exactly these rows, in one go

  // The caret of this list. After the list is filled from empty it stands on line 0.
  int itemIndex() const;
  void setItemIndex(int i);  // moves the caret, keeps the selection
  // The first visible line.
  int topIndex() const;
  void setTopIndex(int i);
  int lineHeight() const;

 Q_SIGNALS:
  // The user changed the selection with the mouse or the keyboard.
  void userSelectionChanged();
  // The mouse moved over the list.
  void mouseMovedOver();
  // A key went down, before the list's own handling.
  void keyDown(int key, Qt::KeyboardModifiers modifiers);
  void doubleClickedItem();
  // Local files and folders were dropped on the list (from a file manager).
  void filesDropped(const QStringList& paths);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void checkIndex(int i) const;
  QItemSelectionRange rowRange(int top, int bottom) const;  // whole entries, both columns
  bool holdsCurrent() const;
  void caretToFirstLine();

  PlaylistModel& model_;
  const int column_;
  QPersistentModelIndex caret_;
  QStringList dragged_;  // the local files of the drag over this list
};
