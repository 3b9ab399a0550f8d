// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist's find dialog: modeless, a text box and a find-next button.
// It always searches downwards, without match case or whole words.

#include <QDialog>

class QLineEdit;
class QPushButton;

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent);

  QString findText() const;
  void setFindText(const QString& text);

  QLineEdit* FindEdit;         // the search text
  QPushButton* FindNextButton; // runs the search
  QPushButton* CloseButton;    // hides the dialog

 Q_SIGNALS:
  void findNext();
};
