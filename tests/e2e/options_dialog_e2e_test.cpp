// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog under a window manager (openbox): "Always on top" keeps
// the dialog in front of the playlist window, a minimised dialog comes back
// through the options button, and the close box acts as the Close button.

#include <gtest/gtest.h>

#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"
#include "support/screen_reader.h"

namespace {

class OptionsDialogE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
    ASSERT_TRUE(ProgramUnderTest::waitForWindowManager(60000)) << "no window manager";
    program.writeZeroSettingsFile();
    program.start();
    ASSERT_TRUE(waitUntil([&] { return !window(kMain).isEmpty() && !window(kPlaylist).isEmpty(); }, 20000));
  }

  // The program's visible window whose title matches, or "".
  QString window(const QString& pattern) const { return program.windows(pattern).value(0); }
  void clickOptionsButton() { ProgramUnderTest::clickAt(window(kMain), 247, 11); }
  bool mainAlwaysOnTop() {
    return ProgramUnderTest::windowState(window(kMain)).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
  }
  // Place in the window manager's stacking order, bottom first; -1: not there.
  static int stackingPlace(const QString& window) {
    const QString list =
        toolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const QStringList ids = list.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < ids.size(); ++i)
      if (ids[i].trimmed().toULongLong(nullptr, 16) == window.toULongLong()) return i;
    return -1;
  }

  const QString kMain = QStringLiteral("^Mirtel Quorin$");
  const QString kPlaylist = QStringLiteral("^Quorin - PlayList");
  const QString kOptions = QStringLiteral("^Options$");
  ProgramUnderTest program;
};

TEST_F(OptionsDialogE2E, AlwaysOnTopMinimiseAndTheCloseBox) {
  clickOptionsButton();
  ASSERT_TRUE(waitUntil([&] { return !window(kOptions).isEmpty(); }, 15000));
  const QString options = window(kOptions);

  // "Always on top": the main window goes above all, the dialog stays in
  // front of the playlist window.
  ProgramUnderTest::clickAt(options, 20, 35);
  EXPECT_TRUE(waitUntil([&] { return mainAlwaysOnTop(); }, 15000));
  EXPECT_TRUE(waitUntil([&] { return stackingPlace(options) > stackingPlace(window(kPlaylist)); }, 15000))
      << "the dialog went behind the playlist window";
  EXPECT_FALSE(window(kPlaylist).isEmpty());

  // Minimised by the window manager, the dialog comes back through the options button.
  toolOutput(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), options});
  ASSERT_TRUE(waitUntil([&] { return window(kOptions).isEmpty(); }, 15000));
  clickOptionsButton();
  EXPECT_TRUE(waitUntil([&] { return !window(kOptions).isEmpty(); }, 15000)) << "the options button left it minimised";

  // The window manager's close box: the Close button, its undo included.
  toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window(kOptions)});
  EXPECT_TRUE(waitUntil([&] { return window(kOptions).isEmpty(); }, 15000));
  EXPECT_TRUE(waitUntil([&] { return !mainAlwaysOnTop(); }, 15000)) << "the close box kept the unsaved change";

  toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window(kMain)});
  EXPECT_TRUE(program.waitForExit(15000));
}

// A screen reader toggles "Центр" while the size is "Стандарт": the position
// falls back to "Слева вверху", as a click does, and only one stays checked.
TEST(OptionsDialogScreenReaderE2E, ToggleOnCentreWithStandardSizeFallsBackToLeftTop) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ASSERT_TRUE(ProgramUnderTest::waitForWindowManager(60000)) << "no window manager";
  ScreenReader reader;
  ASSERT_TRUE(reader.ready()) << "AT-SPI is not available: the dialog could not be read";
  ProgramUnderTest program;
  program.writeZeroSettingsFile();
  program.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  program.start();
  ASSERT_TRUE(waitUntil([&] { return !program.windows(QStringLiteral("^Mirtel Quorin$")).isEmpty(); }, 20000));
  ProgramUnderTest::clickAt(program.windows(QStringLiteral("^Mirtel Quorin$")).value(0), 247, 11);  // options
  ASSERT_TRUE(waitUntil([&] { return !program.windows(QStringLiteral("^Options$")).isEmpty(); }, 15000));
  const QStringList before = {QStringLiteral("Стандарт*"), QStringLiteral("Слева вверху*"), QStringLiteral("Центр")};
  QStringList shown = reader.waitForChoices(before, 20000);
  for (const QString& wanted : before) ASSERT_TRUE(shown.contains(wanted)) << shown.join(QStringLiteral(" ; ")).toStdString();

  reader.toggle(QStringLiteral("Центр"));
  // The program handles the actions in order: once the second shows, the first is done.
  reader.toggle(QStringLiteral("Опускать в трей"));
  const QStringList after = {QStringLiteral("Опускать в трей*"), QStringLiteral("Стандарт*"),
                             QStringLiteral("Слева вверху*"), QStringLiteral("Центр")};
  shown = reader.waitForChoices(after, 20000);
  for (const QString& wanted : after) EXPECT_TRUE(shown.contains(wanted)) << shown.join(QStringLiteral(" ; ")).toStdString();

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
