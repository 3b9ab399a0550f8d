// SPDX-License-Identifier: GPL-3.0-or-later
// The MPRIS service on a bus of the test's own, driven by the real client
// playerctl while the windows run on fakes.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "app/mpris_service.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"
#include "support/media_fixtures.h"
#include "support/private_bus.h"
#include "support/run_tool.h"
#include "support/test_bed.h"

namespace {

// Long enough for playerctl and the service on a slow machine.
constexpr int kWaitMs = 20000;

// playerctl exits before the service has run the command from its event loop.
void processPending() { QCoreApplication::processEvents(); }

// playerctl --follow prints the status at once and again at every
// PropertiesChanged that carries it.
class StatusFollower {
 public:
  explicit StatusFollower(const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral("playerctl"),
                   {QStringLiteral("--player=quorin"), QStringLiteral("--follow"), QStringLiteral("status")});
  }
  ~StatusFollower() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  bool started() { return process_.waitForStarted(5000); }
  void waitFor(const QString& line) {
    EXPECT_TRUE(waitUntil(
        [&] {
          seen_ += QString::fromUtf8(process_.readAllStandardOutput());
          return seen_.split(QLatin1Char('\n')).contains(line);
        },
        kWaitMs))
        << "never saw " << line.toStdString() << " in " << seen_.toStdString();
    seen_.clear();
  }

 private:
  QProcess process_;
  QString seen_;
};

class MprisServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
    bed.writeZeroSettingsFile();
    bed.mixer.lines = {{QStringLiteral("Master"), 32768, 32768}, {QStringLiteral("PCM"), 32768, 32768}};
    ASSERT_TRUE(bed.create());
    bed.files.allPresent = true;
    bed.media.defaultLength = 10000;
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < 3; ++i)
      entries.emplace_back(QStringLiteral("/music/track %1.mp3").arg(i), QStringLiteral("Track %1").arg(i));
    fillPlaylist(bed.form2(), entries);
    selectInBothLists(bed.form2(), {0});
    service = std::make_unique<MprisService>(bed.app->mprisTarget(), bus.connect(QStringLiteral("player")));
    ASSERT_TRUE(service->isRegistered());
  }

  void TearDown() override {
    service.reset();
    if (bed.app) {
      EXPECT_TRUE(bed.dialogs.allShown()) << "an expected dialog was not shown";
    }
  }

  // A command line tool on the test's bus, while the event loop goes on serving it.
  ToolResult tool(const QString& program, const QStringList& arguments) const {
    ToolResult r = runTool(program, arguments, kWaitMs, bus.environment(), ToolOutput::Apart);
    if (!r.failure.isEmpty()) ADD_FAILURE() << r.failure.toStdString();
    return r;
  }
  ToolResult playerctl(const QStringList& arguments) const {
    return tool(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=quorin")} + arguments);
  }
  QString ask(const QStringList& arguments) const {
    const ToolResult r = playerctl(arguments);
    EXPECT_EQ(r.exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
    return r.out;
  }

  // A command through playerctl, which may refuse what the player says it
  // cannot do; the service runs it from the event loop.
  void command(const QStringList& arguments) {
    playerctl(arguments);
    processPending();
  }

  TForm1* f() const { return bed.form1(); }

  PrivateBus bus;  // outlives the service
  TestBed bed;
  std::unique_ptr<MprisService> service;
};

TEST_F(MprisServiceTest, TransportCommandsRunTheWindowsCommands) {
  using Mode = FakeMediaDevice::Mode;
  struct Step {
    const char* command;
    QString file;  // the medium open afterwards
    Mode mode;
    const char* status;
    int opens;  // opens so far
  };
  const QString t0 = QStringLiteral("/music/track 0.mp3");
  const QString t1 = QStringLiteral("/music/track 1.mp3");
  const Step steps[] = {
      {"play", t0, Mode::Playing, "Playing", 1},
      {"play", t0, Mode::Playing, "Playing", 1},  // already playing: nothing restarts
      {"pause", t0, Mode::Paused, "Paused", 1},
      {"pause", t0, Mode::Paused, "Paused", 1},   // already paused: stays paused
      {"play", t0, Mode::Playing, "Playing", 1},  // resumes, does not reopen
      {"play-pause", t0, Mode::Paused, "Paused", 1},
      {"play-pause", t0, Mode::Playing, "Playing", 1},
      {"next", t1, Mode::Playing, "Playing", 2},
      {"previous", t0, Mode::Playing, "Playing", 3},
      {"stop", QString(), Mode::Closed, "Stopped", 3},
      {"play-pause", t0, Mode::Playing, "Playing", 4},  // from idle it plays
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    command({QString::fromLatin1(step.command)});
    // The medium moves a little, so that Timer1's repeated play for a medium
    // stuck at 0 does not undo a pause.
    bed.media.advance(100);
    int opens = 0;
    for (const QString& call : bed.media.calls) opens += call.startsWith(QStringLiteral("open "));
    EXPECT_EQ(opens, step.opens);
    EXPECT_EQ(bed.media.mode, step.mode);
    if (!step.file.isEmpty()) {
      EXPECT_EQ(bed.media.openFile, step.file);
    }
    EXPECT_EQ(ask({QStringLiteral("status")}), QString::fromLatin1(step.status));
  }
}

TEST_F(MprisServiceTest, NextAndPreviousDoNothingWhereTheListEnds) {
  // Previous from the first entry and next from the last (loop off) would
  // only stop: the service says it cannot go there and leaves playback alone.
  command({QStringLiteral("play")});
  command({QStringLiteral("previous")});
  EXPECT_EQ(bed.media.mode, FakeMediaDevice::Mode::Playing);
  EXPECT_EQ(f()->Playback.CurrentIndex(), 0);

  selectInBothLists(bed.form2(), {2});
  command({QStringLiteral("next")});
  EXPECT_EQ(f()->Playback.CurrentIndex(), 0) << "next from the selected last entry";
  EXPECT_EQ(bed.media.mode, FakeMediaDevice::Mode::Playing);

  f()->SpeedButton1->click();  // loop mode: next wraps to the first entry
  ASSERT_TRUE(f()->SpeedButton1->isChecked());
  command({QStringLiteral("next")});
  EXPECT_EQ(bed.media.openFile, QStringLiteral("/music/track 0.mp3"));
  EXPECT_EQ(bed.media.calls.back(), QStringLiteral("play"));
}

TEST_F(MprisServiceTest, ACommandDuringAHeldMoveWaitsForTheMoveToEnd) {
  std::vector<std::pair<QString, QString>> entries;
  for (int i = 0; i < 5; ++i)
    entries.emplace_back(QStringLiteral("/music/track %1.mp3").arg(i), QStringLiteral("Track %1").arg(i));
  fillPlaylist(bed.form2(), entries);
  bed.form2()->ListBox1->selectRows({0});
  command({QStringLiteral("play")});
  ASSERT_EQ(bed.media.openFile, QStringLiteral("/music/track 0.mp3"));

  // "next" comes in while the last entry is being moved up, three steps.
  TForm2* list = bed.form2();
  list->ListBox1->selectRows({4});
  QStringList playingBetweenSteps;
  bed.sleeper.onSleep = [&](int) {
    if (bed.sleeper.sleeps.size() == 1) service->request(MprisService::Command::Next);
    playingBetweenSteps << bed.media.openFile;
    if (bed.sleeper.sleeps.size() == 3) list->Button8MouseUp();
  };
  list->Button8MouseDown();
  EXPECT_EQ(playingBetweenSteps, QStringList(3, QStringLiteral("/music/track 0.mp3")));
  EXPECT_EQ(list->ListBox1->selectedRows(), std::vector<int>{1}) << "the move stepped what it started with";

  // Afterwards it runs, from the selection the move left.
  processPending();
  EXPECT_EQ(f()->Playback.CurrentIndex(), 2);
  EXPECT_EQ(bed.media.openFile, QStringLiteral("/music/track 1.mp3"));
}

TEST_F(MprisServiceTest, PositionIsReadAndSetOnlyForAnOpenMedium) {
  command({QStringLiteral("position"), QStringLiteral("3")});
  EXPECT_EQ(bed.media.currentPosition, 0) << "nothing is open: the jump does nothing";

  command({QStringLiteral("play")});
  bed.media.advance(1900);
  // playerctl adds the time since it read the position.
  EXPECT_NEAR(ask({QStringLiteral("position")}).toDouble(), 2.1, 0.5);

  struct Jump {
    QStringList arguments;
    int64_t expected;
  };
  const Jump jumps[] = {
      {{QStringLiteral("position"), QStringLiteral("5")}, 5000},   // SetPosition
      {{QStringLiteral("position"), QStringLiteral("1+")}, 6000},  // Seek forward
      {{QStringLiteral("position"), QStringLiteral("9-")}, 0},     // Seek back past the start
      {{QStringLiteral("position"), QStringLiteral("11")}, 0},     // beyond the length: ignored
  };
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(jump.arguments.join(QLatin1Char(' ')).toStdString());
    command(jump.arguments);
    EXPECT_EQ(bed.media.currentPosition, jump.expected);
    EXPECT_EQ(bed.media.mode, FakeMediaDevice::Mode::Playing) << "a playing medium plays on";
  }

  // Off 0, so that Timer1's repeated play for a medium stuck there does not
  // undo the pause.
  bed.media.advance(100);
  command({QStringLiteral("pause")});
  command({QStringLiteral("position"), QStringLiteral("4")});
  EXPECT_EQ(bed.media.currentPosition, 4000);
  EXPECT_EQ(bed.media.mode, FakeMediaDevice::Mode::Paused) << "a paused medium stays paused";
  EXPECT_EQ(ask({QStringLiteral("status")}), QStringLiteral("Paused"));
}

