#include "support/sink_recording.h"

#include <QCoreApplication>
#include <cmath>

#include "support/media_fixtures.h"
#include "support/program_under_test.h"

namespace {
constexpr int kChannels = 2;
constexpr int kWindowFrames = SinkRecording::kRate / 100;  // 10 ms
constexpr double kLoud = 1000.0;                          // RMS of a window with sound in it
}  // namespace

PrivateSink::PrivateSink(const QString& prefix)
    : name_(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid())) {
  module_ = ProgramUnderTest::run(QStringLiteral("pactl"),
                                  {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                   QStringLiteral("sink_name=") + name_,
                                   QStringLiteral("rate=%1").arg(SinkRecording::kRate)})
                .trimmed();
}

PrivateSink::~PrivateSink() {
  if (!module_.isEmpty()) ProgramUnderTest::run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module_});
}

bool SinkRecording::start(const QString& sink) {
  keepAlive_.start(QStringLiteral("pacat"), {QStringLiteral("--latency-msec=50"), QStringLiteral("--device=") + sink,
                                             QStringLiteral("/dev/zero")});
  if (!keepAlive_.waitForStarted(10000)) return false;
  QObject::connect(&parecord_, &QProcess::readyReadStandardOutput, [this] { pcm_ += parecord_.readAllStandardOutput(); });
  parecord_.start(QStringLiteral("parecord"),
                  {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                   QStringLiteral("--device=") + sink + QStringLiteral(".monitor"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=%1").arg(kChannels)});
  if (!parecord_.waitForStarted(10000)) return false;
  return waitUntil([this] { return !pcm_.isEmpty(); }, 10000);
}

void SinkRecording::stop() {
  for (QProcess* p : {&parecord_, &keepAlive_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) p->kill();
    p->waitForFinished(2000);
  }
}

std::pair<qsizetype, qsizetype> SinkRecording::longestSound() const {
  const auto* samples = reinterpret_cast<const int16_t*>(pcm_.constData());
  const qsizetype frames = pcm_.size() / (2 * kChannels);
  std::pair<qsizetype, qsizetype> best{0, 0};
  qsizetype runStart = -1;
  for (qsizetype start = 0; start + kWindowFrames <= frames + kWindowFrames; start += kWindowFrames) {
    bool loud = false;
    if (start + kWindowFrames <= frames) {
      double sum = 0;
      for (qsizetype i = start; i < start + kWindowFrames; ++i)
        sum += double(samples[i * kChannels]) * samples[i * kChannels];
      loud = std::sqrt(sum / kWindowFrames) > kLoud;
    }
    if (loud && runStart < 0) runStart = start;
    if (!loud && runStart >= 0) {
      if (start - runStart > best.second - best.first) best = {runStart, start};
      runStart = -1;
    }
  }
  return best;
}

int SinkRecording::longestSoundMs() const {
  const auto [first, last] = longestSound();
  return int((last - first) * 1000 / kRate);
}

#include <QFile>
#include <cstdio>
double SinkRecording::frequencyOfLongestSound() const {
  const auto [first, last] = longestSound();
  if (last <= first + 1) return 0;
  // Rising crossings with a margin, so that the odd dropout of a loaded
  // server adds a crossing or two rather than many.
  const auto* samples = reinterpret_cast<const int16_t*>(pcm_.constData());
  int rises = 0;
  bool high = samples[first * kChannels] > 0;
  for (qsizetype i = first; i < last; ++i) {
    const int v = samples[i * kChannels];
    if (!high && v > kLoud) {
      high = true;
      ++rises;
    } else if (high && v < -kLoud) {
      high = false;
    }
  }
  return rises * double(kRate) / double(last - first);
}
