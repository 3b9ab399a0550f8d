// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own file dialog leaves out the files whose names are not UTF-8 (its
// file classes cannot hold such names). This list, put under the dialog's
// own, shows those files of the folder the dialog is in that its filter lets
// through, read as Windows-1251; activating one (a double click, Enter) opens
// the chosen ones by their names' bytes.

#include <QObject>
#include <QStringList>
#include <optional>

class QFileDialog;
class QLabel;
class QListWidget;

class NameBytesFileList : public QObject {
 public:
  // Adds itself to the dialog's layout; does nothing for a dialog of the
  // desktop's own, which has none.
  NameBytesFileList(QFileDialog& dialog, bool multiple);
  // The files activated in the list, when it closed the dialog.
  std::optional<QStringList> chosen() const { return chosen_; }

 private:
  void fill();
  void pick();

  QFileDialog& dialog_;
  QLabel* label_ = nullptr;
  QListWidget* list_ = nullptr;
  std::optional<QStringList> chosen_;
};