TEST_F(MprisServiceTest, VolumeIsTheVolumeBarsLevel) {
  ASSERT_TRUE(f()->TrackBar2->isEnabled());
  EXPECT_NEAR(ask({QStringLiteral("volume")}).toDouble(), 32768.0 / 65535, 1e-5);

  command({QStringLiteral("volume"), QStringLiteral("0.25")});
  EXPECT_EQ(f()->TrackBar2->value(), 65535 - 16384);
  // The bar's own change handling sets the mixer's lines.
  ASSERT_FALSE(bed.mixer.writes.empty());
  EXPECT_TRUE(bed.mixer.writes.back().contains(QStringLiteral("16384"))) << bed.mixer.writes.back().toStdString();

  command({QStringLiteral("volume"), QStringLiteral("1.5")});
  EXPECT_EQ(f()->TrackBar2->value(), 0) << "beyond full is full";

  // A bar without a usable mixer line cannot be moved from outside either.
  bed.mixer.lines[0].hasVolume = false;
  bed.mixer.raiseChange();
  ASSERT_FALSE(f()->TrackBar2->isEnabled());
  command({QStringLiteral("volume"), QStringLiteral("0.5")});
  EXPECT_EQ(f()->TrackBar2->value(), 0);
}

TEST_F(MprisServiceTest, MetadataDescribesTheEntryInPlay) {
  const QStringList format = {QStringLiteral("metadata"), QStringLiteral("--format"),
                              QStringLiteral("{{mpris:trackid}}|{{xesam:title}}|{{xesam:url}}|{{mpris:length}}")};
  // Idle: the entry that play would start, without a length.
  selectInBothLists(bed.form2(), {1});
  processPending();
  EXPECT_EQ(ask(format), QStringLiteral("'/org/mirtel/quorin/entry/1'|Track 1|file:///music/track%201.mp3|"));

  bed.media.lengths[QStringLiteral("/music/track 1.mp3")] = 123456;
  command({QStringLiteral("play")});
  EXPECT_EQ(ask(format), QStringLiteral("'/org/mirtel/quorin/entry/1'|Track 1|file:///music/track%201.mp3|123456000"));
}

TEST_F(MprisServiceTest, ChangesReachAListener) {
  StatusFollower follower(bus.environment());
  ASSERT_TRUE(follower.started());
  auto waitFor = [&](const QString& line) { follower.waitFor(line); };
  waitFor(QStringLiteral("Stopped"));

  command({QStringLiteral("play")});
  waitFor(QStringLiteral("Playing"));
  // Changes made in the windows are published too.
  f()->SpeedButton9->click();
  waitFor(QStringLiteral("Paused"));
  f()->SpeedButton10->click();
  waitFor(QStringLiteral("Stopped"));

}

TEST_F(MprisServiceTest, ChangesFromEveryPlaceThatDrivesThePlayerArePublished) {
  StatusFollower follower(bus.environment());
  ASSERT_TRUE(follower.started());
  auto waitFor = [&](const QString& line) { follower.waitFor(line); };
  waitFor(QStringLiteral("Stopped"));

  QTest::keyClick(f()->TrackBar2, Qt::Key_Return);  // play from the keyboard
  waitFor(QStringLiteral("Playing"));
  bed.media.advance(100);
  bed.trayIcons.icons.at(1)->click();  // tray icon 2: the pause toggle
  waitFor(QStringLiteral("Paused"));
  QTest::keyClick(f()->TrackBar2, Qt::Key_Space);
  waitFor(QStringLiteral("Playing"));
  // A handed-over file, which has no end rule, runs out: nothing plays.
  f()->OpenHandedOverFile(QStringLiteral("/music/handed over.mp3"));
  bed.media.advance(10000);
  waitFor(QStringLiteral("Stopped"));
  EXPECT_EQ(f()->Playback.PlayState(), PlayState::EntryTakenUp);

}

