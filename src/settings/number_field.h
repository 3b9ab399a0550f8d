// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options dialog's number fields: no limits, and text that is not a
// whole number stays as the user left it (empty) and reads as 0; letters
// typed over a selected number take it away and are refused; five
// digits fit in the narrow field.

#include <QSpinBox>

class NumberField : public QSpinBox {
  Q_OBJECT

 public:
  explicit NumberField(QWidget* parent);
  // The value as the text stands: 0 for text that is not a whole number.
  int number() const;

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The spin box would put its last value back; the field stays empty instead.
  void becomeEmpty();
  // Where the desktop's font is wider than the one the field was made for,
  // its digits get a slightly smaller one.
  void fitFiveDigits();
};
