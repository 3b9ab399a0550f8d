// SPDX-License-Identifier: GPL-3.0-or-later
// The real media device: libmpv and FluidSynth playing media the tests make.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QWidget>
#include <sys/stat.h>

#include "platform/errors.h"
#include "platform/media/media_device_factory.h"
#include "platform/files/text_codec.h"
#include "support/device_checks.h"
#include "support/file_bytes.h"
#include "support/media_fixtures.h"

namespace {

// Sound goes to the null outputs, whose clocks run in real time (an idle
// PulseAudio null sink holds a new stream back for a while); the PulseAudio
// test below plays to the test services' sink. Video goes into a real X
// window when Qt runs on the X server, every device of the run trying only
// the video output that worked first, as the program's one device does.
MediaDeviceOptions testOptions(int openTimeoutMs = 10000, QString audioOutput = QStringLiteral("null")) {
  // Initialised on the first call and handed out by shared pointer, so a device made late in the
  // run sees what an earlier one stored; a new object on each call would start every device from
  // nothing.
  static const auto videoOutputs = std::make_shared<VideoOutputMemory>();
  MediaDeviceOptions options;
  options.videoOutputs = videoOutputs;
  options.audioOutput = audioOutput;
  // On the X server the program's own choice of output.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) options.videoOutput = QStringLiteral("null");
  options.openTimeoutMs = openTimeoutMs;
  return options;
}

// One row of the table the tests loop over. Length and tolerance are in milliseconds: 2000 with 60
// accepts 1940 to 2060, while a tolerance of 0 demands the exact length.
struct Medium {
  const char* name;
  // A function rather than a path, so a file is made when a test asks for it, and not while the
  // table is built.
  std::function<QString()> make;
  int64_t length;
  int64_t tolerance;  // containers and encoders pad a little
};

// The list is built once and lives as long as the process, so references to its rows stay valid. A
// row's name also serves as the file extension in the test of names that are not UTF-8, so it has
// to be a real extension and not just a label.
const std::vector<Medium>& media() {
  static const std::vector<Medium> list = {
      {"wav", [] { return MediaFixtures::tone(2.0, 440, QStringLiteral("wav")); }, 2000, 5},
      {"mp3", [] { return MediaFixtures::tone(2.0, 440, QStringLiteral("mp3")); }, 2000, 60},
      {"ogg", [] { return MediaFixtures::tone(2.0, 440, QStringLiteral("ogg")); }, 2000, 5},
      {"flac", [] { return MediaFixtures::tone(2.0, 440, QStringLiteral("flac")); }, 2000, 5},
      {"mp4", [] { return MediaFixtures::video(2.0, QStringLiteral("mp4")); }, 2000, 60},
      {"avi", [] { return MediaFixtures::video(2.0, QStringLiteral("avi")); }, 2000, 60},
      {"mid", [] { return MediaFixtures::midi(QStringLiteral("mid")); }, MediaFixtures::midiLengthMs, 0},
      {"rmi", [] { return MediaFixtures::midi(QStringLiteral("rmi")); }, MediaFixtures::midiLengthMs, 0},
  };
  return list;
}

// EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
// that returns one. A caller therefore carries on with an empty path after the failure is
// recorded.
QString make(const Medium& m) {
  const QString path = m.make();
  EXPECT_FALSE(path.isEmpty()) << "could not make the " << m.name << " test file";
  return path;
}

// Matches the whole title and counts only visible windows, so a hidden window is as good as none.
// The pointer is borrowed from Qt and is good only while that window exists.
QWidget* topLevelTitled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

// Each test gets a new device, so a listener or a medium left open by one test does not reach the
// next; the memory of the video output is what they share.
class MediaDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = createMediaDevice(testOptions());
    // The tests that play to the end expect the position to stay at the length afterwards.
    device->setAutoRewind(false);
  }
  std::unique_ptr<MediaDevice> device;
};

}  // namespace

TEST_F(MediaDeviceTest, EveryKindOpensStoppedAtZeroWithItsLength) {
  for (const Medium& m : media()) {
    SCOPED_TRACE(m.name);
    const QString path = make(m);
    // Opening reports failure by throwing. The test stops here then, since the length and position
    // of a device with nothing open throw as well.
    ASSERT_NO_THROW(device->open(path));
    EXPECT_TRUE(device->isOpen());
    EXPECT_NEAR(double(device->length()), double(m.length), double(m.tolerance));
    EXPECT_EQ(device->position(), 0);
    device->pauseToggle();  // a stopped medium neither pauses nor starts
    EXPECT_EQ(device->position(), 0);
  }
  device->close();
  EXPECT_FALSE(device->isOpen());
}

