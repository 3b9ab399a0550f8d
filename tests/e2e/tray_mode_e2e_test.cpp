// SPDX-License-Identifier: GPL-3.0-or-later
// Tray mode on a real desktop: Xvfb with openbox and an XEmbed tray host
// (trayer). Minimising hides both windows behind four icons; a double click
// on one of them brings the windows back, and so does the end of the tray.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"

namespace {

// Long enough for the window manager and the tray host on a slow machine.
constexpr int kWaitMs = 15000;

// A started helper program, ended with the test.
struct Helper {
  Helper(const QString& program, const QStringList& arguments) {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.waitForStarted(10000);
  }
  ~Helper() {
    process.kill();
    process.waitForFinished(5000);
  }
  QProcess process;
};

class TrayModeE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
    ASSERT_TRUE(ProgramUnderTest::waitForWindowManager(60000)) << "no window manager";
    tray_ = std::make_unique<Helper>(
        QStringLiteral("trayer"), QStringList{QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                              QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                              QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                                              QStringLiteral("true")});
    ASSERT_TRUE(waitUntil([] { return ProgramUnderTest::isManaged(QStringLiteral("panel")); }, kWaitMs))
        << "the tray host did not come up";
  }

  // Its visible windows other than its two: the tray icons.
  static QStringList trayIcons(const ProgramUnderTest& program) {
    QStringList windows = program.windows(QStringLiteral("^quorin$"), ProgramUnderTest::Match::Class);
    for (const QString& title : {QStringLiteral("^Mirtel Quorin$"), QStringLiteral("^Quorin - PlayList")})
      for (const QString& window : program.windows(title)) windows.removeAll(window);
    return windows;
  }

  std::unique_ptr<Helper> tray_;
};

TEST_F(TrayModeE2E, MinimiseHidesBothWindowsBehindFourIconsAndADoubleClickBringsThemBack) {
  ProgramUnderTest program;
  program.writeZeroSettingsFile();
  {
    // The tray option on in the settings file.
    QFile settings(program.settingsFolder() + QStringLiteral("/Mirtel Quorin.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadWrite));
    ASSERT_TRUE(settings.seek(1027));
    ASSERT_TRUE(settings.putChar(1));
  }
  program.start();
  ASSERT_TRUE(waitUntil([&] { return !program.windows(QStringLiteral("^Mirtel Quorin$")).isEmpty(); }, kWaitMs));
  ASSERT_TRUE(waitUntil([&] { return !program.windows(QStringLiteral("^Quorin - PlayList")).isEmpty(); }, kWaitMs));
  EXPECT_TRUE(trayIcons(program).isEmpty());

  const QString mainWindow = program.windows(QStringLiteral("^Mirtel Quorin$")).value(0);
  toolOutput(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), mainWindow});
  EXPECT_TRUE(waitUntil([&] { return program.windows(QStringLiteral("^Mirtel Quorin$|^Quorin - PlayList")).isEmpty(); },
                        kWaitMs))
      << "both windows hidden";
  ASSERT_TRUE(waitUntil([&] { return trayIcons(program).size() == 4; }, kWaitMs))
      << trayIcons(program).size() << " icons";

  const QString icon = trayIcons(program).value(1);
  toolOutput(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("10"), QStringLiteral("10"),
              QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
              QStringLiteral("60"), QStringLiteral("1")});
  EXPECT_TRUE(
      waitUntil([&] { return program.windows(QStringLiteral("^Mirtel Quorin$")) == QStringList{mainWindow}; }, kWaitMs))
      << "the main window is back";
  EXPECT_TRUE(waitUntil([&] { return !program.windows(QStringLiteral("^Quorin - PlayList")).isEmpty(); }, kWaitMs))
      << "the playlist window is back";
  EXPECT_TRUE(waitUntil([&] { return trayIcons(program).isEmpty(); }, kWaitMs));
  // Back as a normal window, not as an icon of the window manager.
  const QString state = ProgramUnderTest::windowState(mainWindow);
  EXPECT_FALSE(state.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))) << state.toStdString();

  // The tray host ends while the player is in the tray: the player comes back.
  toolOutput(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), mainWindow});
  ASSERT_TRUE(waitUntil([&] { return trayIcons(program).size() == 4; }, kWaitMs))
      << trayIcons(program).size() << " icons";
  tray_.reset();
  EXPECT_TRUE(
      waitUntil([&] { return program.windows(QStringLiteral("^Mirtel Quorin$")) == QStringList{mainWindow}; }, kWaitMs))
      << "the player stayed in a tray that is gone";
  EXPECT_TRUE(waitUntil([&] { return !program.windows(QStringLiteral("^Quorin - PlayList")).isEmpty(); }, kWaitMs));

  // As the close box does.
  toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), mainWindow});
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
