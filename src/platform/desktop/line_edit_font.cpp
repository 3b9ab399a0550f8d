// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/line_edit_font.h"

#include <QGuiApplication>
#include <QWidget>

namespace fonts {
LineEditFont::LineEditFont(const QWidget* window) : application_(QGuiApplication::font()) {
  // QGuiApplication's, not QApplication's: that one would hand the font to
  // every widget and drop the desktop's fonts for menus and lists.
  QGuiApplication::setFont(window->font());
}

LineEditFont::~LineEditFont() { QGuiApplication::setFont(application_); }
}  // namespace fonts
