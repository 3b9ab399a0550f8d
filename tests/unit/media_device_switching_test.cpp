// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/media/switching_media_device.h"
#include "support/fakes.h"

namespace {

// A fake device of a second's media, left in slot for the test to look at.
std::unique_ptr<MediaDevice> makeFake(FakeMediaDevice*& slot) {
  // The slot is only a view: ownership goes to the caller with the returned pointer. A slot that
  // is still null therefore proves that its factory has not run.
  auto fake = std::make_unique<FakeMediaDevice>();
  fake->defaultLength = 1000;
  slot = fake.get();
  return fake;
}

// The factories capture this and write into the slots, so the object has to stay where it was
// built. The slots are declared before the device and are thus initialised first and destroyed
// last.
struct Devices {
  FakeMediaDevice* general = nullptr;
  FakeMediaDevice* midi = nullptr;
  SwitchingMediaDevice device{[this] { return makeFake(general); }, [this] { return makeFake(midi); }};
};

}  // namespace

TEST(MediaDeviceSwitchingTest, PreparingMakesAndPreparesOnlyTheGeneralDevice) {
  Devices d;
  d.device.prepare();
  ASSERT_NE(d.general, nullptr);
  EXPECT_EQ(d.general->prepared, 1);
  EXPECT_EQ(d.midi, nullptr);
  EXPECT_FALSE(d.device.isOpen());
  // The prepared device is the one the next open uses.
  FakeMediaDevice* prepared = d.general;
  d.device.open(QStringLiteral("/m/a.mp3"));
  EXPECT_EQ(d.general, prepared);
  EXPECT_EQ(prepared->openFile, QStringLiteral("/m/a.mp3"));
}

