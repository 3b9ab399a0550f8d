// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video output that worked in a run, kept for every later libmpv core of
// the run: on an X server without a GPU a second failed "gpu" attempt breaks
// the program's own X connection. The composition root holds one per run.

#include <QString>

struct VideoOutputMemory {
  QString settled;  // mpv's "current-vo" once a video has shown; empty before
};
