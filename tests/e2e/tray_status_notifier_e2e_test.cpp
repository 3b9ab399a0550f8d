// SPDX-License-Identifier: GPL-3.0-or-later
// Tray mode on a D-Bus tray (StatusNotifierItem), as KDE Plasma, GNOME's
// AppIndicator and most current panels run it: a watcher of the test's own
// on a bus of the test's own, which clicks the icons as a panel does. There
// every click arrives alike; the program tells the double click apart.
// Leaving the tray: a double click, another start, MPRIS Raise, and the end
// of the panel; without a tray a minimise takes both windows down and back.

#include <gtest/gtest.h>

#include <QDBusInterface>
#include <QFile>
#include <QProcess>

#include "support/file_bytes.h"
#include "support/media_fixtures.h"
#include "support/private_bus.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"
#include "support/status_notifier_watcher.h"

namespace {

const QString kMain = QStringLiteral("^Mirtel Quorin$");
const QString kPlaylist = QStringLiteral("^Quorin - PlayList");

class TrayStatusNotifierE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramUnderTest::desktopAvailable()) GTEST_SKIP() << "needs the test desktop (scripts/with-test-services)";
    ASSERT_TRUE(ProgramUnderTest::waitForWindowManager(60000)) << "no window manager";
    ASSERT_TRUE(bus.isRunning());
    watcher = std::make_unique<StatusNotifierWatcher>(bus.address());
    ASSERT_TRUE(watcher->isRunning());
  }

  // Visible windows of the program whose title matches.
  QStringList windows(const QString& pattern) const { return program.windows(pattern); }
  bool bothShown() { return !windows(kMain).isEmpty() && !windows(kPlaylist).isEmpty(); }
  bool noneShown() { return windows(kMain + QLatin1Char('|') + kPlaylist).isEmpty(); }
  // In the tray: both windows gone and four icons at the watcher.
  bool inTray() { return noneShown() && watcher->items().size() == 4; }
  bool back() { return bothShown() && watcher->items().isEmpty(); }
  void minimise() { toolOutput(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), mainWindow}); }

  QString playbackStatus() {
    QDBusInterface player(QStringLiteral("org.mpris.MediaPlayer2.quorin"), QStringLiteral("/org/mpris/MediaPlayer2"),
                          QStringLiteral("org.mpris.MediaPlayer2.Player"), client);
    return player.property("PlaybackStatus").toString();
  }
  void mpris(const QString& interface, const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.quorin"),
                                                       QStringLiteral("/org/mpris/MediaPlayer2"), interface, method);
    client.call(call, QDBus::Block, 10000);
  }

  // Starts the player with the tray option on, reopening a list of one long tone.
  void startPlayer() {
    const QString tone = MediaFixtures::tone(120.0, 440, QStringLiteral("wav"));
    ASSERT_FALSE(tone.isEmpty());
    const QString list = program.path(QStringLiteral("tone.qrl"));
    ASSERT_NO_FATAL_FAILURE(writeFileBytes(list, tone.toUtf8() + "//A long tone\r\n"));
    program.writeZeroSettingsFile();
    QFile settings(program.settingsFolder() + QStringLiteral("/Mirtel Quorin.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadWrite));
    settings.seek(258);  // the last playlist, a short string
    settings.putChar(char(list.toUtf8().size()));
    settings.write(list.toUtf8());
    settings.seek(1027);  // to tray
    settings.putChar(1);
    settings.close();
    program.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    program.environment().insert(QStringLiteral("QUORIN_AO"), QStringLiteral("null"));
    program.start();
    ASSERT_TRUE(waitUntil([&] { return bothShown(); }, 20000));
    mainWindow = windows(kMain).value(0);
  }

  PrivateBus bus;
  QDBusConnection client = bus.connect(QStringLiteral("client"));
  std::unique_ptr<StatusNotifierWatcher> watcher;
  ProgramUnderTest program;
  QString mainWindow;
};

TEST_F(TrayStatusNotifierE2E, SingleAndDoubleClicksAnotherStartRaiseAndTheEndOfThePanel) {
  startPlayer();
  mpris(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Play"));
  ASSERT_TRUE(waitUntil([&] { return playbackStatus() == QStringLiteral("Playing"); }, 15000));
  EXPECT_TRUE(watcher->items().isEmpty()) << "icons before the minimise";

  minimise();
  ASSERT_TRUE(waitUntil([&] { return inTray(); }, 15000)) << watcher->items().size() << " icons";
  // The hints and the menu the icons were given before they first went into
  // the tray (at start, and as the entry began to play) are what the panel shows.
  const auto property = [&](const QString& item, const QString& name) {
    return toolOutput(QStringLiteral("dbus-send"),
                      {QStringLiteral("--bus=") + bus.address(), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=") + item, QStringLiteral("/StatusNotifierItem"),
                       QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                       QStringLiteral("string:org.kde.StatusNotifierItem"), QStringLiteral("string:") + name});
  };
  const QStringList items = watcher->items();
  const std::pair<int, QString> hints[] = {
      {0, QStringLiteral("A long tone")}, {2, QStringLiteral("Стоп")}, {3, QStringLiteral("The end of list")}};
  for (const auto& [index, hint] : hints) {
    const QString toolTip = property(items.value(index), QStringLiteral("ToolTip"));
    EXPECT_TRUE(toolTip.contains(QLatin1Char('"') + hint + QLatin1Char('"'))) << index << ": " << toolTip.toStdString();
  }
  for (const QString& item : items) {
    const QString menu = property(item, QStringLiteral("Menu"));
    EXPECT_TRUE(menu.contains(QStringLiteral("object path")) && !menu.contains(QStringLiteral("NO_DBUSMENU")))
        << menu.toStdString();
  }

  // A single click on the pause icon pauses, and nothing more.
  watcher->click(watcher->items().value(1));
  ASSERT_TRUE(waitUntil([&] { return playbackStatus() == QStringLiteral("Paused"); }, 15000));
  EXPECT_TRUE(inTray());

  // A double click on the stop icon: its first click stops, the second restores.
  watcher->click(watcher->items().value(2), 2);
  EXPECT_TRUE(waitUntil([&] { return back(); }, 15000)) << "the double click did not restore";
  EXPECT_EQ(playbackStatus(), QStringLiteral("Stopped"));

  // Another start without arguments brings the player back from the tray.
  minimise();
  ASSERT_TRUE(waitUntil([&] { return inTray(); }, 15000));
  QProcess second;
  second.setProcessEnvironment(program.environment());
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(QUORIN_BINARY), QStringList{});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(waitUntil([&] { return back(); }, 15000)) << "another start left the player in the tray";

  // So does MPRIS Raise.
  minimise();
  ASSERT_TRUE(waitUntil([&] { return inTray(); }, 15000));
  mpris(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
  EXPECT_TRUE(waitUntil([&] { return back(); }, 15000)) << "Raise left the player in the tray";

  // The panel ends while the player is in the tray: the player comes back.
  minimise();
  ASSERT_TRUE(waitUntil([&] { return inTray(); }, 15000));
  watcher->stop();
  EXPECT_TRUE(waitUntil([&] { return bothShown(); }, 15000)) << "the player stayed in a tray that is gone";

  // With no tray left a minimise is an ordinary one, of both windows together.
  minimise();
  EXPECT_TRUE(waitUntil([&] { return noneShown(); }, 15000)) << "the playlist window stayed on screen";
  for (const QString& title : {QStringLiteral("Mirtel Quorin"), QStringLiteral("Quorin - PlayList")}) {
    const QString id =
        toolOutput(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                    QString::number(program.process().processId()), QStringLiteral("--name"), QLatin1Char('^') + title})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .value(0);
    const QString state = ProgramUnderTest::windowState(id);
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))) << title.toStdString() << ": " << state.toStdString();
  }
  // The window manager brings the main window back: the playlist window comes along.
  toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), mainWindow});
  EXPECT_TRUE(waitUntil([&] { return bothShown(); }, 15000)) << "only the main window came back";

  toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), mainWindow});
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
