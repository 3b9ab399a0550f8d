// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/device_checks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/errors.h"
#include "platform/media/media_device.h"
#include "support/media_fixtures.h"

// Shared assertions over a media device: one seeks, sees that the position stands for 300 ms and
// then samples it while playing, the other turns a thrown error into its text.
void expectSeekHoldsAndPlaysOnFrom(MediaDevice& device, int64_t target, int64_t playOnMs) {
  SCOPED_TRACE(target);
  device.seek(target);
  EXPECT_EQ(device.position(), target);
  EXPECT_FALSE(waitUntil([&] { return device.position() != target; }, 300)) << "moved after a seek";
  device.play();
  int64_t lowest = target;
  // Each poll also updates lowest, so a brief dip is kept: samples 1000, 980, 1300 for target 1000
  // leave 980 and fail below.
  ASSERT_TRUE(waitUntil(
      [&] {
        lowest = std::min(lowest, device.position());
        return device.position() >= target + playOnMs;
      },
      5000))
      << device.position();
  EXPECT_GE(lowest, target) << "played from before the target";
}

QString openErrorOf(MediaDevice& device, const QString& path) {
  try {
    device.open(path);
  } catch (const QuorinError& e) {
    return e.text();
  }
  return QString();
}
