// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/media_fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace MediaFixtures {
namespace {

// Makes the sound, picture and MIDI files that tests play and returns their paths. Media from sox
// and ffmpeg go through cached, which runs a maker once per name, while MIDI bytes are put
// together in memory and written by file. Everything lands in the one folder held by dir, and a
// failure travels up as an empty path. waitUntil stands apart: it runs an event loop while polling
// a condition.
QTemporaryDir& dir() {
  static QTemporaryDir d(QDir::tempPath() + QStringLiteral("/quorin-media-XXXXXX"));
  return d;
}

// Runs a tool; true when it ran and made the file.
bool make(const QString& program, const QStringList& arguments, const QString& output) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) return false;
  // The tool gets end of file on its input at once, so it cannot sit waiting for something to be
  // typed.
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) {
    process.kill();
    // Waits for the killed process to be gone before the QProcess object is destroyed.
    process.waitForFinished();
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
         QFileInfo(output).size() > 0;
}

QString cached(const QString& name, const std::function<bool(const QString&)>& maker) {
  static QHash<QString, QString> made;
  auto it = made.find(name);
  if (it != made.end()) return *it;
  const QString path = dir().filePath(name);
  // A failure is stored as an empty path as well, so a missing tool is not tried again for the
  // same name. The name is the whole key and must therefore hold every parameter that shapes the
  // file.
  const QString result = maker(path) ? path : QString();
  made.insert(name, result);
  return result;
}

// Used in file names and tool arguments alike: 2.0 gives "2.000", and lengths that agree to the
// millisecond share one file.
QString seconds(double s) { return QString::number(s, 'f', 3); }

// MIDI's variable length number: seven bits a byte, highest group first, with the top bit set on
// all but the last byte. 960 gives 0x40 for the low bits, then 0x87 in front, so 87 40 is written.
void appendVarLen(QByteArray& out, uint32_t value) {
  QByteArray bytes;
  bytes.prepend(char(value & 0x7f));
  while (value >>= 7) bytes.prepend(char(0x80 | (value & 0x7f)));
  out += bytes;
}

// MIDI chunk lengths have the high byte first: 6 becomes 00 00 00 06.
void appendBe32(QByteArray& out, uint32_t v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

// RIFF sizes have the low byte first: 6 becomes 06 00 00 00.
void appendLe32(QByteArray& out, uint32_t v) {
  out += char(v);
  out += char(v >> 8);
  out += char(v >> 16);
  out += char(v >> 24);
}

}  // namespace

QString tone(double length, int frequency, const QString& format) {
  const QString name = QStringLiteral("tone-%1-%2.%3").arg(seconds(length)).arg(frequency).arg(format);
  if (format == QLatin1String("opus")) {  // sox reads Opus but does not write it
    // Goes one level deep only, as the inner call asks for wav; that file is cached and shared
    // with tests wanting the same tone.
    const QString wav = tone(length, frequency, QStringLiteral("wav"));
    return cached(name, [&](const QString& path) {
      return !wav.isEmpty() && make(QStringLiteral("ffmpeg"),
                                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                     QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("libopus"), path},
                                    path);
    });
  }
  return cached(name, [&](const QString& path) {
    return make(QStringLiteral("sox"),
                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                 QStringLiteral("2"), path, QStringLiteral("synth"), seconds(length), QStringLiteral("sine"),
                 QString::number(frequency)},
                path);
  });
}

QString video(double length, const QString& format) {
  const QString name = QStringLiteral("video-%1.%2").arg(seconds(length), format);
  return cached(name, [&](const QString& path) {
    // In the Ogg file the sound's stream comes first, the picture's second.
    QStringList codec = format == QLatin1String("avi")
                            ? QStringList{QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-c:a"),
                                          QStringLiteral("pcm_s16le")}
                        : format == QLatin1String("ogg")
                            ? QStringList{QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-map"),
                                          QStringLiteral("0:v"), QStringLiteral("-c:v"), QStringLiteral("libtheora"),
                                          QStringLiteral("-c:a"), QStringLiteral("libvorbis")}
                            : QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                          QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac")};
    // Both lavfi sources run without end, so the -t after them is what ends the file.
    return make(QStringLiteral("ffmpeg"),
                QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc=size=160x120:rate=25"), QStringLiteral("-f"),
                            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:r=44100"),
                            QStringLiteral("-t"), seconds(length)} +
                    codec + QStringList{path},
                path);
  });
}

QString colourVideo(double length, const QString& colour) {
  const QString name = QStringLiteral("colour-%1-%2.mp4").arg(colour, seconds(length));
  return cached(name, [&](const QString& path) {
    return make(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("color=c=%1:size=160x120:rate=25").arg(colour), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:r=44100"),
                 QStringLiteral("-t"), seconds(length), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                 QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                 path},
                path);
  });
}

QString image() {
  return cached(QStringLiteral("picture.png"), [](const QString& path) {
    return make(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x64"),
                 QStringLiteral("-frames:v"), QStringLiteral("1"), path},
                path);
  });
}

