// SPDX-License-Identifier: GPL-3.0-or-later
// Double clicks on trays that report every click alike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/click_pairing.h"

namespace {

// In the last case 1500 comes 500 ms after 1000 and starts a new pair, 1850 is 350 ms after it and
// completes the pair, and 2300, 450 ms later, is single again. A completed pair is forgotten: 1200
// after 1000 and 1100 is single.
TEST(ClickPairing, TheSecondClickWithinTheIntervalIsTheDoubleClick) {
  struct Case {
    const char* what;
    std::vector<int64_t> at;  // times of the clicks, ms
    std::string expected;     // 's' single, 'd' double
  };
  const Case cases[] = {
      {"one click", {1000}, "s"},
      {"a double click", {1000, 1150}, "sd"},
      {"at the interval's end", {1000, 1400}, "sd"},
      {"just beyond it: two single clicks", {1000, 1401}, "ss"},
      {"a third click starts anew", {1000, 1100, 1200}, "sds"},
      {"two double clicks in a row", {1000, 1100, 1200, 1300}, "sdsd"},
      {"measured from the first click, not the last", {1000, 1500, 1850, 2300}, "ssds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int64_t now = 0;
    // The clock and the interval are passed in as functions, so the test sets the time through now
    // and never waits.
    ClickPairing pairing([&now] { return now; }, [] { return 400; });
    std::string got;
    for (int64_t at : c.at) {
      now = at;
      got += pairing.click() == ClickPairing::Click::Double ? 'd' : 's';
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
