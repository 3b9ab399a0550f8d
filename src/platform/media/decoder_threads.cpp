// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/decoder_threads.h"

#include <algorithm>

// Rounds the picture's pixels up to whole 640x360 shares and clamps the count: 1280x720 gives 4,
// but 2 on a single processor.
int decoderThreadsFor(QSize picture, int processors) {
  constexpr qint64 kPixelsPerThread = 640 * 360;
  constexpr int kFfmpegMost = 16;  // FFmpeg's own cap when it chooses
  // The outer max keeps clamp's upper bound from falling below its lower one, which would be
  // undefined.
  const int most = std::max(2, std::min(std::max(processors, 1) + 1, kFfmpegMost));
  const qint64 pixels = qint64(std::max(picture.width(), 0)) * std::max(picture.height(), 0);
  const qint64 wanted = (pixels + kPixelsPerThread - 1) / kPixelsPerThread;
  return int(std::clamp<qint64>(wanted, 2, most));
}
