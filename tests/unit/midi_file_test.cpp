// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/media/midi_file.h"
#include "support/media_fixtures.h"

namespace {

// Appends the most significant byte first, as MIDI chunk lengths are stored. char() keeps the low
// 8 bits of each shifted value, so 1000 becomes 00 00 03 e8.
QByteArray be32(uint32_t v) {
  QByteArray b;
  for (int shift : {24, 16, 8, 0}) b += char(v >> shift);
  return b;
}

// The length field says 6 because three 16-bit numbers follow, high byte first: a division of 96
// gives 00 60. The track count is written as passed, so a test can announce tracks it does not
// add.
QByteArray header(int format, int tracks, uint16_t division) {
  return QByteArray("MThd") + be32(6) + char(format >> 8) + char(format) + char(tracks >> 8) + char(tracks) +
         char(division >> 8) + char(division);
}

// The length comes from the events themselves. A test that needs a wrong length has to put the
// chunk together by hand.
QByteArray track(const QByteArray& events) { return QByteArray("MTrk") + be32(uint32_t(events.size())) + events; }

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Starts with a delta time of 0, so appending it ends a track without making it longer.
const QByteArray kEndOfTrack = hex("00ff2f00");

}  // namespace

TEST(MidiFileTest, PlainAndWrappedFilesGiveTheLengthFromTheTempoMap) {
  const QByteArray smf = MediaFixtures::midiBytes();
  for (const QByteArray& bytes : {smf, MediaFixtures::rmidWrap(smf)}) {
    QString error;
    auto file = MidiFile::parse(bytes, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->standardFile(), smf);
    EXPECT_EQ(file->lastTick(), 1440);
    EXPECT_EQ(file->lengthMs(), MediaFixtures::midiLengthMs);
    // 960 ticks at 120 beats a minute, then 480 at 60.
    EXPECT_DOUBLE_EQ(file->ticksToMs(480), 500.0);
    // Tick 1200 lies 240 ticks past the tempo change at 960: 1000 ms for the first part, then 240
    // of 480 ticks at 1000 ms a beat, another 500 ms.
    EXPECT_DOUBLE_EQ(file->ticksToMs(1200), 1500.0);
    EXPECT_EQ(file->msToTicks(1500), 1200);
    EXPECT_EQ(file->msToTicks(999999), 1440);  // never beyond the end
    EXPECT_EQ(file->msToTicks(-5), 0);
  }
}

