// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/watchdog.h"

#include <chrono>
#include <csignal>

// Waits on a thread until the limit passes, then sends SIGCONT to each pid; the destructor sets
// cancelled_ under the mutex, wakes that thread and joins it.
Watchdog::Watchdog(std::vector<pid_t> stopped, int limitMs) {
  thread_ = std::thread([this, limitMs, stopped = std::move(stopped)] {
    std::unique_lock lock(mutex_);
    if (!cancel_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return cancelled_; })) {
      fired_ = true;
      for (pid_t pid : stopped) ::kill(pid, SIGCONT);
    }
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  cancel_.notify_all();
  thread_.join();
}
