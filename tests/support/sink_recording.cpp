// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sink_recording.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "support/media_fixtures.h"
#include "support/program_under_test.h"
#include "support/run_tool.h"

namespace {
// Drives pactl, pacat and parecord to load a null sink, keep zeros playing into it and write its
// monitor to a raw file, then measures that file. The queries read through pcm(), which adds the
// file's new bytes to one cached array, so answers grow while recording runs. soundStretches()
// merges the flags of soundWindows() into window ranges, which peakDb() and frequency() turn back
// into sample and byte offsets. start() has to succeed before there is data to measure.
constexpr int kWindowFrames = SinkRecording::kRate * SinkRecording::kWindowMs / 1000;
// 441 frames of 2 channels at 2 bytes a sample make 1764 bytes.
constexpr qsizetype kBytesPerWindow = qsizetype(kWindowFrames) * SinkRecording::kChannels * 2;
}  // namespace

PrivateSink::PrivateSink() {
  static std::atomic<int> count{0};
  // The process id separates test programs running at once, and the counter separates sinks within
  // one program.
  name_ = QStringLiteral("quorin_heard_%1_%2").arg(QCoreApplication::applicationPid()).arg(count++);
  const QString index =
      toolOutput(QStringLiteral("pactl"),
                 {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                  QStringLiteral("sink_name=") + name_, QStringLiteral("rate=%1").arg(SinkRecording::kRate)});
  // pactl prints the new module's index. With no output module_ stays empty, so loaded() is false
  // and the destructor unloads nothing.
  module_ = index.trimmed();
}

PrivateSink::~PrivateSink() {
  if (!module_.isEmpty()) toolOutput(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module_});
}

SinkRecording::~SinkRecording() { stop(); }

bool SinkRecording::start(const QString& sink) {
  zeros_.setStandardOutputFile(QProcess::nullDevice());
  zeros_.start(QStringLiteral("pacat"), {QStringLiteral("--latency-msec=50"), QStringLiteral("--device=") + sink,
                                         QStringLiteral("/dev/zero")});
  if (!zeros_.waitForStarted(10000)) return false;
  const QString path = dir_.filePath(QStringLiteral("monitor.raw"));
  parecord_.start(QStringLiteral("parecord"),
                  {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                   QStringLiteral("--device=") + sink + QStringLiteral(".monitor"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=%1").arg(kChannels), path});
  if (!parecord_.waitForStarted(10000)) return false;
  // waitForStarted only tells that parecord was launched; it creates the file in its own time, so
  // opening at once could fail.
  if (!waitUntil([&] { return QFile::exists(path); }, 10000)) return false;
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly)) return false;
  return waitUntil([this] { return !pcm().isEmpty(); }, 10000);
}

void SinkRecording::stop() {
  // The recorder ends first, while the zeros still keep the sink running. Each process gets five
  // seconds to end by itself before it is killed.
  for (QProcess* p : {&parecord_, &zeros_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) p->kill();
    p->waitForFinished(2000);
  }
  // Collects what parecord wrote before it ended, so later queries include the tail.
  pcm();
}

const QByteArray& SinkRecording::pcm() const {
  // The read position stays at the end of the last read, so each call appends only new bytes.
  if (file_.isOpen()) pcm_ += file_.readAll();
  return pcm_;
}

int SinkRecording::windows() const { return int(pcm().size() / kBytesPerWindow); }

std::vector<bool> SinkRecording::soundWindows() const {
  std::vector<bool> flags;
  // windows() refreshes pcm_, so it must run before constData() is taken: appending may move the
  // buffer.
  const int count = windows();
  const auto* samples = reinterpret_cast<const int16_t*>(pcm_.constData());
  for (int w = 0; w < count; ++w) {
    double sum = 0;
    for (qsizetype i = qsizetype(w) * kWindowFrames; i < qsizetype(w + 1) * kWindowFrames; ++i) {
      const double s = samples[i * kChannels];
      sum += s * s;
    }
    // Only the first channel is summed. 1000 of 32768 is about -30.3 dBFS.
    flags.push_back(std::sqrt(sum / kWindowFrames) > 1000.0);
  }
  return flags;
}

std::vector<std::pair<int, int>> SinkRecording::soundStretches(int minWindows, int bridgeWindows) const {
  std::vector<std::pair<int, int>> stretches;
  const std::vector<bool> windows = soundWindows();
  const int count = int(windows.size());
  auto w = [&windows](int n) { return bool(windows[static_cast<size_t>(n)]); };  // n within 0..count-1
  int i = 0;
  while (i < count) {
    if (!w(i)) {
      ++i;
      continue;
    }
    int j = i;
    for (;;) {
      while (j < count && w(j)) ++j;
      int k = j;
      while (k < count && !w(k) && k - j < bridgeWindows) ++k;
      // With bridgeWindows 3, sound in windows 0-1 and 4 gives j = 2 and k = 4; the gap of 2 is
      // bridged and the stretch becomes [0, 5). A gap of 3 ends it.
      if (k < count && w(k) && k - j < bridgeWindows) {
        j = k;
        continue;
      }
      break;
    }
    if (j - i >= minWindows) stretches.emplace_back(i, j);
    i = j;
  }
  return stretches;
}

double SinkRecording::peakDb(std::pair<int, int> stretch) const {
  pcm();
  const auto* samples = reinterpret_cast<const int16_t*>(pcm_.constData());
  // Starting at 1 keeps the logarithm finite: pure silence gives about -90.3 dB.
  int peak = 1;
  const qsizetype end = std::min<qsizetype>(qsizetype(stretch.second) * kWindowFrames * kChannels, pcm_.size() / 2);
  for (qsizetype i = qsizetype(stretch.first) * kWindowFrames * kChannels; i < end; ++i)
    peak = std::max(peak, std::abs(int(samples[i])));
  return 20.0 * std::log10(peak / 32768.0);
}

std::optional<double> SinkRecording::frequency(std::pair<int, int> stretch, const QString& scratch) const {
  QFile file(scratch);
  if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
  file.write(pcm().mid(stretch.first * kBytesPerWindow, (stretch.second - stretch.first) * kBytesPerWindow));
  file.close();
  QProcess sox;
  sox.setProcessChannelMode(QProcess::MergedChannels);  // stat writes to stderr
  sox.start(QStringLiteral("sox"),
            {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"), QString::number(kRate),
             QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"),
             QStringLiteral("-c"), QString::number(kChannels), scratch, QStringLiteral("-n"),
             // One channel: stat's frequency is wrong on interleaved stereo.
             QStringLiteral("remix"), QStringLiteral("1"), QStringLiteral("stat")});
  if (!sox.waitForFinished(20000)) return std::nullopt;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral(R"(Rough\s+frequency:\s*(-?[0-9.]+))")).match(QString::fromUtf8(sox.readAll()));
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toDouble();
}
