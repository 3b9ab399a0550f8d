// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package: built with cpack from this build, installed with dpkg,
// its desktop entry validated, and the installed program driven through its
// MPRIS service by playerctl until its tone arrives at the test's null sink.
// Needs root, the test desktop and sound server (scripts/with-test-services).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/media_fixtures.h"
#include "support/private_bus.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"
#include "support/sink_recording.h"

namespace {

ToolResult playerctl(const PrivateBus& bus, const QStringList& arguments) {
  return runTool(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=quorin")} + arguments, 20000,
                 bus.environment());
}

// Installs the package for the test and removes it afterwards, unless it was
// installed before.
class InstalledPackage {
 public:
  explicit InstalledPackage(const QString& deb) {
    const ToolResult before = runTool(QStringLiteral("dpkg-query"),
                                      {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("quorin")});
    wasInstalled_ = before.exitCode == 0 && before.out.contains(QStringLiteral("installed"));
    result = runTool(QStringLiteral("dpkg"), {QStringLiteral("-i"), deb}, 120000);
  }
  ~InstalledPackage() {
    if (!wasInstalled_) runTool(QStringLiteral("dpkg"), {QStringLiteral("-r"), QStringLiteral("quorin")}, 120000);
  }
  ToolResult result;

 private:
  bool wasInstalled_ = false;
};

QString missingTool() {
  for (const char* tool : {"cpack", "dpkg", "desktop-file-validate", "dbus-daemon", "playerctl", "parecord", "sox"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return QString::fromLatin1(tool);
  return {};
}

TEST(PackageE2E, TheInstalledProgramPlaysWhenDrivenThroughMpris) {
  if (!ProgramUnderTest::desktopAndSoundAvailable())
    GTEST_SKIP() << "needs the test desktop and sound server (scripts/with-test-services)";
  if (geteuid() != 0) GTEST_SKIP() << "installing the package needs root";
  if (const QString tool = missingTool(); !tool.isEmpty()) GTEST_SKIP() << "missing " << tool.toStdString();

  // Build the package from this build tree, into a folder of the test's own.
  QTemporaryDir work;
  const QString buildDir = QFileInfo(QStringLiteral(QUORIN_BINARY)).absolutePath();
  const ToolResult cpack = runTool(QStringLiteral("cpack"),
                                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                    buildDir + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), work.path()},
                                   180000);
  ASSERT_EQ(cpack.exitCode, 0) << cpack.out.toStdString();
  const QStringList debs = QDir(work.path()).entryList({QStringLiteral("quorin_*.deb")}, QDir::Files);
  ASSERT_EQ(debs.size(), 1) << cpack.out.toStdString();

  InstalledPackage package(work.filePath(debs.first()));
  ASSERT_EQ(package.result.exitCode, 0) << package.result.out.toStdString();
  for (const char* file : {"/usr/bin/quorin", "/usr/share/icons/hicolor/scalable/apps/quorin.svg",
                           "/usr/share/icons/hicolor/128x128/apps/quorin.png"})
    EXPECT_TRUE(QFileInfo::exists(QString::fromLatin1(file))) << file;
  const QString entry = QStringLiteral("/usr/share/applications/quorin.desktop");
  const ToolResult validate = runTool(QStringLiteral("desktop-file-validate"), {entry});
  EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString();
  EXPECT_EQ(validate.out, QString()) << "no warnings either";

  // The installed program with a one-entry list: it starts without playing.
  // Long enough that no round of playerctl, however slow, meets its end.
  const QString tone = MediaFixtures::tone(60.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(tone.isEmpty());
  // A bus of the test's own: other tests' players claim the same name on the shared one.
  PrivateBus bus;
  ASSERT_TRUE(bus.isRunning());
  // A sink of the test's own, kept running by the recording's stream of
  // zeros: an idle null sink hands its monitor out late, in large blocks.
  PrivateSink sink;
  ASSERT_TRUE(sink.loaded());
  SinkRecording recording;
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
  ProgramUnderTest program;
  // The installed entry is the one that names the program for ".qrl".
  program.seeTheSystemsAssociations();
  program.writeZeroSettingsFile();
  program.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  program.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
  const QString list = program.path(QStringLiteral("tone.qrl"));
  {
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QFile::encodeName(tone) + "//Tone\r\n");
  }
  QProcess& quorin = program.process();
  quorin.setProcessEnvironment(program.environment());
  quorin.setWorkingDirectory(program.path(QString()));
  quorin.start(QStringLiteral("/usr/bin/quorin"), {list});
  ASSERT_TRUE(quorin.waitForStarted(10000));
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  ASSERT_TRUE(waitUntil([&] { return playerctl(bus, {QStringLiteral("status")}).exitCode == 0; }, 15000))
      << "the service never came up";
  EXPECT_EQ(playerctl(bus, {QStringLiteral("status")}).out, QStringLiteral("Stopped"));

  ASSERT_EQ(playerctl(bus, {QStringLiteral("play")}).exitCode, 0);
  // Until a second of the tone has played.
  EXPECT_TRUE(waitUntil([&] { return playerctl(bus, {QStringLiteral("position")}).out.toDouble() >= 1.0; }, 15000));
  EXPECT_EQ(playerctl(bus, {QStringLiteral("status")}).out, QStringLiteral("Playing"));
  EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:title")}).out, QStringLiteral("Tone"));
  // A second of the tone reached the ear, not only the program's clock.
  EXPECT_TRUE(waitUntil([&] { return !recording.soundStretches(100).empty(); }, 10000)) << "no tone at the sink";

  // Pause and resume on the real device, as the media keys do.
  ASSERT_EQ(playerctl(bus, {QStringLiteral("play-pause")}).exitCode, 0);
  EXPECT_TRUE(waitUntil([&] { return playerctl(bus, {QStringLiteral("status")}).out == QStringLiteral("Paused"); },
                        10000));
  const double pausedAt = playerctl(bus, {QStringLiteral("position")}).out.toDouble();
  ASSERT_EQ(playerctl(bus, {QStringLiteral("play-pause")}).exitCode, 0);
  EXPECT_TRUE(waitUntil(
      [&] { return playerctl(bus, {QStringLiteral("position")}).out.toDouble() >= pausedAt + 0.3; }, 10000));
  EXPECT_EQ(playerctl(bus, {QStringLiteral("status")}).out, QStringLiteral("Playing"));

  // Quit ends the program as its close box does (the list is unchanged: no question).
  const ToolResult quit = runTool(
      QStringLiteral("dbus-send"),
      {QStringLiteral("--session"), QStringLiteral("--type=method_call"), QStringLiteral("--dest=org.mpris.MediaPlayer2.quorin"),
       QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Quit")},
      20000, bus.environment());
  EXPECT_EQ(quit.exitCode, 0) << quit.out.toStdString();
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
