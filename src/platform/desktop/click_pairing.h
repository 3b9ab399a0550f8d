// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells a double click from two single clicks where a tray reports every
// click alike: of two clicks within the double-click interval, the first is
// a single click and the second the double click.

#include <cstdint>
#include <functional>

class ClickPairing {
 public:
  enum class Click { Single, Double };
  // `now` gives milliseconds on a steady clock; `intervalMs` the longest
  // time between the two clicks of a double click.
  ClickPairing(std::function<int64_t()> now, std::function<int()> intervalMs);
  Click click();

 private:
  std::function<int64_t()> now_;
  std::function<int()> intervalMs_;
  bool waiting_ = false;  // a single click may still become a double click
  int64_t firstAt_ = 0;
};
