// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/number_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <climits>

namespace {
const int frame = 2;
const int arrows = 10;
// The line edit's own margins and its cursor.
const int editMargins = 2 * 2 + 1;

// Narrower arrows than the desktop style draws, so that "65535" fits in a
// 50-pixel field.
class NarrowArrowsStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  // In a 50-pixel field, left 0 to right 49, the arrows take 38 to 47 and the text 2 to 37.
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_SpinBox) return rect;
    const QRect whole = option->rect;
    switch (part) {
      case SC_SpinBoxUp:
      case SC_SpinBoxDown: rect.setLeft(whole.right() - frame - arrows + 1); rect.setRight(whole.right() - frame); break;
      case SC_SpinBoxEditField: rect.setLeft(whole.left() + frame); rect.setRight(whole.right() - frame - arrows); break;
      default: break;
    }
    return rect;
  }
};

bool isNumber(const QString& text) {
  bool ok = false;
  text.toInt(&ok);
  return ok;
}
}  // namespace

NumberField::NumberField(QWidget* parent) : QSpinBox(parent) {
  // Replaces QSpinBox's default range of 0 to 99.
  setRange(INT_MIN, INT_MAX);
  setValue(0);
  // A fresh base style, because QProxyStyle takes ownership of the one it is given. setStyle takes
  // none, so the field becomes the parent.
  auto* style = new NarrowArrowsStyle(QStyleFactory::create(this->style()->name()));
  style->setParent(this);
  setStyle(style);
}

int NumberField::number() const {
  bool ok = false;
  const int value = cleanText().toInt(&ok);
  return ok ? value : 0;
}

void NumberField::fitFiveDigits() {
  // For a width of 50 this leaves 50 - 4 - 10 - 5 = 31 pixels.
  const int room = width() - 2 * frame - arrows - editMargins;
  const QString widest = QStringLiteral("65535");
  QFont digits = font();
  // A font set in pixels reports -1 here and keeps its size.
  if (digits.pointSizeF() > 0)
    while (QFontMetrics(digits).horizontalAdvance(widest) > room && digits.pointSizeF() > 5)
      digits.setPointSizeF(digits.pointSizeF() - 0.25);
  lineEdit()->setFont(digits);
}

void NumberField::changeEvent(QEvent* event) {
  QSpinBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) fitFiveDigits();
}

void NumberField::resizeEvent(QResizeEvent* event) {
  QSpinBox::resizeEvent(event);
  fitFiveDigits();
}

void NumberField::becomeEmpty() {
  // The arrows then count from 0, as the field reads.
  const QSignalBlocker quiet(this);
  // Value first, then text: setValue would write "0" back into a cleared field.
  setValue(0);
  clear();
}

void NumberField::focusOutEvent(QFocusEvent* event) {
  const bool noNumber = !isNumber(cleanText());
  QSpinBox::focusOutEvent(event);
  if (noNumber) becomeEmpty();
}

void NumberField::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !isNumber(cleanText())) {
    becomeEmpty();
    event->ignore();  // on to the dialog, which gives Enter no meaning here
    return;
  }
  // Typing over a selection replaces it, whether or not the field takes
  // what was typed: letters over a selected number leave no number.
  QLineEdit* edit = lineEdit();
  if (!event->text().isEmpty() && event->text().at(0).isPrint() && edit->hasSelectedText() &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    QString typed = edit->text();
    typed.replace(edit->selectionStart(), edit->selectedText().size(), event->text());
    int cursor = edit->selectionStart() + int(event->text().size());
    if (validate(typed, cursor) == QValidator::Invalid) {
      edit->del();
      event->accept();
      return;
    }
  }
  QSpinBox::keyPressEvent(event);
}
