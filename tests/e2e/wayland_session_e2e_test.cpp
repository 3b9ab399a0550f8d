// SPDX-License-Identifier: GPL-3.0-or-later
// The program in a Wayland session: weston (headless backend) with XWayland,
// the way GNOME and Plasma run X11 programs. weston starts XWayland when the
// first X client connects; the program sees WAYLAND_DISPLAY and DISPLAY as it
// would there, runs through XWayland, and its sound goes to the test's sound
// server. The session bus is the test services' one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/file_bytes.h"
#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"
#include "support/sink_recording.h"

namespace {

constexpr int kWaitMs = 20000;

class WestonSession {
 public:
  ~WestonSession() {
    if (weston_.state() == QProcess::NotRunning) return;
    weston_.terminate();
    if (!weston_.waitForFinished(10000)) weston_.kill();
    weston_.waitForFinished(5000);
  }

  // True once weston runs and has named the X display of its XWayland.
  bool start() {
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    weston_.setProcessEnvironment(env);
    weston_.setProcessChannelMode(QProcess::MergedChannels);
    weston_.setStandardOutputFile(log());
    weston_.start(QStringLiteral("weston"),
                  {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
                   QStringLiteral("--socket=quorin-wayland"), QStringLiteral("--width=1280"),
                   QStringLiteral("--height=1024"), QStringLiteral("--idle-time=0"), QStringLiteral("--log=") + log()});
    if (!weston_.waitForStarted(10000)) return false;
    const QRegularExpression listening(QStringLiteral("xserver listening on display (:[0-9]+)"));
    return waitUntil(
        [&] {
          QFile file(log());
          if (!file.open(QIODevice::ReadOnly)) return false;
          const QRegularExpressionMatch m = listening.match(QString::fromUtf8(file.readAll()));
          if (m.hasMatch()) display_ = m.captured(1);
          return m.hasMatch() || weston_.state() == QProcess::NotRunning;
        },
        kWaitMs) &&
           !display_.isEmpty();
  }

  QString log() const { return runtime_.filePath(QStringLiteral("weston.log")); }
  // Absolute, so the program keeps an XDG_RUNTIME_DIR of its own.
  QString waylandDisplay() const { return runtime_.filePath(QStringLiteral("quorin-wayland")); }
  const QString& xDisplay() const { return display_; }

 private:
  QTemporaryDir runtime_;
  QProcess weston_;
  QString display_;
};

bool westonAvailable() {
  return !QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty();
}

TEST(WaylandSessionE2E, BothWindowsShowThroughXWaylandAndAListIsHeard) {
  if (!westonAvailable()) GTEST_SKIP() << "needs weston and Xwayland (scripts/install-deps)";
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "needs the test services' sound server";
  const QString tone = MediaFixtures::tone(4.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(tone.isEmpty()) << "sox could not make the tone";

  WestonSession session;
  ASSERT_TRUE(session.start()) << "weston with XWayland did not come up; its log is " << session.log().toStdString();
  // The X tools of the test look at XWayland from here on, as the program
  // does: this process is the test's alone.
  qputenv("DISPLAY", session.xDisplay().toLocal8Bit());

  PrivateSink sink;
  ASSERT_TRUE(sink.loaded());
  SinkRecording recording;
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";

  ProgramUnderTest program;
  const QString list = program.path(QStringLiteral("wayland.qrl"));
  ASSERT_NO_FATAL_FAILURE(writeFileBytes(list, QFile::encodeName(tone) + "//tone\r\n"));
  program.writeZeroSettingsFile();
  program.environment().insert(QStringLiteral("WAYLAND_DISPLAY"), session.waylandDisplay());
  program.environment().insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
  program.environment().insert(QStringLiteral("DISPLAY"), session.xDisplay());
  program.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
  program.start({list});

  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), kWaitMs)) << "no main window on XWayland";
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - wayland.qrl"), kWaitMs))
      << "no playlist window on XWayland";

  // Play, as the desktop's media keys and player widgets ask it there: over
  // MPRIS. weston's headless seat has no pointer or keyboard to click or type
  // with, and XWayland does not let xdotool move the pointer.
  ASSERT_TRUE(waitUntil(
      [&] {
        return toolOutput(QStringLiteral("playerctl"), {QStringLiteral("--list-all")})
            .contains(QStringLiteral("quorin"));
      },
      kWaitMs))
      << "the player is not on the session bus";
  toolOutput(QStringLiteral("playerctl"), {QStringLiteral("--player=quorin"), QStringLiteral("play")});
  std::pair<int, int> heard;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& stretch : recording.soundStretches(100))
          if (stretchMs(stretch) >= 1000) heard = stretch;
        return stretchMs(heard) >= 1000;
      },
      kWaitMs))
      << "no second of the list's tone reached the sink";
  const auto frequency = recording.frequency(heard, program.path(QStringLiteral("heard.raw")));
  ASSERT_TRUE(frequency.has_value()) << "sox could not measure the tone";
  EXPECT_NEAR(*frequency, 440.0, 22.0);

  program.kill();
}

}  // namespace
