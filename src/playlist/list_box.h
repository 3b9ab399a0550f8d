#pragma once
// A list box with extended selection: a list view on a string model, with the
// operations the playlist commands use. Indexes out of range throw
// "List index out of bounds (%d)".

#include <QListView>
#include <vector>

#include "playlist/string_list_model.h"

class ListBox : public QListView {
  Q_OBJECT

 public:
  explicit ListBox(QWidget* parent = nullptr);

  StringListModel& listModel() { return model_; }
  int count() const { return model_.count(); }
  QString item(int i) const;
  const QStringList& items() const { return model_.lines(); }
  void setItems(QStringList lines);  // replaces all; caret on 0, nothing selected
  void addItem(const QString& line);
  void addItems(const QStringList& lines);
  void insertItem(int i, const QString& line);
  void removeItem(int i);
  void setItem(int i, const QString& line);
  void moveItem(int from, int to);
  void clear();

  // Selection, changed by the program (never reported as a user change).
  bool isSelected(int i) const;
  void setSelected(int i, bool selected);
  std::vector<int> selectedRows() const;  // ascending
  int selectedCount() const;
  void clearSelection();
  void selectRows(const std::vector<int>& rows);  // exactly these rows, in one go
  void copySelectionFrom(const ListBox& other);   // same rows as other

  // The caret (the focus frame), which is not the selection.
  int itemIndex() const;
  void setItemIndex(int i);  // moves the caret, keeps the selection
  // The first visible line.
  int topIndex() const;
  void setTopIndex(int i);
  int lineHeight() const;

 signals:
  // The user changed the selection with the mouse or the keyboard.
  void userSelectionChanged();
  // The mouse moved over the list.
  void mouseMovedOver();
  // A key went down, before the list's own handling.
  void keyDown(int key, Qt::KeyboardModifiers modifiers);
  void doubleClickedItem();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void checkIndex(int i) const;
  StringListModel model_;
};
