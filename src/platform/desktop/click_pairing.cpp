// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/click_pairing.h"

#include <utility>

// Pairs each click with the last unpaired one by the time between them: clicks at 0, 200 and 300
// ms with a 400 ms interval give Single, Double, Single.
ClickPairing::ClickPairing(std::function<int64_t()> now, std::function<int()> intervalMs)
    : now_(std::move(now)), intervalMs_(std::move(intervalMs)) {}

ClickPairing::Click ClickPairing::click() {
  const int64_t at = now_();
  if (waiting_ && at - firstAt_ <= intervalMs_()) {
    waiting_ = false;  // a third click starts anew
    return Click::Double;
  }
  waiting_ = true;
  firstAt_ = at;
  return Click::Single;
}
