// SPDX-License-Identifier: GPL-3.0-or-later
// The real program read over AT-SPI: its two windows are frames, not fillers,
// and the lists and the position bar carry names.

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/program_under_test.h"
#include "support/screen_reader.h"

namespace {

// The list file is written before the program starts and passed as its argument. Its name ends the
// playlist window's title, so waiting for that title also waits for the list to be opened.
TEST(WindowRolesE2E, WindowsAreFramesAndTheListsAndPositionBarAreNamed) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ScreenReader reader;
  ASSERT_TRUE(reader.ready()) << "AT-SPI is not available";
  ProgramUnderTest program;
  const QString list = program.path(QStringLiteral("roles.qrl"));
  writeFileBytes(list, "/m/a.mp3//A\r\n");
  // Qt then exports its widgets over AT-SPI even if no assistive tool has announced itself; the
  // variable must be set before start().
  program.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  program.start({list});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - roles.qrl"), 15000));

  const QStringList wanted = {QStringLiteral("frame|Mirtel Quorin"), QStringLiteral("frame|Quorin - PlayList - roles.qrl"),
                              QStringLiteral("list|Полный путь к файлу"), QStringLiteral("list|Комментарии, описание"),
                              QStringLiteral("slider|Позиция")};
  // Declared outside the loop so the checks below judge the last reading, whether it was complete
  // or the fortieth that still lacked something.
  QStringList roles;
  for (int attempt = 0; attempt < 40; ++attempt) {
    roles = reader.roles();
    bool all = true;
    for (const QString& role : wanted) all = all && roles.contains(role);
    if (all) break;
  }
  for (const QString& role : wanted) EXPECT_TRUE(roles.contains(role)) << role.toStdString() << " in " << roles.join(QStringLiteral(" ; ")).toStdString();
  // An exact match of a whole role|name entry, so other fillers may exist.
  EXPECT_FALSE(roles.contains(QStringLiteral("filler|Mirtel Quorin")));
  program.kill();
}

}  // namespace
