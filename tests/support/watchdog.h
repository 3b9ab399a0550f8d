// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Continues stopped processes (a frozen sound server) once a generous limit
// has passed, so that whatever they hold comes back and the test can fail
// instead of hanging. Ending the watchdog first cancels it.
//
//   Watchdog watchdog(server.freeze(), 30000);
//   ...
//   EXPECT_FALSE(watchdog.fired());

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

class Watchdog {
 public:
  Watchdog(std::vector<pid_t> stopped, int limitMs);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // The limit passed and the processes were continued.
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable cancel_;
  bool cancelled_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};
