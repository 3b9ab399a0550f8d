// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work over every entry of a long list, split into slices that run at once on
// a pool of threads kept between commands (starting threads for each command
// costs more than a slice): the commands at 65,535 entries stay well under
// the time a user notices.

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <thread>

namespace parallel {

inline QThreadPool& pool() {
  static QThreadPool threads;
  return threads;
}

// Runs job(0) .. job(count - 1); job(0) on the calling thread, the others on
// the pool. Returns when all are done.
template <class Job>
void run(int count, Job job) {
  QSemaphore done;
  for (int i = 1; i < count; ++i)
    pool().start([&job, &done, i] {
      job(i);
      done.release();
    });
  if (count > 0) job(0);
  if (count > 1) done.acquire(count - 1);
}

// How many slices n items are worth: one for short lists, where threads cost
// more than they save.
inline int slicesFor(int n) {
  if (n < 4096) return 1;
  return std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
}

}  // namespace parallel
