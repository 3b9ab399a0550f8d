// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the video window goes, from the options' size and position choices
// and the primary screen's size. No windows here: the caller applies it.

#include <QPoint>
#include <QSize>

namespace video_placement {

// The options as the dialog's controls hold them.
struct Choices {
  int size = 0;      // 0 standard (keep the window's size), 1 full (maximised), 2 user
  int position = 0;  // 0 left top, 1 centre, 2 user
  int width = 0;     // user size and place, used as they are
  int height = 0;
  int x = 0;
  int y = 0;
};

struct Placement {
  enum class Action {
    None,        // leave the window as it is
    Move,        // move its top-left corner, keep its size
    MoveResize,  // move, resize and show it
    Maximise,    // show it maximised
  };
  Action action = Action::None;
  QPoint topLeft;  // Move and MoveResize
  QSize size;      // MoveResize
};

Placement place(const Choices& choices, QSize screen);

// n / 2 rounded to the nearest integer, halves to the even neighbour.
long long halfRoundedToEven(long long n);

}  // namespace video_placement
