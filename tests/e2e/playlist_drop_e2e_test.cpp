// SPDX-License-Identifier: GPL-3.0-or-later
// Files dragged onto the playlist over XDND, as from a file manager: a folder
// (with Cyrillic and blanks in its name) and a file dropped on the
// descriptions list are appended, the folder's media files in name order.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "support/file_bytes.h"
#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"
#include "support/screen_reader.h"

namespace {

void xdotool(const QStringList& arguments) { toolOutput(QStringLiteral("xdotool"), arguments); }

TEST(PlaylistDropE2E, AFolderAndAFileDraggedOntoTheListAreAppended) {
  if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
  ScreenReader reader;
  ASSERT_TRUE(reader.ready()) << "AT-SPI is not available: the list could not be read";
  ASSERT_TRUE(ProgramUnderTest::waitForWindowManager(30000));
  ProgramUnderTest program;
  const QString album = program.path(QStringLiteral("Мой альбом"));
  for (const char* name : {"2 b.wav", "1 a.wav", "cover.jpg"})
    writeFileBytes(album + QLatin1Char('/') + QString::fromUtf8(name), "x");
  const QString loose = program.path(QStringLiteral("Loose track.ogg"));
  writeFileBytes(loose, "x");
  const QString list = program.path(QStringLiteral("drop.qrl"));
  writeFileBytes(list, "/m/a.mp3//A\r\n");
  program.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  program.start({list});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - drop.qrl"), 15000));
  const QString playlist = program.windowsTitled(QStringLiteral("Quorin - PlayList - drop.qrl")).value(0);
  xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), playlist, QStringLiteral("100"), QStringLiteral("150")});
  ASSERT_FALSE(reader.waitForLists({QStringLiteral("A*")}, 20000).isEmpty());

  QProcess source;
  source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  source.setProcessEnvironment(program.environment());  // on the X display, not offscreen
  source.start(QStringLiteral(QUORIN_DRAG_SOURCE), {album, loose});
  ASSERT_TRUE(source.waitForStarted(10000));
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("quorin-drag-source"), 15000));
  const QString from = program.windowsTitled(QStringLiteral("quorin-drag-source")).value(0);
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), from,
           QStringLiteral("60"), QStringLiteral("40")});
  xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
  // Over the descriptions list, in steps, as a hand moves.
  for (int x : {650, 600, 550, 500, 450})
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QStringLiteral("330")});
  xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
  ASSERT_TRUE(source.waitForFinished(15000));
  EXPECT_EQ(QString::fromLatin1(source.readAllStandardOutput()).trimmed(), QStringLiteral("copied"));

  const QString paths = QStringList{QStringLiteral("/m/a.mp3*"), album + QStringLiteral("/1 a.wav"),
                                    album + QStringLiteral("/2 b.wav"), loose}
                            .join(QLatin1Char('|'));
  const QStringList wanted = {paths, QStringLiteral("A*| | | ")};
  const QStringList shown = reader.waitForLists(wanted, 20000);
  for (const QString& want : wanted)
    EXPECT_TRUE(shown.contains(want)) << want.toStdString() << " in " << shown.join(QStringLiteral(" ; ")).toStdString();
  program.kill();  // the changed list would ask to be saved
}

}  // namespace
