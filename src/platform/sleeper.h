// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocking waits on the GUI thread (the end-of-medium second, the move steps).
// Tests replace it so that nothing waits.

#include <QElapsedTimer>

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleepMs(int milliseconds) = 0;
  // What is left of a wait of milliseconds that began at since.
  virtual void sleepRestOf(const QElapsedTimer& since, int milliseconds) {
    sleepMs(milliseconds - int(since.elapsed()));
  }
};

class ThreadSleeper : public Sleeper {
 public:
  void sleepMs(int milliseconds) override;
};
