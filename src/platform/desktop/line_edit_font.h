// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A line edit lays its text out once with the application font while it is
// made, before it takes the font of its window. In windows whose font is not
// the application's, that loads a face nothing shows (the desktop's font,
// a quarter of a megabyte of an empty start). While a LineEditFont lives,
// line edits are laid out in the given widget's font instead.
//
// Only the application font of QtGui changes, which widgets do not follow:
// every widget keeps the font it would have had. Qt then counts the
// application font as set by the program, so it keeps the desktop font of
// the start when the desktop's font changes while the player runs.

#include <QFont>

class QWidget;

namespace fonts {
class LineEditFont {
 public:
  explicit LineEditFont(const QWidget* window);
  ~LineEditFont();
  LineEditFont(const LineEditFont&) = delete;
  LineEditFont& operator=(const LineEditFont&) = delete;

 private:
  QFont application_;
};
}  // namespace fonts
