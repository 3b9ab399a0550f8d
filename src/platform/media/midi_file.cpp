// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/midi_file.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace {

// Turns the bytes of a MIDI file into one event list in time order and a tempo map, from which
// ticks and milliseconds are converted both ways. Parsing removes a RIFF wrapper, checks the
// header and reads the tracks one after another into shared vectors, which are then sorted. The
// conversions rely on the tempo map starting with a segment at tick 0. System exclusive events
// hold offsets into the unwrapped bytes, so those are kept with them.
QString notMidi(const char* why) {
  return QStringLiteral("Not a MIDI file: %1").arg(QLatin1String(why));
}

// Reads four bytes unchecked: the caller makes sure they are there. The unsigned cast keeps bytes
// from 0x80 up from being sign-extended.
uint32_t be32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
// RIFF sizes are little-endian, unlike those inside the MIDI file.
uint32_t le32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

// A RIFF RMID file holds the standard file in its "data" chunk.
std::optional<QByteArray> unwrapRmid(const QByteArray& bytes) {
  const qsizetype size = bytes.size();
  if (size < 12 || bytes.mid(8, 4) != "RMID") return std::nullopt;
  qsizetype pos = 12;
  while (pos + 8 <= size) {
    const qint64 chunkSize = le32(bytes.constData() + pos + 4);
    const qsizetype body = pos + 8;
    if (bytes.mid(pos, 4) == "data") return bytes.mid(body, qsizetype(std::min<qint64>(chunkSize, size - body)));
    // RIFF pads chunks to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes. The 64-bit
    // sum and the cap keep a huge size from overflowing pos.
    pos = qsizetype(std::min<qint64>(body + chunkSize + (chunkSize & 1), size));
  }
  return std::nullopt;
}

struct TempoEvent {
  int64_t tick;
  uint32_t microsPerQuarter;
};

// Reads one track's events; stops quietly at a malformed or cut event, so a
// truncated file gives what it holds. Returns the tick of its last event.
int64_t readTrack(const char* begin, const char* p, const char* end, std::vector<TempoEvent>& tempos,
                  std::vector<MidiFile::Event>& events) {
  // Moves on only after an event was read whole, so the delta of a cut event does not lengthen the
  // track.
  int64_t tick = 0;
  unsigned char running = 0;
  // Seven bits a byte, the high bit telling that more follow: 0x81 0x48 gives 1 * 128 + 72 = 200.
  // Fails where the data ends or a fourth byte still asks for more.
  auto readVarLen = [&](uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (p >= end) return false;
      const unsigned char c = static_cast<unsigned char>(*p++);
      value = value << 7 | (c & 0x7f);
      if (!(c & 0x80)) return true;
    }
    return false;
  };
  while (p < end) {
    uint32_t delta;
    if (!readVarLen(delta)) break;
    if (p >= end) break;
    const int64_t eventTick = tick + delta;
    unsigned char status = static_cast<unsigned char>(*p);
    if (status & 0x80) {
      ++p;
    } else if (running) {
      status = running;  // running status: the byte is data
    } else {
      break;
    }
    if (status == 0xff) {
      if (p >= end) break;
      const unsigned char type = static_cast<unsigned char>(*p++);
      uint32_t len;
      if (!readVarLen(len) || len > uint32_t(end - p)) break;
      tick = eventTick;
      if (type == 0x51 && len == 3) {
        auto b = reinterpret_cast<const unsigned char*>(p);
        const uint32_t tempo = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
        // A tempo of 0 would make msPerTick 0, by which msToTicks divides. The bytes 07 A1 20 give
        // 500000.
        if (tempo > 0) tempos.push_back({tick, tempo});
      }
      p += len;
      if (type == 0x2f) break;  // end of track
      running = 0;
    } else if (status == 0xf0 || status == 0xf7) {
      uint32_t len;
      if (!readVarLen(len) || len > uint32_t(end - p)) break;
      // A whole message in one event; continued ones (F7) are rare and left out.
      uint32_t size = len;
      if (size > 0 && static_cast<unsigned char>(p[size - 1]) == 0xf7) --size;
      // The size must fit the event's 16 bits; a longer message is dropped, but its time still
      // counts.
      if (status == 0xf0 && size > 0 && size <= 0xffff)
        events.push_back({eventTick, uint32_t(p - begin), uint16_t(size), 0xf0, 0, 0});
      p += len;
      tick = eventTick;
      running = 0;
    } else if (status >= 0xf0) {
      break;  // system common messages do not belong in a file
    } else {
      // Program changes (0xc0) and channel pressure (0xd0) carry one data byte, the other channel
      // messages two.
      const int dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
      if (end - p < dataBytes) break;
      const auto data = reinterpret_cast<const unsigned char*>(p);
      // The masks keep data below 128, which chase needs to index its table of keys.
      events.push_back({eventTick, 0, 0, status, uint8_t(data[0] & 0x7f), uint8_t(dataBytes == 2 ? data[1] & 0x7f : 0)});
      p += dataBytes;
      tick = eventTick;
      running = status;
    }
  }
  return tick;
}

}  // namespace