// Only the part after the last dot counts, in either case. "/m/mid" has no dot, "song.mid.wav"
// ends in wav, and the final dot of "a.rmi." leaves an empty extension.
TEST(MediaDeviceSwitchingTest, MidiFilesGoToTheSequencerEverythingElseToTheGeneralDevice) {
  const struct {
    const char* path;
    bool midi;
  } cases[] = {
      {"/m/song.mid", true}, {"/m/SONG.MID", true},  {"/m/song.Rmi", true},   {"/m/clip.mp3", false},
      {"/m/mid", false},     {"/m/song.midi", false}, {"/m/song.mid.wav", false}, {"/m/a.rmi.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SwitchingMediaDevice::isMidiFile(QString::fromLatin1(c.path)), c.midi);
  }
}

TEST(MediaDeviceSwitchingTest, OpeningOneKindClosesTheOtherAndOperationsReachTheOpenDevice) {
  Devices d;
  // No device exists yet, so the value has to be kept and handed to each one when it is made; the
  // two autoRewind checks below depend on that.
  d.device.setAutoRewind(false);
  EXPECT_THROW(d.device.length(), QuorinError);  // nothing made, nothing open

  d.device.open(QStringLiteral("/m/song.mid"));
  ASSERT_NE(d.midi, nullptr);
  EXPECT_EQ(d.general, nullptr);  // made only when first needed
  EXPECT_FALSE(d.midi->autoRewind);
  d.device.play();
  d.device.seek(300);
  EXPECT_EQ(d.device.position(), 300);

  d.device.open(QStringLiteral("/m/clip.mp3"));
  ASSERT_NE(d.general, nullptr);
  EXPECT_FALSE(d.midi->isOpen());
  EXPECT_TRUE(d.device.isOpen());
  EXPECT_FALSE(d.general->autoRewind);
  d.device.play();
  EXPECT_EQ(d.general->mode, FakeMediaDevice::Mode::Playing);
  // The last call the sequencer saw is its close, so the play after the switch went to the general
  // device alone.
  EXPECT_EQ(d.midi->calls.back(), QStringLiteral("close"));

  // A failed open leaves nothing open.
  d.general->failing.insert(QStringLiteral("/m/bad.mp3"));
  // The clip opened before is gone too: a failed open does not fall back to the earlier medium.
  EXPECT_THROW(d.device.open(QStringLiteral("/m/bad.mp3")), QuorinError);
  EXPECT_FALSE(d.device.isOpen());
  EXPECT_THROW(d.device.pauseToggle(), QuorinError);
  d.device.close();  // harmless
}

// Opening reports nothing by itself. The Stopped in the middle comes from closing the paused
// sequencer, and Ended comes when the fake has advanced its full 1000 ms.
TEST(MediaDeviceSwitchingTest, TellsTheStateOfTheDeviceThatHoldsTheMedium) {
  using State = MediaDevice::State;
  Devices d;
  std::vector<State> told;
  d.device.setStateListener([&](State state) { told.push_back(state); });
  d.device.open(QStringLiteral("/m/song.mid"));
  d.device.play();
  d.device.pauseToggle();
  // The other kind: the sequencer closes first, then the general device plays.
  d.device.open(QStringLiteral("/m/clip.mp3"));
  d.device.play();
  d.general->advance(1000);
  EXPECT_EQ(d.device.state(), State::Ended);
  d.device.close();
  EXPECT_EQ(told, (std::vector<State>{State::Playing, State::Paused, State::Stopped, State::Playing, State::Ended,
                                      State::Stopped}));
}

namespace {
// The third factory is optional. With it, sound files get a device of their own; without it, as in
// Devices, they go to the general one.
struct WithSoundDevice {
  FakeMediaDevice* general = nullptr;
  FakeMediaDevice* midi = nullptr;
  FakeMediaDevice* sound = nullptr;
  SwitchingMediaDevice device{[this] { return makeFake(general); }, [this] { return makeFake(midi); },
                              [this] { return makeFake(sound); }};
};
}  // namespace

// The choice by extension is only the first step: when the sound device refuses a file, the
// general device gets a try. ".ogg" may hold video, which is why a file can be of kind Sound and
// still end up there.
TEST(MediaDeviceSwitchingTest, SoundFilesGoToTheSoundDeviceAndWhatItRefusesToTheGeneralOne) {
  using Kind = SwitchingMediaDevice::Kind;
  WithSoundDevice d;
  const struct {
    const char* path;
    Kind kind;
  } cases[] = {
      {"/m/a.mp3", Kind::Sound},  {"/m/A.WAV", Kind::Sound},   {"/m/a.flac", Kind::Sound},
      {"/m/a.ogg", Kind::Sound},  {"/m/a.oga", Kind::Sound},   {"/m/a.Opus", Kind::Sound},
      {"/m/a.mp4", Kind::General}, {"/m/a.ogv", Kind::General}, {"/m/mp3", Kind::General},
      {"/m/a.mp3.avi", Kind::General}, {"/m/a.mid", Kind::Midi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(d.device.kindFor(QString::fromLatin1(c.path)), c.kind);
  }
  // Without a sound device, sound files are the general device's.
  Devices withoutSound;
  EXPECT_EQ(withoutSound.device.kindFor(QStringLiteral("/m/a.mp3")), Kind::General);

  std::vector<MediaDevice::State> told;
  d.device.setStateListener([&](MediaDevice::State state) { told.push_back(state); });
  d.device.setAutoRewind(false);
  d.device.open(QStringLiteral("/m/a.mp3"));
  ASSERT_NE(d.sound, nullptr);
  EXPECT_EQ(d.general, nullptr) << "libmpv's device made for a sound file";
  EXPECT_FALSE(d.sound->autoRewind);
  d.device.play();
  EXPECT_EQ(d.sound->mode, FakeMediaDevice::Mode::Playing);

  // Refused by the sound device: the general device opens it, and the
  // medium plays there as if the sound device had never seen it.
  d.sound->failing.insert(QStringLiteral("/m/video.ogg"));
  d.device.open(QStringLiteral("/m/video.ogg"));
  ASSERT_NE(d.general, nullptr);
  EXPECT_EQ(d.general->openFile, QStringLiteral("/m/video.ogg"));
  EXPECT_FALSE(d.sound->isOpen());
  d.device.play();
  d.general->advance(1000);
  EXPECT_EQ(d.device.state(), MediaDevice::State::Ended);
  // The first Stopped is a.mp3 being closed. The refusal adds no state of its own, so a listener
  // cannot tell that two devices were tried.
  EXPECT_EQ(told, (std::vector<MediaDevice::State>{MediaDevice::State::Playing, MediaDevice::State::Stopped,
                                                   MediaDevice::State::Playing, MediaDevice::State::Ended}));

  // Refused by both: the general device's failure is the open's.
  d.sound->failing.insert(QStringLiteral("/m/bad.mp3"));
  d.general->failing.insert(QStringLiteral("/m/bad.mp3"));
  EXPECT_THROW(d.device.open(QStringLiteral("/m/bad.mp3")), QuorinError);
  EXPECT_FALSE(d.device.isOpen());
}

TEST(MediaDeviceSwitchingTest, PreparingForAFileReadiesOnlyTheDeviceItGoesTo) {
  WithSoundDevice d;
  d.device.prepareFor(QStringLiteral("/m/a.flac"));
  ASSERT_NE(d.sound, nullptr);
  EXPECT_EQ(d.sound->prepared, 1);
  EXPECT_EQ(d.general, nullptr);
  d.device.prepareFor(QStringLiteral("/m/song.mid"));  // the synthesizer and its soundfont load meanwhile
  ASSERT_NE(d.midi, nullptr);
  EXPECT_EQ(d.midi->prepared, 1);
  EXPECT_EQ(d.general, nullptr);
  d.device.prepareFor(QStringLiteral("/m/clip.mkv"));
  ASSERT_NE(d.general, nullptr);
  EXPECT_EQ(d.general->prepared, 1);
}

// Only the sound device opens at once; nothing else is made or asked for.
TEST(MediaDeviceSwitchingTest, OnlyASoundFileTheSoundDeviceTakesOpensAtOnce) {
  WithSoundDevice d;
  for (const char* path : {"/m/clip.mp4", "/m/song.mid"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(d.device.openAtOnce(QString::fromLatin1(path)));
    EXPECT_FALSE(d.device.isOpen());
  }
  EXPECT_EQ(d.general, nullptr);
  EXPECT_EQ(d.midi, nullptr);

  ASSERT_TRUE(d.device.openAtOnce(QStringLiteral("/m/a.mp3")));
  ASSERT_NE(d.sound, nullptr);
  EXPECT_EQ(d.sound->openFile, QStringLiteral("/m/a.mp3"));
  d.device.play();
  EXPECT_EQ(d.sound->mode, FakeMediaDevice::Mode::Playing);

  // Refused by the sound device: nothing open, and libmpv's device still not made.
  d.sound->failing.insert(QStringLiteral("/m/video.ogg"));
  EXPECT_FALSE(d.device.openAtOnce(QStringLiteral("/m/video.ogg")));
  EXPECT_FALSE(d.device.isOpen());
  EXPECT_EQ(d.general, nullptr);
}
