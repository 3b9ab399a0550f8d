// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first text a window lays out (an empty line edit will do) loads the
// font configuration: some 60 files parsed and the font caches mapped, a few
// milliseconds on the one thread that builds the windows. Loaded on a thread
// of its own from the start of the program, it is ready, or nearly so, when
// the first window needs it. The end of the owner waits for that thread.

#include <thread>

namespace fonts {
class WarmUp {
 public:
  WarmUp();
  ~WarmUp();
  WarmUp(const WarmUp&) = delete;
  WarmUp& operator=(const WarmUp&) = delete;

 private:
  std::thread thread_;
};
}  // namespace fonts
