// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 30 s General MIDI file for the MIDI benchmarks, the shape of the shared
// harness's: 120 beats a minute, a piano melody in eighths, string chords a
// bar long and drums, on three channels.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace bench {

// Builds the tune in memory and writes it to path in one go, returning the path, or a null string
// when the file cannot be opened or takes fewer bytes. Notes are gathered as pairs of absolute
// tick and raw event, in whatever order is handy; track() then sorts them and turns the ticks into
// the deltas the format wants.
inline QString writeMidiTune(const QString& path) {
  constexpr int kQuarter = 480, kBeats = 60;
  using Events = std::vector<std::pair<int, QByteArray>>;
  auto bytes = [](std::initializer_list<int> b) {
    QByteArray out;
    for (int x : b) out += char(x);
    return out;
  };
  // Seven bits a byte, highest group first, the top bit set on all but the last: 240 becomes 0x81
  // 0x70.
  auto varLen = [](uint32_t v) {
    QByteArray out(1, char(v & 0x7f));
    while (v >>= 7) out.prepend(char(0x80 | (v & 0x7f)));
    return out;
  };
  auto track = [&](Events events) {
    // Must be stable: the program change at tick 0 ties with the first note-on and has to stay
    // ahead of it.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
      // Note-offs before note-ons at a tick.
      const bool aOn = (uint8_t(a.second[0]) & 0xf0) != 0x80, bOn = (uint8_t(b.second[0]) & 0xf0) != 0x80;
      return a.first != b.first ? a.first < b.first : aOn < bOn;
    });
    QByteArray body;
    int last = 0;
    for (const auto& [tick, event] : events) {
      body += varLen(uint32_t(tick - last)) + event;
      last = tick;
    }
    // The end-of-track event counts towards the big-endian chunk length taken next.
    body += bytes({0x00, 0xff, 0x2f, 0x00});
    const uint32_t n = uint32_t(body.size());
    return QByteArray("MTrk") + bytes({int(n >> 24), int(n >> 16 & 0xff), int(n >> 8 & 0xff), int(n & 0xff)}) + body;
  };
  // 0x07a120 is 500,000 microseconds a quarter, so 60 beats last 30 s.
  Events tempo{{0, bytes({0xff, 0x51, 0x03, 0x07, 0xa1, 0x20})}};
  Events melody{{0, bytes({0xc0, 0x00})}}, chords{{0, bytes({0xc1, 0x30})}}, drums;
  const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (int k = 0; k < kBeats * 2; ++k) {
    // Steps of three visit all eight notes before repeating; every other 16 eighths lie an octave
    // higher, so k = 17 gives 65 + 12 = 77.
    const int note = scale[(k * 3) % 8] + ((k / 16) % 2 ? 12 : 0);
    const int t = k * kQuarter / 2;
    melody.push_back({t, bytes({0x90, note, 90})});
    melody.push_back({t + kQuarter / 2 - 10, bytes({0x80, note, 0})});
  }
  const int progression[4][3] = {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 55}};
  for (int bar = 0; bar < kBeats / 4; ++bar)
    for (int note : progression[bar % 4]) {
      chords.push_back({bar * 4 * kQuarter, bytes({0x91, note, 70})});
      chords.push_back({bar * 4 * kQuarter + 4 * kQuarter - 20, bytes({0x81, note, 0})});
    }
  for (int k = 0; k < kBeats * 2; ++k) {
    const int t = k * kQuarter / 2;
    std::vector<int> hits{42};
    if (k % 4 == 0) hits.push_back(36);
    if (k % 4 == 2) hits.push_back(38);
    for (int note : hits) {
      drums.push_back({t, bytes({0x99, note, 100})});
      drums.push_back({t + 60, bytes({0x89, note, 0})});
    }
  }
  // Format 1 with four tracks: the count must match the tracks appended here.
  const QByteArray smf = QByteArray("MThd") + bytes({0, 0, 0, 6, 0, 1, 0, 4, kQuarter >> 8, kQuarter & 0xff}) +
                         track(tempo) + track(melody) + track(chords) + track(drums);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(smf) != smf.size()) return QString();
  return path;
}

}  // namespace bench