TEST_F(MprisServiceTest, ErrorsOfACommandGoToTheErrorBoxAndTheCallIsAnswered) {
  // CurrentIndex beyond a shortened list: play meets the list's index error.
  std::vector<std::pair<QString, QString>> entries;
  for (int i = 0; i < 6; ++i)
    entries.emplace_back(QStringLiteral("/music/track %1.mp3").arg(i), QStringLiteral("Track %1").arg(i));
  fillPlaylist(bed.form2(), entries);
  bed.errors.run([&] {
    bed.app->playback().playEntry(5);
    bed.app->playback().StopPlayback();
  });
  ASSERT_EQ(f()->Playback.CurrentIndex(), 5);
  entries.resize(3);
  fillPlaylist(bed.form2(), entries);
  for (ListBox* list : {bed.form2()->ListBox1, bed.form2()->ListBox2}) list->clearSelection();
  bed.dialogs.expectError(QStringLiteral("List index out of bounds (5)"));
  command({QStringLiteral("play")});
  EXPECT_TRUE(waitUntil([&] { return bed.dialogs.allShown(); }, kWaitMs));
  EXPECT_EQ(ask({QStringLiteral("status")}), QStringLiteral("Stopped"));
}

TEST_F(MprisServiceTest, QuitClosesTheMainWindowAsItsCloseBoxDoes) {
  const QStringList quit = {QStringLiteral("--session"), QStringLiteral("--type=method_call"),
                            QStringLiteral("--dest=org.mpris.MediaPlayer2.quorin"),
                            QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Quit")};
  f()->show();
  bed.form2()->PlaylistChanged = PlaylistChanged::Yes;
  bed.dialogs.expectMessage(QStringLiteral("Cохранить измененный PLAYLIST?"), MessageAnswer::Cancel);
  EXPECT_EQ(tool(QStringLiteral("dbus-send"), quit).exitCode, 0);
  EXPECT_TRUE(waitUntil([&] { return bed.dialogs.allShown(); }, kWaitMs));
  EXPECT_TRUE(f()->isVisible()) << "Cancel keeps the program running";

  bed.form2()->PlaylistChanged = PlaylistChanged::No;
  EXPECT_EQ(tool(QStringLiteral("dbus-send"), quit).exitCode, 0);
  EXPECT_TRUE(waitUntil([&] { return !f()->isVisible(); }, kWaitMs));
}

// Seeked signals as a second client on the bus hears them.
class SeekedListener : public QObject {
  Q_OBJECT

 public:
  explicit SeekedListener(QDBusConnection bus) : bus_(std::move(bus)) {
    connected = bus_.connect(MprisService::serviceName(), MprisService::objectPath(),
                             QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"), this,
                             SLOT(onSeeked(qlonglong)));
  }
  bool connected = false;
  std::vector<qlonglong> positions;

 public Q_SLOTS:
  void onSeeked(qlonglong position) { positions.push_back(position); }

 private:
  QDBusConnection bus_;
};

TEST_F(MprisServiceTest, JumpsAreAnnouncedWithSeeked) {
  command({QStringLiteral("play")});
  bed.media.advance(100);  // past the repeated play of a medium at 0
  SeekedListener listener(bus.connect(QStringLiteral("listener")));
  ASSERT_TRUE(listener.connected);
  command({QStringLiteral("position"), QStringLiteral("5")});
  ASSERT_TRUE(waitUntil([&] { return !listener.positions.empty(); }, kWaitMs));
  EXPECT_EQ(listener.positions.back(), 5000000);

  // The step command in the window jumps a tenth of the medium: the next tick tells.
  listener.positions.clear();
  f()->SpeedButton7->click();
  ASSERT_TRUE(waitUntil([&] { return !listener.positions.empty(); }, kWaitMs));
  EXPECT_EQ(listener.positions.back(), 6000000);
}

TEST_F(MprisServiceTest, SeekedComesFromSeeksAloneNotFromPlaybackMovingOn) {
  SeekedListener listener(bus.connect(QStringLiteral("listener")));
  ASSERT_TRUE(listener.connected);
  int ticks = 0;
  QObject::connect(f()->Playback.Timer1(), &QTimer::timeout, &listener, [&] { ++ticks; });
  auto letTicksPass = [&](int count) {
    const int until = ticks + count;
    ASSERT_TRUE(waitUntil([&] { return ticks >= until; }, kWaitMs));
  };

  command({QStringLiteral("play")});
  bed.media.advance(100);
  letTicksPass(3);
  // The medium moves on by a lot between two ticks, as after a stall: no jump.
  bed.media.advance(2000);
  letTicksPass(3);
  f()->SpeedButton9->click();  // pause and resume
  letTicksPass(2);
  f()->SpeedButton9->click();
  letTicksPass(2);
  command({QStringLiteral("next")});  // the bar goes back to 0 for the next entry
  bed.media.advance(300);
  letTicksPass(3);

  // Signals keep their order on the bus: once the seek's own has come, none came before it.
  command({QStringLiteral("position"), QStringLiteral("5")});
  command({QStringLiteral("position"), QStringLiteral("1+")});
  ASSERT_TRUE(waitUntil([&] { return listener.positions.size() >= 2; }, kWaitMs));
  EXPECT_EQ(listener.positions, (std::vector<qlonglong>{5000000, 6000000}));
}

TEST_F(MprisServiceTest, RaiseBringsTheMainWindowForwardAndBackFromTheTray) {
  const QStringList raise = {QStringLiteral("--session"), QStringLiteral("--type=method_call"),
                             QStringLiteral("--dest=org.mpris.MediaPlayer2.quorin"),
                             QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Raise")};
  f()->show();
  f()->setWindowState(Qt::WindowMinimized);
  EXPECT_EQ(tool(QStringLiteral("dbus-send"), raise).exitCode, 0);
  EXPECT_TRUE(waitUntil([&] { return !(f()->windowState() & Qt::WindowMinimized); }, kWaitMs));

  // From the tray it comes back, as with another start.
  bed.form5()->CheckBox1->setChecked(true);
  f()->setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(f()->isHidden());
  EXPECT_EQ(tool(QStringLiteral("dbus-send"), raise).exitCode, 0);
  EXPECT_TRUE(waitUntil([&] { return f()->isVisible() && !f()->InTrayMode(); }, kWaitMs));
}

TEST(MprisStart, WithoutASessionBusThereIsNoService) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  // The test bed's runtime folder holds no bus socket either.
  EXPECT_EQ(startMprisService(bed.app->mprisTarget()), nullptr);
  if (!saved.isNull()) qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

}  // namespace

#include "mpris_service_test.moc"

namespace {

// A tagged mp3 with a front cover, made from the fixtures' tone and picture.
QString taggedMp3() {
  const QString out = MediaFixtures::folder() + QStringLiteral("/tagged song.mp3");
  if (QFileInfo::exists(out)) return out;
  const ToolResult r = runTool(
      QStringLiteral("ffmpeg"),
      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
       MediaFixtures::tone(3.0, 440, QStringLiteral("wav")), QStringLiteral("-i"), MediaFixtures::image(),
       QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"),
       QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"),
       QStringLiteral("-metadata:s:v"), QStringLiteral("comment=Cover (front)"), QStringLiteral("-id3v2_version"),
       QStringLiteral("3"), QStringLiteral("-metadata"), QStringLiteral("title=Песня о ветре"),
       QStringLiteral("-metadata"), QStringLiteral("artist=Ансамбль"), QStringLiteral("-metadata"),
       QStringLiteral("album=Первый альбом"), out});
  return r.exitCode == 0 ? out : QString();
}

const QStringList kTagFormat = {
    QStringLiteral("metadata"), QStringLiteral("--format"),
    QStringLiteral("{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}|{{mpris:length}}|{{mpris:artUrl}}")};

}  // namespace