std::optional<MidiFile> MidiFile::parse(const QByteArray& input, QString* error) {
  auto fail = [&](const char* why) -> std::optional<MidiFile> {
    if (error) *error = notMidi(why);
    return std::nullopt;
  };
  QByteArray bytes = input;
  if (bytes.startsWith("RIFF")) {
    auto inner = unwrapRmid(bytes);
    if (!inner) return fail("RIFF file without MIDI data");
    bytes = *inner;
  }
  if (bytes.size() < 14 || !bytes.startsWith("MThd")) return fail("no MIDI header");
  const uint32_t headerSize = be32(bytes.constData() + 4);
  // At least 14 bytes are there, so the subtraction cannot wrap. A header longer than 6 is
  // accepted, and the tracks are looked for after it.
  if (headerSize < 6 || headerSize > uint32_t(bytes.size() - 8)) return fail("bad header");
  auto u16 = [&](int at) {
    return uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
  };
  const uint16_t format = u16(8);
  const uint16_t division = u16(12);
  if (format > 2) return fail("unknown format");
  if (division == 0) return fail("no time division");

  MidiFile file;
  std::vector<TempoEvent> tempos;
  int tracks = 0;
  const char* const begin = bytes.constData();
  const char* const end = begin + bytes.size();
  const char* p = begin + 8 + headerSize;
  while (end - p >= 8) {
    const uint32_t chunkSize = be32(p + 4);
    const char* body = p + 8;
    // A chunk that claims more than the file holds is cut at the file's end.
    const char* bodyEnd = body + std::min<qint64>(chunkSize, end - body);
    if (qstrncmp(p, "MTrk", 4) == 0) {
      file.lastTick_ = std::max(file.lastTick_, readTrack(begin, body, bodyEnd, tempos, file.events_));
      ++tracks;
    }
    p = bodyEnd;
  }
  if (tracks == 0) return fail("no track");
  // Tracks were appended in file order, so at the same tick an earlier track's events stay ahead
  // of a later one's.
  std::stable_sort(file.events_.begin(), file.events_.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });
  file.events_.shrink_to_fit();

  if (division & 0x8000) {
    // SMPTE time: frames per second and ticks per frame; tempo does not apply.
    const int fps = -int(int8_t(division >> 8));
    const int perFrame = division & 0xff;
    if (fps <= 0 || perFrame == 0) return fail("bad time division");
    const double framesPerSecond = fps == 29 ? 29.97 : fps;
    file.tempo_.push_back({0, 0.0, 1000.0 / (framesPerSecond * perFrame)});
  } else {
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
    auto msPerTick = [&](uint32_t micros) { return micros / 1000.0 / division; };
    file.tempo_.push_back({0, 0.0, msPerTick(500000)});  // 120 beats a minute until told
    for (const TempoEvent& t : tempos) {
      TempoSegment& last = file.tempo_.back();
      // A change at the segment's own tick replaces its tempo, so ticks stay strictly rising; at
      // tick 0 it replaces the default.
      if (t.tick == last.tick) {
        last.msPerTick = msPerTick(t.microsPerQuarter);
      } else {
        // With 480 ticks a quarter and the default tempo, a change at tick 960 starts at 1000 ms.
        const double startMs = last.startMs + double(t.tick - last.tick) * last.msPerTick;
        file.tempo_.push_back({t.tick, startMs, msPerTick(t.microsPerQuarter)});
      }
    }
  }
  file.smf_ = bytes;
  return file;
}

double MidiFile::ticksToMs(int64_t ticks) const {
  if (ticks <= 0) return 0.0;
  // Finds the first segment after the tick; the one before it applies. It exists because the first
  // starts at 0 and ticks is above 0.
  auto it = std::upper_bound(tempo_.begin(), tempo_.end(), ticks,
                             [](int64_t t, const TempoSegment& s) { return t < s.tick; });
  const TempoSegment& s = *(it - 1);
  return s.startMs + double(ticks - s.tick) * s.msPerTick;
}

int64_t MidiFile::msToTicks(int64_t ms) const {
  if (ms <= 0) return 0;
  auto it = std::upper_bound(tempo_.begin(), tempo_.end(), double(ms),
                             [](double m, const TempoSegment& s) { return m < s.startMs; });
  const TempoSegment& s = *(it - 1);
  // The last tempo has no end, so a time past the file is held at its last tick.
  return std::min(lastTick_, s.tick + int64_t(std::llround((double(ms) - s.startMs) / s.msPerTick)));
}

int64_t MidiFile::lengthMs() const { return std::llround(ticksToMs(lastTick_)); }

std::vector<MidiFile::Event> MidiFile::chase(size_t end) const {
  end = std::min(end, events_.size());
  std::vector<Event> out;
  // The velocity of each key held on each channel; 0: up.
  uint8_t held[16][128] = {};
  for (size_t i = 0; i < end; ++i) {
    const Event& e = events_[i];
    const int kind = e.status & 0xf0;
    const int channel = e.status & 0x0f;
    if (kind == 0x90 && e.data2 > 0) {
      // A note-on with velocity 0 falls to the next branch, as it releases the key.
      held[channel][e.data1] = e.data2;
    } else if (kind == 0x80 || kind == 0x90) {
      held[channel][e.data1] = 0;
    } else if (kind == 0xa0) {
      // Pressure on a key passes with the key.
    } else {
      // Controllers 120 and 123 silence a channel.
      if (kind == 0xb0 && (e.data1 == 120 || e.data1 == 123)) std::fill(std::begin(held[channel]), std::end(held[channel]), 0);
      out.push_back(e);
    }
  }
  // Held keys come last, so they start with the programs and controllers already set.
  for (int channel = 0; channel < 16; ++channel)
    for (int key = 0; key < 128; ++key)
      if (held[channel][key]) out.push_back({0, 0, 0, uint8_t(0x90 | channel), uint8_t(key), held[channel][key]});
  return out;
}
