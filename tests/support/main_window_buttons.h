// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's transport buttons as a user clicks them, by their place
// in the window (each 22 pixels square along its top edge).

#include <QString>
#include <QStringList>

#include "support/program_under_test.h"

namespace main_window_buttons {
constexpr int kPlay = 11;
constexpr int kPause = 33;
constexpr int kNext = 148;
constexpr int kStepBack = 104;
constexpr int kStepForward = 129;
constexpr int kLoop = 173;

// Clicks the button whose centre is x pixels from the left; false when the
// main window is not there.
inline bool click(const ProgramUnderTest& program, int x) {
  const QStringList main = program.windowsTitled(QStringLiteral("Mirtel Quorin"));
  if (main.size() != 1) return false;
  ProgramUnderTest::clickAt(main.first(), x, 11);
  return true;
}
}  // namespace main_window_buttons
