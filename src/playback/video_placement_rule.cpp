// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/video_placement_rule.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace video_placement {
namespace {
constexpr int Standard = 0, Full = 1, UserSize = 2;
constexpr int LeftTop = 0, Centre = 1, UserPosition = 2;

// The corner is (1, 1), not (0, 0).
const QPoint kLeftTop(1, 1);

int toInt(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
}  // namespace

long long halfRoundedToEven(long long n) {
  // The default rounding mode rounds halves to the even neighbour; the
  // differences of screen sizes are exact as doubles.
  return std::llrint(double(n) / 2.0);
}

Placement place(const Choices& c, QSize screen) {
  Placement p;
  if (c.size == Full) {
    p.action = Placement::Action::Maximise;
    return p;
  }
  if (c.size == Standard) {
    if (c.position == LeftTop) p.topLeft = kLeftTop;
    else if (c.position == UserPosition) p.topLeft = QPoint(c.x, c.y);
    else return p;  // standard with centre leaves the window alone
    p.action = Placement::Action::Move;
    return p;
  }
  if (c.size != UserSize) return p;
  if (c.position == LeftTop) {
    p.topLeft = kLeftTop;
  } else if (c.position == Centre) {
    // 64-bit: the spin edits take the whole int range.
    p.topLeft = QPoint(toInt(halfRoundedToEven(static_cast<long long>(screen.width()) - c.width)),
                       toInt(halfRoundedToEven(static_cast<long long>(screen.height()) - c.height)));
  } else if (c.position == UserPosition) {
    p.topLeft = QPoint(c.x, c.y);
  } else {
    return p;
  }
  p.action = Placement::Action::MoveResize;
  p.size = QSize(c.width, c.height);
  return p;
}

}  // namespace video_placement
