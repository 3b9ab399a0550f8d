// Tray mode on a real desktop: Xvfb with openbox and an XEmbed tray host
// (trayer). Minimising hides both windows behind four icons; a double click
// on one of them brings the windows back, and so does the end of the tray.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/program_under_test.h"

namespace {

QString run(const QString& program, const QStringList& arguments) { return ProgramUnderTest::run(program, arguments); }

// Polls a condition against the X tools until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
  QDeadlineTimer deadline(timeoutMs);
  do {
    if (condition()) return true;
  } while (!deadline.hasExpired());
  return false;
}

bool managed(const QString& title) {
  for (const QString& line : run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split(QLatin1Char('\n')))
    if (line.section(QLatin1Char(' '), 3, -1, QString::SectionSkipEmpty) == title) return true;
  return false;
}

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
    ASSERT_TRUE(waitUntil([] { return managed(QStringLiteral("panel")); })) << "the tray host did not come up";
  }

  // Visible windows of the program under test (other tests may run beside
  // this one on the same display) whose name or class matches.
  static QStringList windowsOf(ProgramUnderTest& program, const char* criterion, const QString& pattern) {
    return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(program.process().processId()),
                                           QString::fromLatin1(criterion), pattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // Its visible windows other than its two: the tray icons.
  static QStringList trayIcons(ProgramUnderTest& program) {
    QStringList windows = windowsOf(program, "--class", QStringLiteral("^quorin$"));
    for (const QString& title : {QStringLiteral("^Mirtel Quorin$"), QStringLiteral("^Quorin - PlayList")})
      for (const QString& window : windowsOf(program, "--name", title)) windows.removeAll(window);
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
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(program, "--name", QStringLiteral("^Mirtel Quorin$")).isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return !windowsOf(program, "--name", QStringLiteral("^Quorin - PlayList")).isEmpty(); }));
  EXPECT_TRUE(trayIcons(program).isEmpty());

  const QString mainWindow = windowsOf(program, "--name", QStringLiteral("^Mirtel Quorin$")).value(0);
  run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), mainWindow});
  EXPECT_TRUE(waitUntil([&] {
    return windowsOf(program, "--name", QStringLiteral("^Mirtel Quorin$|^Quorin - PlayList")).isEmpty();
  })) << "both windows hidden";
  ASSERT_TRUE(waitUntil([&] { return trayIcons(program).size() == 4; })) << trayIcons(program).size() << " icons";

  const QString icon = trayIcons(program).value(1);
  run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("10"),
                                  QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("--repeat"),
                                  QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
  EXPECT_TRUE(waitUntil([&] { return windowsOf(program, "--name", QStringLiteral("^Mirtel Quorin$")) == QStringList{mainWindow}; }))
      << "the main window is back";
  EXPECT_TRUE(waitUntil([&] { return !windowsOf(program, "--name", QStringLiteral("^Quorin - PlayList")).isEmpty(); }))
      << "the playlist window is back";
  EXPECT_TRUE(waitUntil([&] { return trayIcons(program).isEmpty(); }));
  // Back as a normal window, not as an icon of the window manager.
  const QString state = run(QStringLiteral("xprop"), {QStringLiteral("-id"), mainWindow,
                                                      QStringLiteral("_NET_WM_STATE")});
  EXPECT_FALSE(state.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))) << state.toStdString();

  // The tray host ends while the player is in the tray: the player comes back.
  run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), mainWindow});
  ASSERT_TRUE(waitUntil([&] { return trayIcons(program).size() == 4; })) << trayIcons(program).size() << " icons";
  tray_.reset();
  EXPECT_TRUE(waitUntil([&] { return windowsOf(program, "--name", QStringLiteral("^Mirtel Quorin$")) == QStringList{mainWindow}; }))
      << "the player stayed in a tray that is gone";
  EXPECT_TRUE(waitUntil([&] { return !windowsOf(program, "--name", QStringLiteral("^Quorin - PlayList")).isEmpty(); }));

  // As the close box does.
  run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), mainWindow});
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
