// SPDX-License-Identifier: GPL-3.0-or-later
// The playback controller tells what plays: its changes of PlayState, CurrentIndex
// and the medium in play, the media device's state, and the step commands' jumps.

#include <QObject>
#include <utility>

#include "playback_fixture.h"

namespace {

// Everything the controller announces, in order, as short texts.
class Announcements : public QObject {
 public:
  // Each connection names this object as its context, so Qt drops them all when it is destroyed
  // and no lambda runs with a dangling this.
  explicit Announcements(TForm1* form) {
    const PlaybackController* p = &form->Playback;
    connect(p, &PlaybackController::playStateChanged, this, [this](PlayState s) { seen << QStringLiteral("PlayState %1").arg(int(s)); });
    connect(p, &PlaybackController::currentIndexChanged, this,
            [this](int i) { seen << QStringLiteral("CurrentIndex %1").arg(i); });
    connect(p, &PlaybackController::entryInPlayChanged, this, [this] { seen << QStringLiteral("taken up"); });
    connect(p, &PlaybackController::positionJumped, this, [this](qint64 ms) { seen << QStringLiteral("jump %1").arg(ms); });
    connect(p, &PlaybackController::mediaStateChanged, this, [this](MediaDevice::State state) {
      // Indexed by the numeric value of the state, so the order here must match the order of
      // MediaDevice::State.
      const char* names[] = {"Stopped", "Playing", "Paused", "Ended"};
      seen << QStringLiteral("media ") + QLatin1String(names[int(state)]);
    });
  }
  // Hands over the texts and leaves the list empty, so each call returns only what was announced
  // since the one before.
  QStringList take() { return std::exchange(seen, {}); }

 private:
  QStringList seen;
};

TEST_F(PlaybackTest, TheMainWindowAnnouncesEveryChangeOfWhatPlays) {
  // Listening starts before the selection, so anything the selection announced would show up in
  // the first step's result.
  Announcements told(f());
  select({0}, 0);
  const QString stop1 = QStringLiteral("media Stopped"), stop2 = QStringLiteral("PlayState 0");
  const QString start1 = QStringLiteral("PlayState 2"), start2 = QStringLiteral("taken up"),
                start3 = QStringLiteral("media Playing");
  struct Step {
    const char* name;
    std::function<void()> action;
    QStringList expected;
  };
  // The steps share one form and each starts from the state the last one left, so their order
  // matters. The index goes 0, 1 at "next", 0 at "previous", 1 by the end rule. "previous" expects
  // no stop texts because "stop" came earlier, and the final "play" expects no CurrentIndex
  // because it stays at 1.
  const Step steps[] = {
      {"play", [&] { run([&] { f()->SpeedButton8Click(); }); }, {start1, start2, start3}},
      {"pause", [&] { run([&] { f()->SpeedButton9Click(); }); }, {QStringLiteral("media Paused")}},
      {"pause again resumes", [&] { run([&] { f()->SpeedButton9Click(); }); }, {start3}},
      {"next",
       [&] { run([&] { f()->SpeedButton5Click(); }); },
       {stop1, stop2, QStringLiteral("CurrentIndex 1"), start1, start2, start3}},
      {"step forward",
       [&] { run([&] { f()->SpeedButton7Click(); }); },
       {QStringLiteral("media Paused"), start3, QStringLiteral("jump 1000")}},
      {"tray icon 2 pauses", [&] { tray(2)->click(); }, {QStringLiteral("media Paused")}},
      {"stop", [&] { run([&] { f()->SpeedButton10Click(); }); }, {stop1, stop2}},
      {"pause with nothing taken up", [&] { run([&] { f()->SpeedButton9Click(); }); }, {}},
      {"previous",
       [&] { run([&] { f()->SpeedButton4Click(); }); },
       {QStringLiteral("CurrentIndex 0"), start1, start2, start3}},
      {"the medium runs out", [&] { bed.media.advance(10000); }, {QStringLiteral("media Ended")}},
      {"the end rule moves on",
       [&] { tick(); },
       {stop1, stop2, QStringLiteral("CurrentIndex 1"), start1, start2, start3}},
      {"play of the same entry again", [&] { run([&] { f()->SpeedButton8Click(); }); },
       {stop1, stop2, start1, start2, start3}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.action();
    // A mismatch does not end the loop, and since take() has emptied the list, it does not spill
    // into the next step.
    EXPECT_EQ(told.take(), step.expected);
  }
  EXPECT_EQ(f()->Playback.inPlay(), PlaybackController::InPlay::Entry);
}

TEST(PlaybackSignals, TheCommandLineFileIsTakenUpAsTheArgument) {
  TestBed bed;
  // Set before create(), because the medium is already playing when create() returns.
  bed.media.defaultLength = 4000;
  ASSERT_TRUE(bed.create({QStringLiteral("/music/song.mp3")}));
  EXPECT_EQ(bed.form1()->Playback.PlayState(), PlayState::EntryTakenUp);
  // PlayState is EntryTakenUp for an argument too; inPlay() is what tells it from a list entry.
  EXPECT_EQ(bed.form1()->Playback.inPlay(), PlaybackController::InPlay::Argument);
  EXPECT_EQ(bed.media.state(), MediaDevice::State::Playing);
}

}  // namespace
