// The playlist's two lists read over AT-SPI, as a screen reader reads them:
// each its own column, one item per entry, with the shared selection.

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

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  ASSERT_TRUE(program.waitForExit(15000));
}

}  // namespace