// Linux file names are bytes: a name that is not UTF-8 (Latin-1 "café")
// reaches every kind's open call as the same bytes.
TEST_F(MediaDeviceTest, EveryKindOpensUnderANameThatIsNotUtf8) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  NameBytesFiles files;
  for (const Medium& m : media()) {
    SCOPED_TRACE(m.name);
    QFile source(make(m));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray content = source.readAll();
    // Put together as bytes, since a QString could not hold the lone 0xE9 as it is. In UTF-8 that
    // byte starts a three-byte sequence, and the dot after it cannot continue one. The dot also
    // ends the hex escape, which would otherwise swallow any hex digit that followed.
    const QByteArray name = QFile::encodeName(folder.path()) + "/caf\xe9." + m.name;
    ASSERT_TRUE(files.make(name, content));
    ASSERT_NO_THROW(device->open(text::decodeFileName(name)));
    EXPECT_NEAR(double(device->length()), double(m.length), double(m.tolerance));
  }
  // The device belongs to the fixture and outlives the temporary folder, so it lets go of the last
  // file before the folder is removed.
  device->close();
}

TEST_F(MediaDeviceTest, APreparedDeviceStaysClosedAndSilentAndOpensAsBefore) {
  int changes = 0;
  device->setStateListener([&](MediaDevice::State) { ++changes; });
  device->prepare();
  device->prepare();  // a second time changes nothing
  EXPECT_FALSE(device->isOpen());
  EXPECT_EQ(device->state(), MediaDevice::State::Stopped);
  EXPECT_EQ(changes, 0);
  // Preparing must not look like an open medium at zero: with nothing open the position is an
  // error, not 0.
  EXPECT_THROW(device->position(), QuorinError);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();

  const QString path = MediaFixtures::tone(10.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(path.isEmpty());
  device->open(path);
  EXPECT_EQ(device->position(), 0);
  // The wait is meant to run out. It gives true as soon as the position moves, so false means 300
  // ms went by without any movement.
  EXPECT_FALSE(waitUntil([&] { return device->position() != 0; }, 300)) << "a load started playing";
  device->play();
  EXPECT_TRUE(waitUntil([&] { return device->position() >= 300; }, 5000)) << device->position();
}

TEST_F(MediaDeviceTest, PlayAdvancesThePositionAndPauseTogglesIt) {
  // Ten seconds: however slow the machine, every step comes before the end.
  const std::vector<std::pair<const char*, QString>> cases = {
      {"wav", MediaFixtures::tone(10.0, 440, QStringLiteral("wav"))},
      {"mp4", MediaFixtures::video(10.0, QStringLiteral("mp4"))},
      {"mid", MediaFixtures::heldNoteMidi(10, 1.0)},
  };
  for (const auto& [kind, path] : cases) {
    SCOPED_TRACE(kind);
    ASSERT_FALSE(path.isEmpty());
    device->open(path);
    device->play();
    // An ASSERT, since pausing and resuming prove nothing about a medium that never ran.
    ASSERT_TRUE(waitUntil([&] { return device->position() >= 300; }, 5000)) << device->position();

    device->pauseToggle();
    const int64_t paused = device->position();
    // Had the medium already ended, the step below could never get 200 ms further.
    EXPECT_LT(paused, device->length());
    EXPECT_FALSE(waitUntil([&] { return device->position() != paused; }, 300)) << "moved while paused";

    // Resuming goes on from there, never from the start.
    device->pauseToggle();
    // The lowest position is gathered inside the polling condition, so a brief jump back is caught
    // even if playing then catches up. Paused at 310 with later samples of 0 and 520, the wait
    // succeeds but the lowest is 0, and the check against 310 fails.
    int64_t lowest = paused;
    EXPECT_TRUE(waitUntil(
        [&] {
          lowest = std::min(lowest, device->position());
          return device->position() >= paused + 200;
        },
        5000))
        << device->position();
    EXPECT_GE(lowest, paused);
    EXPECT_LE(device->position(), device->length());
  }
}

TEST_F(MediaDeviceTest, SeekHoldsTheTargetWhilePausedAndPlaysOnFromIt) {
  for (const char* kind : {"wav", "mp3", "avi", "rmi"}) {
    SCOPED_TRACE(kind);
    // The search result is used without a check, so each kind named in the loop has to be a row of
    // media().
    const Medium& m = *std::find_if(media().begin(), media().end(),
                                    [&](const Medium& x) { return qstrcmp(x.name, kind) == 0; });
    device->open(make(m));
    // First from the stopped medium, then back again while it plays.
    for (int64_t target : {1000, 400}) {
      // A failed ASSERT inside the helper only leaves the helper; this wrapper makes it end the
      // test too, before later steps build on a seek that did not work.
      ASSERT_NO_FATAL_FAILURE(expectSeekHoldsAndPlaysOnFrom(*device, target, 200));
    }

    // Seeks are kept within the medium.
    device->seek(-300);
    EXPECT_EQ(device->position(), 0);
    // Both ends are held exactly: -300 becomes 0, and 5000 past the end becomes the length itself,
    // with no tolerance even for the mp3.
    device->seek(device->length() + 5000);
    EXPECT_EQ(device->position(), device->length());
  }
}

TEST_F(MediaDeviceTest, PlayReachesTheLengthAndAtTheEndStartsNothing) {
  const std::vector<std::pair<const char*, std::function<QString()>>> cases = {
      {"wav", [] { return MediaFixtures::tone(0.6, 660, QStringLiteral("wav")); }},
      {"mp3", [] { return MediaFixtures::tone(0.6, 660, QStringLiteral("mp3")); }},
      {"mp4", [] { return MediaFixtures::video(0.6, QStringLiteral("mp4")); }},
      {"mid", [] { return MediaFixtures::midi(QStringLiteral("mid")); }},
  };
  for (const auto& [kind, makeFile] : cases) {
    SCOPED_TRACE(kind);
    const QString path = makeFile();
    ASSERT_FALSE(path.isEmpty());
    device->open(path);
    // Taken before playing and used as the fixed mark for all later comparisons.
    const int64_t length = device->length();
    // The position reaches the length exactly: the end rule of a MIDI
    // file waits for nothing less.
    if (QByteArray(kind) == "mid") device->seek(length - 400);
    // The MIDI file has only its last 400 ms left to play here; the other kinds run their full 0.6
    // seconds.
    device->play();
    ASSERT_TRUE(waitUntil([&] { return device->position() == length; }, 8000)) << device->position();

    // Neither call may move an ended medium: play must not start it over, and the toggle must not
    // take it for a paused one and resume it.
    device->play();
    device->pauseToggle();
    EXPECT_FALSE(waitUntil([&] { return device->position() != length; }, 300));

    // A seek to the very end, then play: still nothing starts.
    device->seek(0);
    // The seek to 0 first leaves the end, so this one really moves there instead of asking for the
    // position the device already has.
    device->seek(length);
    device->play();
    EXPECT_FALSE(waitUntil([&] { return device->position() != length; }, 300));
  }
}

TEST_F(MediaDeviceTest, EachKindTellsItsStateAsItChanges) {
  using State = MediaDevice::State;
  std::vector<State> told;
  // Entries are kept in the order told, repeats included, so a state told twice shows up as an
  // extra entry.
  device->setStateListener([&](State state) { told.push_back(state); });
  const std::vector<std::pair<const char*, std::function<QString()>>> cases = {
      {"wav", [] { return MediaFixtures::tone(0.6, 660, QStringLiteral("wav")); }},
      {"mp4", [] { return MediaFixtures::video(0.6, QStringLiteral("mp4")); }},
      {"mid", [] { return MediaFixtures::midi(QStringLiteral("mid")); }},
  };
  for (const auto& [kind, makeFile] : cases) {
    SCOPED_TRACE(kind);
    const QString path = makeFile();
    ASSERT_FALSE(path.isEmpty());
    device->open(path);
    EXPECT_EQ(device->state(), State::Stopped) << "loaded, not started";
    // Drops whatever opening this medium caused to be told, so that each case compares only its
    // own steps.
    told.clear();
    const int64_t length = device->length();
    device->play();
    device->pauseToggle();
    device->pauseToggle();
    // Seeking while it plays leaves the medium paused, which is why play is needed again for the
    // last 400 ms.
    device->seek(length - 400);
    device->play();
    // The end is told by the device itself; the position is asked meanwhile
    // as the position timer does.
    ASSERT_TRUE(waitUntil([&] { return device->position() >= 0 && device->state() == State::Ended; }, 8000))
        << device->position();
    device->play();  // at the end it starts nothing
    device->seek(0);
    device->seek(length);
    device->play();
    device->close();
    // Traced through: play gives Playing, the toggles Paused and Playing, the seek Paused, play
    // Playing, and the end Ended. Play at the end adds nothing, the seek to 0 gives Paused, the
    // seek to the length Ended, the next play nothing, and close Stopped. Nothing waits between
    // close and this comparison, so every change has to be told by the time close returns.
    EXPECT_EQ(told, (std::vector<State>{State::Playing, State::Paused, State::Playing, State::Paused, State::Playing,
                                        State::Ended, State::Paused, State::Ended, State::Stopped}));
  }
  // The listener holds a reference to the local vector, while the device lives until the fixture
  // is destroyed after this body; a listener left in place could write to a vector that is gone.
  device->setStateListener(nullptr);
}

TEST_F(MediaDeviceTest, WhatIsNotMediaFailsWithATextAndLeavesTheDeviceUsable) {
  const QString tone = MediaFixtures::tone(2.0, 440, QStringLiteral("wav"));
  // The folder named .avi comes from writing a file x inside it and taking the path of its parent.
  // The playlist names a tone that opens on its own, so following it would succeed and fail the
  // case. The huge MIDI file is the fixture's usual bytes followed by 5 MiB of zeros.
  const std::vector<std::pair<const char*, QString>> cases = {
      {"text named .mp3", MediaFixtures::file(QStringLiteral("bad/text.mp3"), "this is no music\n")},
      {"empty .mp3", MediaFixtures::file(QStringLiteral("bad/empty.mp3"), {})},
      {"empty .wav", MediaFixtures::file(QStringLiteral("bad/empty.wav"), {})},
      {"folder", MediaFixtures::folder()},
      {"folder named .avi", QFileInfo(MediaFixtures::file(QStringLiteral("bad/clip.avi/x"), "x")).absolutePath()},
      {"picture", MediaFixtures::image()},
      {"playlist named .mp3",
       MediaFixtures::file(QStringLiteral("bad/list.mp3"), QByteArray("#EXTM3U\n") + tone.toUtf8() + "\n" + tone.toUtf8() + "\n")},
      {"text named .mid", MediaFixtures::file(QStringLiteral("bad/text.mid"), "this is no music either\n")},
      {"empty .rmi", MediaFixtures::file(QStringLiteral("bad/empty.rmi"), {})},
      {"wave named .rmi", MediaFixtures::truncated(tone, 4096, QStringLiteral("bad/wave.rmi"))},
      {"missing file", MediaFixtures::folder() + QStringLiteral("/bad/nothing-here.ogg")},
      {"MIDI file beyond any real one's size",
       MediaFixtures::file(QStringLiteral("bad/huge.mid"), MediaFixtures::midiBytes() + QByteArray(5 << 20, '\0'))},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(path.isEmpty());
    device->open(tone);  // a failed open leaves nothing open, not even the medium before
    EXPECT_FALSE(openErrorOf(*device, path).isEmpty());
    EXPECT_FALSE(device->isOpen());
    EXPECT_THROW(device->length(), QuorinError);
    EXPECT_THROW(device->position(), QuorinError);
    EXPECT_THROW(device->pauseToggle(), QuorinError);
    // A video window is titled with its path, so a failed open that left one behind would be found
    // under this name.
    EXPECT_EQ(topLevelTitled(path), nullptr);
  }
  // The same device, after every failure above, has to open a good file.
  ASSERT_NO_THROW(device->open(tone));
  EXPECT_NEAR(double(device->length()), 2000.0, 5.0);
}

// Reading a pipe waits for its writer: it is refused before anything reads
// it, with the device's full time-out left to show that nothing waited.
TEST_F(MediaDeviceTest, APipeIsRefusedBeforeAnythingWaitsOnIt) {
  const QString fifo = MediaFixtures::folder() + QStringLiteral("/never.mp3");
  // The owner may read and write the pipe, so missing permission cannot be the reason for the
  // refusal.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The second open, in the message, runs only when the check fails, because gtest evaluates the
  // streamed text only then.
  EXPECT_TRUE(openErrorOf(*device, fifo).contains(QStringLiteral("a pipe"))) << openErrorOf(*device, fifo).toStdString();
  EXPECT_FALSE(device->isOpen());
  const QString midiFifo = MediaFixtures::folder() + QStringLiteral("/never.mid");
  ASSERT_EQ(::mkfifo(QFile::encodeName(midiFifo).constData(), 0600), 0);
  EXPECT_FALSE(openErrorOf(*device, midiFifo).isEmpty());
  EXPECT_FALSE(device->isOpen());

  const QString tone = MediaFixtures::tone(2.0, 440, QStringLiteral("ogg"));
  ASSERT_NO_THROW(device->open(tone));
  EXPECT_NEAR(double(device->length()), 2000.0, 5.0);
}

TEST_F(MediaDeviceTest, ATruncatedFilePlaysWhatItHoldsOrFails) {
  const std::vector<std::pair<const char*, QString>> cases = {
      {"mp3", MediaFixtures::truncated(MediaFixtures::tone(2.0, 440, QStringLiteral("mp3")), 9000,
                                       QStringLiteral("cut/tone.mp3"))},
      {"wav", MediaFixtures::truncated(MediaFixtures::tone(2.0, 440, QStringLiteral("wav")), 60000,
                                       QStringLiteral("cut/tone.wav"))},
      {"mp4", MediaFixtures::truncated(MediaFixtures::video(2.0, QStringLiteral("mp4")), 12000,
                                       QStringLiteral("cut/clip.mp4"))},
      {"mid", MediaFixtures::truncated(MediaFixtures::midi(QStringLiteral("mid")), 40, QStringLiteral("cut/song.mid"))},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(path.isEmpty());
    if (!openErrorOf(*device, path).isEmpty()) continue;  // failing is allowed, hanging is not
    // The device's own length is the mark, not the 2000 ms of the whole file: a cut file may
    // report either, but playing has to arrive at whatever it reported.
    const int64_t length = device->length();
    device->play();
    EXPECT_TRUE(waitUntil([&] { return device->position() == length; }, 8000)) << device->position();
  }
}

TEST_F(MediaDeviceTest, VideoShowsInATopLevelWindowTitledWithThePathAudioInNone) {
  const QString clip = MediaFixtures::video(2.0, QStringLiteral("mp4"));
  const QString tone = MediaFixtures::tone(2.0, 440, QStringLiteral("flac"));
  device->open(clip);
  // The pointer is not used after the close below; later checks look the window up again by title.
  QWidget* window = topLevelTitled(clip);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), QSize(160, 120));

  device->close();
  EXPECT_EQ(topLevelTitled(clip), nullptr);
  device->close();  // closing twice is harmless

  device->open(clip);
  ASSERT_NE(topLevelTitled(clip), nullptr);
  device->open(tone);  // opening closes the video before
  EXPECT_EQ(topLevelTitled(clip), nullptr);
  EXPECT_EQ(topLevelTitled(tone), nullptr);
  device->close();
}

