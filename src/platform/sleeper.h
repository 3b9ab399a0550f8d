// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocking waits on the GUI thread (the end-of-medium second, the move steps).
// Tests replace it so that nothing waits.

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleepMs(int milliseconds) = 0;
};

class ThreadSleeper : public Sleeper {
 public:
  void sleepMs(int milliseconds) override;
};
