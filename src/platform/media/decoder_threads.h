// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many threads a video's decoder gets. Left to itself, FFmpeg gives every
// video one thread per processor plus one, up to 16, each with its own copy of
// the decoder's state and frames in flight: a 640x360 clip on 15 cores held
// 22 MB more and waited for 16 frames before its first one came out. The
// count follows the picture's size instead: one thread per 640x360 of it, at
// least two, at most FFmpeg's own choice.

#include <QSize>

int decoderThreadsFor(QSize picture, int processors);