TEST_F(MediaDeviceTest, SoundPlaysThroughPulseAudioAndAnOutputThatFailsFailsTheOpen) {
  if (!qEnvironmentVariableIsSet("PULSE_SERVER")) GTEST_SKIP() << "needs scripts/with-test-services";
  const QString tone = MediaFixtures::tone(2.0, 440, QStringLiteral("mp3"));
  const QString song = MediaFixtures::midi(QStringLiteral("mid"));
  // Replaces the fixture's device, which is destroyed here. Auto rewind is not switched off on the
  // new one, and the test does not depend on it, since it looks no further than 300 ms in.
  device = createMediaDevice(testOptions(10000, QStringLiteral("pulse")));
  for (const QString& path : {tone, song}) {
    SCOPED_TRACE(path.toStdString());
    device->open(path);
    device->play();
    EXPECT_TRUE(waitUntil([&] { return device->position() >= 300; }, 10000)) << device->position();
  }
  device->close();

  // Kept because the environment belongs to the whole process, and later tests read the same
  // variable.
  const QByteArray server = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", "unix:/nonexistent/pulse.sock");
  // A new device made after the change, as the one above has already played through the working
  // server.
  auto broken = createMediaDevice(testOptions(10000, QStringLiteral("pulse")));
  for (const QString& path : {tone, song}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(openErrorOf(*broken, path).isEmpty());
    EXPECT_FALSE(broken->isOpen());
  }
  // The checks in the loop are EXPECTs, which do not return, so a failed one still reaches this
  // restore.
  qputenv("PULSE_SERVER", server);
}
