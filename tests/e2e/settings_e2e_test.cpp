// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with a stored settings file: the last playlist is opened,
// the stored language shows in the hints (read as a screen reader does), and
// closing the main window leaves the file as it was, byte for byte.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/file_bytes.h"
#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/screen_reader.h"

namespace {

// A settings record made by hand: English, a 10-point Arial, the given last
// playlist, and bytes in the padding and behind the strings that no field
// claims, so that any rewrite of them shows.
QByteArray storedRecord(const QString& lastPlaylist) {
  QByteArray b(2076, '\0');
  auto put = [&b](int at, const QByteArray& s) {
    b[at] = char(s.size());
    b.replace(at + 1, s.size(), s);
  };
  for (int i = 0; i < 2076; i += 97) b[i] = char(0x40 + i % 23);  // remains everywhere
  put(0, "Arial");
  b[256] = char(10);
  b[257] = char(1);  // English
  put(258, lastPlaylist.toUtf8());
  put(514, "/media");
  put(770, "/lists");
  b[1026] = char(0);
  b[1027] = char(0);
  b[1028] = char(2);
  b[1029] = char(0xA5);  // padding
  b[1030] = char(0x20);
  b[1031] = char(0x03);
  b[1032] = char(0x58);
  b[1033] = char(0x02);
  b[1034] = char(0);
  b[1035] = char(0x5A);  // padding
  for (int at : {1052, 1308, 1564, 1820}) put(at, "Reserv");
  return b;
}

TEST(SettingsE2E, StoredSettingsAreAppliedAndSurviveTheCloseUnchanged) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ProgramUnderTest program;
  const QString list = program.path(QStringLiteral("lists/e2e.qrl"));
  writeFileBytes(list, "/m/a.mp3//First\r\n/m/b.mp3//Second\r\n");
  const QString settings = program.settingsFolder() + QStringLiteral("/Mirtel Quorin.ini");
  const QByteArray stored = storedRecord(list);
  writeFileBytes(settings, stored);

  ScreenReader reader;
  program.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  program.start();
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  EXPECT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - e2e.qrl"), 15000)) << "the last playlist is opened";

  if (reader.ready()) {
    const QStringList english = {QStringLiteral("Play"),          QStringLiteral("Show\\hide PLAYLIST"),
                                 QStringLiteral("Volume"),        QStringLiteral("Single"),
                                 QStringLiteral("Load PLAYLIST"), QStringLiteral("Save PLAYLIST as ... "),
                                 QStringLiteral("Mive DOWN"),     QStringLiteral("Sorting by pathes")};
    const QStringList names = reader.waitForNames(english, 20000);
    for (const QString& name : english) EXPECT_TRUE(names.contains(name)) << name.toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("Воспроизведение")));
  } else {
    ADD_FAILURE() << "AT-SPI is not available: the hints could not be read";
  }

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  ASSERT_TRUE(program.waitForExit(15000));
  EXPECT_EQ(program.process().exitCode(), 0);
  EXPECT_EQ(fileBytes(settings), stored) << "the close stores what was read";
}

TEST(SettingsE2E, RunWithAMediaArgumentKeepsTheStoredSettings) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ProgramUnderTest program;
  const QString settings = program.settingsFolder() + QStringLiteral("/Mirtel Quorin.ini");
  const QByteArray stored = storedRecord(program.path(QStringLiteral("lists/e2e.qrl")));
  writeFileBytes(settings, stored);
  program.start({program.path(QStringLiteral("no-such-song.mp3"))});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  ASSERT_TRUE(program.waitForExit(15000));
  EXPECT_EQ(fileBytes(settings), stored);
}

TEST(SettingsE2E, AlwaysOnTopKeepsTheMainWindowShownAndAbove) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ProgramUnderTest program;
  program.writeZeroSettingsFile();
  program.start();
  const QString main = QStringLiteral("Mirtel Quorin");
  ASSERT_TRUE(program.waitForWindow(main, 15000));
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList"), 15000));

  // The options button, until the dialog shows (a click before the window
  // manager took the window may be lost; a second one only shows it again).
  QDeadlineTimer deadline(15000);
  while (program.windowsTitled(QStringLiteral("Options")).isEmpty() && !deadline.hasExpired()) {
    ProgramUnderTest::clickAt(program.windowsTitled(main).value(0), 247, 11);
    program.waitForWindow(QStringLiteral("Options"), 2000);
  }
  const QStringList options = program.windowsTitled(QStringLiteral("Options"));
  ASSERT_FALSE(options.isEmpty());
  EXPECT_FALSE(ProgramUnderTest::windowState(program.windowsTitled(main).value(0))
                   .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

  ProgramUnderTest::clickAt(options.first(), 15, 35);  // "Всегда на поверхности"
  EXPECT_TRUE(waitUntil(
      [&] {
        const QStringList shown = program.windowsTitled(main);
        return !shown.isEmpty() &&
               ProgramUnderTest::windowState(shown.first()).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
      },
      10000))
      << "the re-created main window is shown again, above the others";
  EXPECT_FALSE(program.windowsTitled(QStringLiteral("Quorin - PlayList")).isEmpty());
  const QStringList playlist = program.windowsTitled(QStringLiteral("Quorin - PlayList"));
  if (!playlist.isEmpty()) {
    EXPECT_FALSE(ProgramUnderTest::windowState(playlist.first()).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
  }

  program.closeWindow(main);
  ASSERT_TRUE(program.waitForExit(15000));
  EXPECT_EQ(program.process().exitCode(), 0);
}

}  // namespace