QByteArray midiBytes() {
  // Division 480: 960 ticks at 500000 us a beat, then 480 ticks at 1000000.
  QByteArray track;
  // The delta counts from the event before, so 0 puts an event at the same instant as its
  // predecessor.
  auto event = [&](uint32_t delta, std::initializer_list<int> bytes) {
    appendVarLen(track, delta);
    for (int b : bytes) track += char(b);
  };
  event(0, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20});  // tempo 500000
  event(0, {0xc0, 0x00});                          // piano
  event(0, {0x90, 60, 100});
  event(960, {0x80, 60, 0});
  event(0, {0xff, 0x51, 0x03, 0x0f, 0x42, 0x40});  // tempo 1000000
  event(0, {0x90, 64, 100});
  event(480, {0x80, 64, 0});
  // At delta 0 the track ends with the last note: 960 ticks are two beats of 500 ms, 480 are one
  // of 1000 ms, together the 2000 of midiLengthMs. Change ticks or tempo only along with that
  // constant.
  event(0, {0xff, 0x2f, 0x00});

  QByteArray smf("MThd");
  appendBe32(smf, 6);
  smf += QByteArray::fromHex("000000010" "1e0");  // format 0, one track, division 480
  smf += "MTrk";
  // The length precedes the events, which is why the track is built in a buffer of its own first.
  appendBe32(smf, uint32_t(track.size()));
  smf += track;
  return smf;
}

QString heldNoteMidi(int length, double holdSeconds) {
  // Division 480 at 500000 us a beat: 960 ticks a second.
  constexpr uint32_t kTicksPerSecond = 960;
  // Must not exceed the length, or the release would sort behind the end of the track. 1.5 seconds
  // give 1440 ticks.
  const uint32_t hold = uint32_t(holdSeconds * kTicksPerSecond);
  struct Event {
    uint32_t tick;
    std::vector<int> bytes;
  };
  std::vector<Event> events = {{0, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}},  // tempo 500000
                               {0, {0xc0, 19}},                          // church organ
                               {0, {0x90, 69, 110}},
                               {hold, {0x80, 69, 0}}};
  for (int s = 1; s < length; ++s) {
    const uint32_t at = uint32_t(s) * kTicksPerSecond;
    // Keeps the held note alone while it sounds: with length 4 and a hold of 1440, the note at 960
    // is skipped, those at 1920 and 2880 stay. A note exactly at the release is kept.
    if (at < hold) continue;
    events.push_back({at, {0x90, 81, 90}});
    events.push_back({at + kTicksPerSecond / 4, {0x80, 81, 0}});
  }
  events.push_back({uint32_t(length) * kTicksPerSecond, {0xff, 0x2f, 0x00}});
  // Stable, so events on the same tick keep the order they were added in: tempo and instrument
  // come before the first note, and a release at the very end before the end of the track.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
  QByteArray track;
  uint32_t now = 0;
  for (const Event& e : events) {
    // Turns absolute ticks into deltas: 1920 after 1440 is written as 480. The sort above keeps
    // this unsigned difference from wrapping.
    appendVarLen(track, e.tick - now);
    now = e.tick;
    for (int b : e.bytes) track += char(b);
  }
  QByteArray smf("MThd");
  appendBe32(smf, 6);
  smf += QByteArray::fromHex("000000010" "1e0");  // format 0, one track, division 480
  smf += "MTrk";
  appendBe32(smf, uint32_t(track.size()));
  smf += track;
  return file(QStringLiteral("held-%1-%2.mid").arg(length).arg(seconds(holdSeconds)), smf);
}

QByteArray rmidWrap(const QByteArray& smf) {
  QByteArray data("data");
  appendLe32(data, uint32_t(smf.size()));
  data += smf;
  // RIFF chunks are padded to an even length, but the chunk's own size leaves the pad out. For 101
  // bytes the data size says 101, the chunk takes 110 with header and pad, and the RIFF size is
  // 114 with "RMID".
  if (smf.size() & 1) data += char(0);
  QByteArray riff("RIFF");
  appendLe32(riff, uint32_t(4 + data.size()));
  riff += "RMID";
  riff += data;
  return riff;
}

QString midi(const QString& ext) {
  const QByteArray smf = midiBytes();
  return file(QStringLiteral("song.") + ext, ext == QLatin1String("rmi") ? rmidWrap(smf) : smf);
}

QString file(const QString& name, const QByteArray& bytes) {
  const QString path = dir().filePath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
  f.write(bytes);
  return path;
}

QString truncated(const QString& source, qint64 bytes, const QString& name) {
  QFile f(source);
  // An empty source is a fixture that could not be made, and the empty path is passed on. A source
  // shorter than bytes is copied whole.
  if (source.isEmpty() || !f.open(QIODevice::ReadOnly)) return QString();
  return file(name, f.read(bytes));
}

QString folder() { return dir().path(); }

}  // namespace MediaFixtures

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition() || deadline.hasExpired()) loop.quit();
  });
  // A condition that already holds returns before any event is run.
  if (condition()) return true;
  poll.start();
  loop.exec();
  // Asked once more after the loop, so the condition has to hold still when the wait ends. It is
  // called many times and must bear that.
  return condition();
}