TEST_F(MprisServiceTest, TitleArtistAlbumLengthAndCoverComeFromTheTags) {
  const QString tagged = taggedMp3();
  ASSERT_FALSE(tagged.isEmpty()) << "ffmpeg could not make the tagged file";
  const QString plain = MediaFixtures::tone(2.0, 440, QStringLiteral("wav"));
  fillPlaylist(bed.form2(), {{tagged, QStringLiteral(" ")}, {plain, QStringLiteral(" ")},
                             {tagged, QStringLiteral("My own words")}});

  // A blank description: the tag's title; artist, album, length and cover from the tags.
  selectInBothLists(bed.form2(), {0});
  processPending();
  const QStringList fields = ask(kTagFormat).split(QLatin1Char('|'));
  ASSERT_EQ(fields.size(), 5) << fields.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(fields[0], QStringLiteral("Песня о ветре"));
  EXPECT_EQ(fields[1], QStringLiteral("Ансамбль"));
  EXPECT_EQ(fields[2], QStringLiteral("Первый альбом"));
  EXPECT_NEAR(static_cast<double>(fields[3].toLongLong()), 3000000, 100000) << "the tags' length while nothing is open";
  const QUrl art(fields[4]);
  ASSERT_TRUE(art.isLocalFile()) << fields[4].toStdString();
  EXPECT_TRUE(art.toLocalFile().startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/mirtel-quorin/")));
  QFile cover(art.toLocalFile());
  ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
  EXPECT_TRUE(cover.readAll().startsWith("\x89PNG")) << "the embedded picture, as stored";
  const QDateTime written = QFileInfo(cover).lastModified();

  // No tags: the file's name.
  selectInBothLists(bed.form2(), {1});
  processPending();
  EXPECT_EQ(ask(kTagFormat).section(QLatin1Char('|'), 0, 0), QFileInfo(plain).fileName());

  // A description with text wins; the same cover is not written again.
  selectInBothLists(bed.form2(), {2});
  processPending();
  const QStringList own = ask(kTagFormat).split(QLatin1Char('|'));
  ASSERT_EQ(own.size(), 5);
  EXPECT_EQ(own[0], QStringLiteral("My own words"));
  EXPECT_EQ(own[1], QStringLiteral("Ансамбль"));
  EXPECT_EQ(own[4], fields[4]);
  EXPECT_EQ(QFileInfo(cover).lastModified(), written);
  EXPECT_EQ(QDir(QFileInfo(cover).absolutePath()).entryList(QDir::Files).size(), 1);
}

TEST_F(MprisServiceTest, LoopStatusFollowsTheLoopAndSingleModesAndSetsThem) {
  EXPECT_EQ(ask({QStringLiteral("loop")}), QStringLiteral("None"));
  f()->SpeedButton1->click();
  processPending();
  EXPECT_EQ(ask({QStringLiteral("loop")}), QStringLiteral("Playlist"));
  f()->SpeedButton12->click();  // single mode: stops after each medium
  processPending();
  EXPECT_EQ(ask({QStringLiteral("loop")}), QStringLiteral("None"));

  command({QStringLiteral("loop"), QStringLiteral("Playlist")});
  EXPECT_TRUE(waitUntil([&] { return f()->SpeedButton1->isChecked() && !f()->SpeedButton12->isChecked(); }, kWaitMs));
  command({QStringLiteral("loop"), QStringLiteral("None")});
  EXPECT_TRUE(waitUntil([&] { return !f()->SpeedButton1->isChecked(); }, kWaitMs));
  EXPECT_EQ(ask({QStringLiteral("loop")}), QStringLiteral("None"));
}

TEST_F(MprisServiceTest, OpenUriPlaysAFileUriAsAHandedOverMediaFileAndMetadataNamesIt) {
  const ToolResult schemes =
      tool(QStringLiteral("gdbus"),
           {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), MprisService::serviceName(),
            QStringLiteral("--object-path"), MprisService::objectPath(), QStringLiteral("--method"),
            QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("org.mpris.MediaPlayer2"),
            QStringLiteral("SupportedUriSchemes")});
  EXPECT_EQ(schemes.out, QStringLiteral("(<['file']>,)"));

  const QString file = MediaFixtures::file(QStringLiteral("Открытый файл.wav"), "RIFF");
  const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
  const QStringList format = {QStringLiteral("metadata"), QStringLiteral("--format"),
                              QStringLiteral("{{mpris:trackid}}|{{xesam:title}}|{{xesam:url}}")};
  command({QStringLiteral("open"), uri});
  const auto opened = [&] {
    return std::find(bed.media.calls.begin(), bed.media.calls.end(), QStringLiteral("open ") + file) !=
           bed.media.calls.end();
  };
  EXPECT_TRUE(waitUntil(opened, kWaitMs));
  EXPECT_EQ(ask(format), QStringLiteral("'/org/mirtel/quorin/argument'|Открытый файл.wav|") + uri);
  EXPECT_EQ(bed.form2()->entryCount(), 3) << "the list stays";

  // Another scheme is not opened.
  command({QStringLiteral("open"), QStringLiteral("https://example.org/a.mp3")});
  processPending();
  EXPECT_EQ(ask(format), QStringLiteral("'/org/mirtel/quorin/argument'|Открытый файл.wav|") + uri);
}
