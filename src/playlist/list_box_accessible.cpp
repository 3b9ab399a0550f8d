// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/list_box_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>

#include "playlist/list_box.h"

namespace {

// Describes a list box to screen readers. Qt asks the installed factory for an interface to a
// ListBox and gets one object that answers both as a list and as a one-column table. That object
// makes an item for a line when first asked, registers it with QAccessible and keeps its id by
// row. An item holds just a row number and a guarded pointer to the list, so structural model
// changes discard the items instead of renumbering them. Selection requests go back into the list
// and are announced there as changes by the user.
class ListBoxAccessible;

// One line of a list. It reads its line afresh on every question, so it is
// right whatever happened to the list since it was made.
class ListBoxItemAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  ListBoxItemAccessible(ListBox* list, int row) : list_(list), row_(row) {}

  int row() const { return row_; }

  // The pointer turns null when the list is destroyed, and a shrunken list leaves the row behind
  // its end: with 5 lines left, an item for row 5 is invalid. Methods that ask the list about the
  // line check this first.
  bool isValid() const override { return list_ && row_ < list_->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? list_->item(row_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return QRect();
    // visualRect answers in viewport coordinates, so the viewport does the mapping; mapping
    // through the list itself would be off by its frame.
    const QRect r = list_->visualRect(modelIndex());
    return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    s.selectable = true;
    s.focusable = true;
    s.extSelectable = list_->selectionMode() == QAbstractItemView::ExtendedSelection;
    s.selected = isSelected();
    // Focus follows the caret, not the selection: with rows 2 to 5 selected and the caret on 5,
    // only row 5 reports it.
    s.focused = list_->itemIndex() == row_;
    // A line scrolled out of view has a rectangle outside the viewport's, and counts as invisible
    // even though the list is shown.
    s.invisible = !list_->isVisible() || !list_->viewport()->rect().intersects(list_->visualRect(modelIndex()));
    s.offscreen = s.invisible;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast must come before the conversion to void*: the table cell base lies at another
    // address than the object's first base.
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  // The validity test goes first because ListBox::isSelected throws on a row out of range.
  bool isSelected() const override { return isValid() && list_->isSelected(row_); }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QModelIndex modelIndex() const { return list_->model()->index(row_, list_->column()); }

  QPointer<ListBox> list_;
  const int row_;
};

// A list box: a list of its lines, and a table of one column, as Qt offers
// list views to AT-SPI.
class ListBoxAccessible : public QAccessibleObject, public QAccessibleTableInterface {
 public:
  explicit ListBoxAccessible(ListBox* list) : QAccessibleObject(list) {}
  // Registered items belong to QAccessible's cache and would outlive this object. Dropping them
  // needs only their ids, not the list.
  ~ListBoxAccessible() override { dropItems(); }

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list()->parent()); }
  int childCount() const override { return list()->count(); }
  // Asking for row 7 twice returns the same item, until a structural change empties the table of
  // ids. Rows out of range give null.
  QAccessibleInterface* child(int row) const override {
    if (row < 0 || row >= list()->count()) return nullptr;
    const auto known = items_.constFind(row);
    if (known != items_.constEnd()) return QAccessible::accessibleInterface(*known);
    auto* item = new ListBoxItemAccessible(list(), row);
    // Registering hands the item over to QAccessible, so it is never deleted directly, only
    // through its id.
    items_.insert(row, QAccessible::registerAccessibleInterface(item));
    return item;
  }
  int indexOfChild(const QAccessibleInterface* iface) const override {
    const auto* item = dynamic_cast<const ListBoxItemAccessible*>(iface);
    // Comparing parents rejects a line of another list box, which has the same item type and could
    // have the same row number.
    return item && item->parent() == this && item->isValid() ? item->row() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The point comes in screen coordinates, while indexAt expects viewport ones. Blank space
    // below the last line gives an invalid index, hence null.
    const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
  }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Description ? list()->accessibleDescription() : list()->accessibleName();
  }
  QRect rect() const override {
    if (!list()->isVisible()) return QRect();
    return QRect(list()->mapToGlobal(QPoint(0, 0)), list()->size());
  }
  QAccessible::Role role() const override { return QAccessible::List; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.focusable = list()->focusPolicy() != Qt::NoFocus;
    s.focused = list()->hasFocus();
    s.invisible = !list()->isVisible();
    s.disabled = !list()->isEnabled();
    s.extSelectable = list()->selectionMode() == QAbstractItemView::ExtendedSelection;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override { return column == 0 ? child(row) : nullptr; }
  int selectedCellCount() const override { return list()->selectedCount(); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    // Each selected line without an item gets one here, so with everything selected this makes an
    // item for every line.
    for (int row : list()->selectedRows()) cells << child(row);
    return cells;
  }
  QString columnDescription(int) const override { return QString(); }
  QString rowDescription(int) const override { return QString(); }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return list()->selectedCount(); }
  int columnCount() const override { return 1; }
  int rowCount() const override { return list()->count(); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    const std::vector<int> rows = list()->selectedRows();
    return QList<int>(rows.begin(), rows.end());
  }
  bool isColumnSelected(int) const override { return false; }
  // The range is tested before the list is asked, since the list throws on a bad row and this must
  // answer false.
  bool isRowSelected(int row) const override { return row >= 0 && row < list()->count() && list()->isSelected(row); }
  // Adds the row to the selection; rows already selected stay so.
  bool selectRow(int row) override { return changeSelection(row, true); }
  bool unselectRow(int row) override { return changeSelection(row, false); }
  bool selectColumn(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  // A plain data change keeps the items, as they fetch their text from the list at each question.
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    // Lines that came, went or moved are other lines now: a reader that
    // kept an item asks again.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) dropItems();
  }

 private:
  ListBox* list() const { return static_cast<ListBox*>(object()); }

  // setSelected reports nothing by itself, so the signal is sent by hand; without it, listeners
  // would miss selections made through a screen reader. A bad row returns false before setSelected
  // can throw.
  bool changeSelection(int row, bool selected) {
    if (row < 0 || row >= list()->count()) return false;
    list()->setSelected(row, selected);
    Q_EMIT list()->userSelectionChanged();  // the reader's user chose it
    return true;
  }

  // Pointers to the items dangle after this, so the ids are cleared along with them.
  void dropItems() {
    for (QAccessible::Id id : std::as_const(items_)) QAccessible::deleteAccessibleInterface(id);
    items_.clear();
  }

  // Mutable because child() is const and still has to add to it.
  mutable QHash<int, QAccessible::Id> items_;  // row -> item, made when first asked for
};

QAccessibleInterface* listBoxFactory(const QString& className, QObject* object) {
  // The cast below relies on this name. If the class is renamed and the literal is not, the
  // factory returns null and Qt falls back to its own interface for list views.
  if (className == QLatin1String("ListBox") && object && object->isWidgetType())
    return new ListBoxAccessible(static_cast<ListBox*>(object));
  return nullptr;
}

}  // namespace

void installListBoxAccessible() {
  // Every ListBox constructor calls this function, but the initializer of a local static runs just
  // once.
  static const bool installed = [] {
    QAccessible::installFactory(listBoxFactory);
    return true;
  }();
  (void)installed;
}
