// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's thread count for a picture size on a number of processors.

#include <gtest/gtest.h>

#include "platform/media/decoder_threads.h"

namespace {

TEST(DecoderThreads, FollowThePictureSizeWithinFfmpegsOwnChoice) {
  struct Case {
    int width, height, processors, threads;
  };
  const Case cases[] = {
      {640, 360, 15, 2},    // the least: one thread decodes while another takes the next frame
      {160, 120, 15, 2},
      {641, 360, 15, 2},    // a little more than one unit still fits two
      {1280, 720, 15, 4},
      {1920, 1080, 15, 9},
      {3840, 2160, 15, 16},  // FFmpeg's own cap
      {7680, 4320, 64, 16},
      {1920, 1080, 3, 4},    // no more than FFmpeg gives: processors + 1
      {1920, 1080, 1, 2},
      {1920, 1080, 0, 2},    // processors unknown
      {0, 0, 15, 2},
      {-5, 100, 15, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decoderThreadsFor(QSize(c.width, c.height), c.processors), c.threads)
        << c.width << "x" << c.height << " on " << c.processors;
}

}  // namespace
