// SPDX-License-Identifier: GPL-3.0-or-later
// Levels 0..65535 onto an ALSA element's own volume range and back.

#include <gtest/gtest.h>

#include "platform/mixer/alsa_mixer.h"

namespace {

using mixer_levels::levelFromRaw;
using mixer_levels::rawFromLevel;

TEST(VolumeLevels, ALevelSetReadsBackTheSameWhereTheRangeAllows) {
  struct Range {
    long min, max;
  } ranges[] = {{0, 65536}, {0, 65535}, {-1000, 99000}, {0, 1 << 20}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max));
    EXPECT_EQ(rawFromLevel(0, r.min, r.max), r.min);
    EXPECT_EQ(rawFromLevel(65535, r.min, r.max), r.max);
    for (int level = 0; level <= 65535; ++level) {
      const long raw = rawFromLevel(level, r.min, r.max);
      ASSERT_EQ(levelFromRaw(raw, r.min, r.max), level) << "level " << level;
    }
  }
}

TEST(VolumeLevels, SmallRangesAreLinearAndSettle) {
  // A sound card with 88 steps: each level lands on its nearest step, and a
  // level read back from a step is set to that same step again.
  const long min = 0, max = 87;
  for (int level = 0; level <= 65535; level += 97) {
    const long raw = rawFromLevel(level, min, max);
    EXPECT_LE(std::abs(double(raw) - level * 87.0 / 65535.0), 0.5) << level;
    const int back = levelFromRaw(raw, min, max);
    EXPECT_EQ(rawFromLevel(back, min, max), raw) << level;
  }
  EXPECT_EQ(levelFromRaw(87, min, max), 65535);
  EXPECT_EQ(levelFromRaw(-10, -10, 0), 0);
}

TEST(VolumeLevels, OutOfRangeInputIsClamped) {
  struct Case {
    long raw;
    int level;
  } reads[] = {{98304, 65535}, {-5, 0}, {65536, 65535}};
  for (const Case& c : reads) EXPECT_EQ(levelFromRaw(c.raw, 0, 65536), c.level) << c.raw;
  EXPECT_EQ(rawFromLevel(70000, 0, 100), 100);
  EXPECT_EQ(rawFromLevel(-1, 0, 100), 0);
  // A range of one value has no volume to speak of; nothing divides by zero.
  EXPECT_EQ(levelFromRaw(5, 5, 5), 0);
  EXPECT_EQ(rawFromLevel(30000, 5, 5), 5);
}

}  // namespace
