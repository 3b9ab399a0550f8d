// SPDX-License-Identifier: GPL-3.0-or-later
// The placement rule for video windows, without any window.

#include <gtest/gtest.h>

#include <climits>

#include "playback/video_placement_rule.h"

namespace {

using video_placement::Choices;
using video_placement::Placement;
using Action = Placement::Action;

// Covers the size and position choices in pairs. Position 0 gives (1, 1), 1 centres and 2 takes
// the user's x and y; size 1 maximises whatever the rest says, and -1 in either choice does
// nothing.
TEST(VideoPlacementRule, SizeAndPositionPairs) {
  const QSize screen(1024, 768);
  struct Case {
    int size, position;
    int w, h, x, y;
    Action action;
    QPoint topLeft;
    QSize resized;
  };
  // A centred corner is half the room left: (1024 - 321) / 2 = 351.5. A window larger than the
  // screen gets a negative corner, (1024 - 2000) / 2 = -488, and is not pushed back.
  const Case cases[] = {
      {0, 0, 640, 480, 30, 40, Action::Move, {1, 1}, {}},  // (1, 1), not (0, 0)
      {0, 1, 640, 480, 30, 40, Action::None, {}, {}},
      {0, 2, 640, 480, 30, 40, Action::Move, {30, 40}, {}},
      {2, 0, 640, 480, 30, 40, Action::MoveResize, {1, 1}, {640, 480}},
      {2, 1, 321, 323, 30, 40, Action::MoveResize, {352, 222}, {321, 323}},  // 351.5 → 352, 222.5 → 222
      {2, 1, 323, 321, 30, 40, Action::MoveResize, {350, 224}, {323, 321}},  // 350.5 → 350, 223.5 → 224
      {2, 1, 2000, 1000, 0, 0, Action::MoveResize, {-488, -116}, {2000, 1000}},
      {2, 2, 640, 480, -5, 9000, Action::MoveResize, {-5, 9000}, {640, 480}},  // used as they are
      {1, 0, 640, 480, 30, 40, Action::Maximise, {}, {}},
      {1, 1, 1, 1, 1, 1, Action::Maximise, {}, {}},
      {1, 2, -7, 0, 99, 99, Action::Maximise, {}, {}},
      {-1, 0, 640, 480, 30, 40, Action::None, {}, {}},  // no choice made
      {2, -1, 640, 480, 30, 40, Action::None, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " position " << c.position);
    const Placement p = video_placement::place(Choices{c.size, c.position, c.w, c.h, c.x, c.y}, screen);
    EXPECT_EQ(p.action, c.action);
    // The corner and the size are compared only for actions that use them; the other rows leave
    // them empty.
    if (c.action == Action::Move || c.action == Action::MoveResize) {
      EXPECT_EQ(p.topLeft, c.topLeft);
    }
    if (c.action == Action::MoveResize) {
      EXPECT_EQ(p.size, c.resized);
    }
  }
}

// The argument is the whole number to be halved: 701 gives 350.5 and so 350, -5 gives -2.5 and so
// -2. Always rounding up or away from zero would fail one of these.
TEST(VideoPlacementRule, HalvesRoundToEven) {
  const std::pair<long long, long long> cases[] = {
      {703, 352}, {701, 350}, {1, 0}, {3, 2}, {4, 2}, {0, 0},
      {-1, 0}, {-3, -2}, {-5, -2}, {-6, -3}, {-7, -4},
  };
  for (const auto& [n, half] : cases) EXPECT_EQ(video_placement::halfRoundedToEven(n), half) << n;
}

TEST(VideoPlacementRule, ExtremeUserNumbersDoNotOverflow) {
  // 1024 - INT_MIN does not fit an int; its half does.
  const Placement p = video_placement::place(Choices{2, 1, INT_MIN, INT_MAX, 0, 0}, QSize(1024, 768));
  // (1024 + 2147483648) / 2, which is exact.
  EXPECT_EQ(p.topLeft.x(), 1073742336);
  EXPECT_EQ(p.topLeft.y(), -1073741440);  // -1073741439.5 to the even neighbour
}

}  // namespace
