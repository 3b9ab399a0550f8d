// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist's two lists read over AT-SPI, as a screen reader reads them:
// each its own column, one item per entry, with the shared selection, and
// following the list when an entry moves.

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/program_under_test.h"
#include "support/screen_reader.h"

namespace {

std::string joined(const QStringList& lines) { return lines.join(QStringLiteral(" ; ")).toStdString(); }

TEST(PlaylistScreenReaderE2E, EachListReadsItsOwnColumnAndTheSharedSelection) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ScreenReader reader;
  ASSERT_TRUE(reader.ready()) << "AT-SPI is not available: the lists could not be read";
  ProgramUnderTest program;
  program.writeZeroSettingsFile();
  const QString list = program.path(QStringLiteral("reader.qrl"));
  writeFileBytes(list, "/m/a.mp3//First\r\n/m/b.mp3//Second\r\n/m/c.mp3//Third\r\n");
  program.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  program.start({list});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - reader.qrl"), 15000));

  // A list just read stands on its first entry, selected.
  const QStringList opened = {QStringLiteral("/m/a.mp3*|/m/b.mp3|/m/c.mp3"), QStringLiteral("First*|Second|Third")};
  QStringList shown = reader.waitForLists(opened, 20000);
  for (const QString& wanted : opened) EXPECT_TRUE(shown.contains(wanted)) << joined(shown);

  // Selected by the reader in the descriptions, the entry shows selected in both.
  reader.selectRow(QStringLiteral("First"), 2);
  const QStringList both = {QStringLiteral("/m/a.mp3*|/m/b.mp3|/m/c.mp3*"), QStringLiteral("First*|Second|Third*")};
  shown = reader.waitForLists(both, 20000);
  for (const QString& wanted : both) EXPECT_TRUE(shown.contains(wanted)) << joined(shown);

  // Moved up by the reader's press, the entry takes its selection along, and
  // both lists read the new order.
  reader.selectRow(QStringLiteral("First"), 0, false);
  const QStringList last = {QStringLiteral("/m/a.mp3|/m/b.mp3|/m/c.mp3*"), QStringLiteral("First|Second|Third*")};
  shown = reader.waitForLists(last, 20000);
  for (const QString& wanted : last) EXPECT_TRUE(shown.contains(wanted)) << joined(shown);
  reader.press({QStringLiteral("Move UP"), QStringLiteral("Переместить ВВЕРХ")});
  const QStringList moved = {QStringLiteral("/m/a.mp3|/m/c.mp3*|/m/b.mp3"), QStringLiteral("First|Third*|Second")};
  shown = reader.waitForLists(moved, 20000);
  for (const QString& wanted : moved) EXPECT_TRUE(shown.contains(wanted)) << joined(shown);

  program.kill();  // the changed list would ask to be saved
}

}  // namespace