TEST(MidiFileTest, TracksTempoAndTimeDivisions) {
  struct Case {
    const char* name;
    QByteArray bytes;
    int64_t lastTick;
    int64_t lengthMs;
  };
  // Delta times hold seven bits a byte: 8140 is 1*128+64 = 192 ticks, two beats of 200 ms at
  // division 96. 8360 is 3*128+96 = 480, one beat of 500 ms. The running status case adds three
  // deltas of 0x64, so 300 ticks, or three beats. In the SMPTE case e7 is -25 and 28 is 40, so
  // 1000 ticks a second, and 8768 is 1000 ticks. The cut track promises 100 bytes but holds 6; its
  // last byte, 83, begins a delta that has no end and adds nothing.
  const Case cases[] = {
      // Format 1: the tempo track is short, the notes run longer.
      {"tempo in the first track, notes in the second",
       header(1, 2, 96) + track(hex("00ff5103030d40") + kEndOfTrack) +  // 200000 us a beat
           track(hex("00903c40") + hex("8140803c00") + kEndOfTrack),     // 192 ticks
       192, 400},
      {"running status carries the note messages",
       header(0, 1, 100) + track(hex("00903c40") + hex("643c00") + hex("643e40") + hex("643e00") + kEndOfTrack),
       300, 1500},
      // 25 frames of 40 ticks: one tick is a millisecond, whatever the tempo.
      {"SMPTE time", header(0, 1, 0xe728) + track(hex("00ff5103010000") + hex("8768903c40") + kEndOfTrack), 1000,
       1000},
      {"no tempo means 120 beats a minute", header(0, 1, 480) + track(hex("8360903c40") + kEndOfTrack), 480, 500},
      {"a cut track gives what it holds",
       header(0, 1, 480) + QByteArray("MTrk") + be32(100) + hex("8360903c40") + hex("83"), 480, 500},
      {"sysex and unknown chunks are stepped over",
       header(0, 1, 480) + QByteArray("XFIH") + be32(2) + "ab" + track(hex("00f0037e7ff7") + hex("8360ff0100") + kEndOfTrack),
       480, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    auto file = MidiFile::parse(c.bytes, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->lastTick(), c.lastTick);
    EXPECT_EQ(file->lengthMs(), c.lengthMs);
  }
}

TEST(MidiFileTest, RefusesWhatIsNotMidi) {
  const QByteArray good = MediaFixtures::midiBytes();
  // Each input breaks one rule. good.left(10) ends inside the 14-byte header, and good.mid(8)
  // drops the old name and length so that 1000 can take their place. A division of 0 would leave
  // no ticks to a beat. RIFF sizes are little-endian, so ffffff7f claims 0x7fffffff bytes where
  // four follow.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"text", "hello, this is not music at all"},
      {"cut header", good.left(10)},
      {"header longer than the file", QByteArray("MThd") + be32(1000) + good.mid(8)},
      {"no track", header(0, 1, 480)},
      {"no time division", header(0, 1, 0) + track(kEndOfTrack)},
      {"unknown format", header(3, 1, 480) + track(kEndOfTrack)},
      {"RIFF WAVE", QByteArray("RIFF") + QByteArray(4, '\0') + "WAVEfmt " + QByteArray(20, '\0')},
      {"RMID without data", QByteArray("RIFF") + QByteArray(4, '\0') + "RMIDLIST" + QByteArray(4, '\0')},
      {"RMID with a cut chunk size", QByteArray("RIFF") + QByteArray(4, '\0') + "RMIDdata" + hex("ffffff7f") + "MThd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    EXPECT_FALSE(MidiFile::parse(c.bytes, &error));
    EXPECT_FALSE(error.isEmpty());
  }
}

namespace {
// An event as "tick:status,data1,data2" (sysex: "tick:f0+size").
std::string describe(const MidiFile::Event& e) {
  // A sysex event has no two data bytes to print, so its size stands for it and the test compares
  // the bytes separately.
  if (e.status == 0xf0) return std::to_string(e.tick) + ":f0+" + std::to_string(e.sysexSize);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02x,%d,%d", static_cast<long long>(e.tick), e.status, e.data1, e.data2);
  return text;
}
std::vector<std::string> describe(const std::vector<MidiFile::Event>& events) {
  std::vector<std::string> out;
  for (const MidiFile::Event& e : events) out.push_back(describe(e));
  return out;
}
}  // namespace

// Two tracks merged in time order; running status and sysex read as events.
TEST(MidiFileTest, TracksMergeIntoOneListOfEventsInTimeOrder) {
  // Delta times count within their own track: the first track has events at 0, 16 and 48, the
  // second at 0, 32, 48 and 80. The bytes 40 3f after a delta of 0x20 have no status and reuse 90.
  const QByteArray bytes =
      header(1, 2, 96) + track(hex("00f0057e7f0901f7") + hex("10c113") + hex("20b1075a") + kEndOfTrack) +
      track(hex("00903c40") + hex("20403f") + hex("10e00040") + hex("20903c00") + kEndOfTrack);
  auto file = MidiFile::parse(bytes);
  ASSERT_TRUE(file);
  // Both tracks have events at ticks 0 and 48. On such a tie the event of the earlier track comes
  // first, so b1 stands before e0.
  EXPECT_EQ(describe(file->events()),
            (std::vector<std::string>{"0:f0+4", "0:90,60,64", "16:c1,19,0", "32:90,64,63", "48:b1,7,90", "48:e0,0,64",
                                      "80:90,60,0"}));
  // The sysex bytes between F0 and F7.
  EXPECT_EQ(file->standardFile().mid(file->events()[0].sysexAt, file->events()[0].sysexSize), hex("7e7f0901"));
}

// What a move into the file resends: everything but notes in its order, then
// the keys still down there, with their velocities.
TEST(MidiFileTest, AChaseResendsTheStateAndTheKeysHeld) {
  const QByteArray bytes = header(0, 1, 96) +
                           track(hex("00c013") + hex("00903c50") + hex("00994264") + hex("10b00740") +
                                 hex("00e00050") + hex("1090403c") + hex("00893e00") + hex("10a0405a") +
                                 hex("10903c00") + hex("10b07b00") + hex("1091307f") + kEndOfTrack);
  auto file = MidiFile::parse(bytes);
  ASSERT_TRUE(file);
  const struct {
    // Counts the events before the target point: 3 covers the first three. The file holds eleven,
    // so 99 takes them all.
    size_t end;
    // Held keys get tick 0 whenever they were struck, and are ordered by channel: 91,48 comes
    // before 99,66 although it was struck last.
    std::vector<std::string> sent;
  } cases[] = {
      {0, {}},
      {3, {"0:c0,19,0", "0:90,60,80", "0:99,66,100"}},
      // A note-off for a key that was never down changes nothing.
      {7, {"0:c0,19,0", "16:b0,7,64", "16:e0,0,80", "0:90,60,80", "0:90,64,60", "0:99,66,100"}},
      // Key pressure is not resent; a note-on of velocity 0 lifts the key.
      {9, {"0:c0,19,0", "16:b0,7,64", "16:e0,0,80", "0:90,64,60", "0:99,66,100"}},
      // All notes off on channel 1 lifts its keys and is resent itself.
      {10, {"0:c0,19,0", "16:b0,7,64", "16:e0,0,80", "80:b0,123,0", "0:99,66,100"}},
      {99, {"0:c0,19,0", "16:b0,7,64", "16:e0,0,80", "80:b0,123,0", "0:91,48,127", "0:99,66,100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    EXPECT_EQ(describe(file->chase(c.end)), c.sent);
  }
}
