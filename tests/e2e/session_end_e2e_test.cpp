// SPDX-License-Identifier: GPL-3.0-or-later
// The real program ended by SIGTERM, SIGHUP and SIGINT after a sort changed
// its list: it ends by itself, writes its settings, keeps the changed list as
// a recovery copy beside (never over) the user's file, and the next start
// offers that copy and removes it once answered.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <csignal>

#include "settings/settings_record.h"
#include "support/file_bytes.h"
#include "support/program_under_test.h"
#include "support/screen_reader.h"

namespace {

// Two tests drive the program through the screen reader and then compare the files it leaves
// behind, byte for byte. The first opens a list, sorts it and sends a signal, once for each of
// three signals. The second starts from the other end: it plants the recovery files by hand,
// answers the question at the start, and ends the program to see the copy written anew. Both use
// the same byte constants and recovery path, so what the first expects to be written is what the
// second offers.
std::string joined(const QStringList& lines) { return lines.join(QStringLiteral(" ; ")).toStdString(); }

// The paths stand in descending order, so that sorting really changes the bytes and the recovery
// copy can be told from the user's file.
const QByteArray kOwnBytes = "/m/b.mp3//B\r\n/m/a.mp3//A\r\n";
const QByteArray kSortedBytes = "/m/a.mp3//A\r\n/m/b.mp3//B\r\n";
// One string per list, entries parted by bars. No entry carries the star of a selected one, so a
// freshly loaded list, with its first entry starred, does not match.
const QStringList kSortedLists = {QStringLiteral("/m/a.mp3|/m/b.mp3"), QStringLiteral("A|B")};

QString recoveryList(const ProgramUnderTest& program) {
  return program.stateFolder() + QStringLiteral("/mirtel-quorin/unsaved-playlist.qrl");
}

TEST(SessionEndE2E, EachTerminationSignalWritesTheSettingsAndKeepsTheChangedList) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ScreenReader reader;
  ASSERT_TRUE(reader.ready()) << "AT-SPI is not available: the list could not be changed";
  // Each signal gets its own program. A failed ASSERT leaves the whole test, so the signals after
  // it are then not tried.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    ProgramUnderTest program;
    const QString list = program.path(QStringLiteral("my lists/Ёлка.qrl"));
    writeFileBytes(list, kOwnBytes);
    program.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    program.start({list});
    ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - Ёлка.qrl"), 15000));
    // The result is not checked here: if the button never appears, the sorted lists asserted below
    // do not appear either.
    reader.waitForNames({QStringLiteral("Сортировка по путям")}, 20000);
    reader.press({QStringLiteral("Сортировка по путям")});
    const QStringList shown = reader.waitForLists(kSortedLists, 20000);
    for (const QString& wanted : kSortedLists) ASSERT_TRUE(shown.contains(wanted)) << joined(shown);

    ::kill(pid_t(program.process().processId()), signal);
    ASSERT_TRUE(program.waitForExit(15000));
    // QProcess reports CrashExit for a process killed by a signal, so the signal's default action
    // would fail here.
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << "ended by itself, not by the signal";
    EXPECT_EQ(program.process().exitCode(), 0);

    const QByteArray settings = fileBytes(program.settingsFolder() + QStringLiteral("/Mirtel Quorin.ini"));
    // Asserted before the record is filled, so that a missing or short file stops the test here.
    ASSERT_EQ(settings.size(), 2076) << "the settings are written";
    SettingsRecord record;
    record.overwrite(settings);
    EXPECT_EQ(record.lastPlaylist(), list) << "with the list as the last playlist";
    EXPECT_EQ(fileBytes(list), kOwnBytes) << "the user's file is not written";
    EXPECT_EQ(fileBytes(recoveryList(program)), kSortedBytes);
  }
}

TEST(SessionEndE2E, TheNextStartOffersTheKeptListAndRemovesIt) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ScreenReader reader;
  ASSERT_TRUE(reader.ready()) << "AT-SPI is not available: the question could not be answered";
  ProgramUnderTest program;
  program.writeZeroSettingsFile();
  const QString list = program.path(QStringLiteral("own.qrl"));
  writeFileBytes(list, kOwnBytes);
  writeFileBytes(recoveryList(program), kSortedBytes);
  // The origin file holds the path of the user's list, whose name the window title must show
  // below.
  writeFileBytes(program.stateFolder() + QStringLiteral("/mirtel-quorin/unsaved-playlist.origin"), list.toUtf8());
  program.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  // Started without a list, so the entries read below cannot come from an argument.
  program.start();

  reader.waitForNames({QStringLiteral("Yes"), QStringLiteral("Да")}, 20000);
  reader.press({QStringLiteral("Yes"), QStringLiteral("Да")});
  EXPECT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - own.qrl"), 15000));
  // As a load leaves it: the first entry selected.
  const QStringList opened = {QStringLiteral("/m/a.mp3*|/m/b.mp3"), QStringLiteral("A*|B")};
  const QStringList shown = reader.waitForLists(opened, 20000);
  for (const QString& wanted : opened) EXPECT_TRUE(shown.contains(wanted)) << joined(shown);
  // Checked while the program still runs: with the planted copy gone, the one found after SIGTERM
  // must be newly written.
  EXPECT_FALSE(QFile::exists(recoveryList(program))) << "removed once answered";

  // Still marked as changed: the next end keeps it again.
  ::kill(pid_t(program.process().processId()), SIGTERM);
  ASSERT_TRUE(program.waitForExit(15000));
  EXPECT_EQ(fileBytes(recoveryList(program)), kSortedBytes);
  EXPECT_EQ(fileBytes(list), kOwnBytes);
}

}  // namespace
