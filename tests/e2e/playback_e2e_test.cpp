// What a user hears and sees of playback: the real program plays into the
// test's PulseAudio null sink, whose monitor is recorded and measured with
// sox, and places its video window on the test desktop.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "support/media_fixtures.h"
#include "support/program_under_test.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kWindowFrames = kRate / 100;  // 10 ms

// A null sink of this test's own on the test's PulseAudio server, so that
// sound of tests running beside it is never heard here. The program plays
// into it through PULSE_SINK.
class PrivateSink {
 public:
  PrivateSink() : name_(QStringLiteral("quorin_playback_%1").arg(QCoreApplication::applicationPid())) {
    const QString index = ProgramUnderTest::run(
        QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=") + name_, QStringLiteral("rate=%1").arg(kRate)});
    module_ = index.trimmed();
  }
  ~PrivateSink() {
    if (!module_.isEmpty()) ProgramUnderTest::run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module_});
  }
  bool loaded() const { return !module_.isEmpty(); }
  const QString& name() const { return name_; }

 private:
  QString name_;
  QString module_;
};

// The sink's monitor, recorded as raw 16-bit stereo from the moment it starts.
class MonitorRecording {
 public:
  ~MonitorRecording() { stop(); }

  bool start(const QString& sink) {
    QObject::connect(&parecord_, &QProcess::readyReadStandardOutput,
                     [this] { pcm_ += parecord_.readAllStandardOutput(); });
    // A short latency, or an idle null sink hands out 2 s blocks.
    parecord_.start(QStringLiteral("parecord"),
                    {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                     QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                     QStringLiteral("--channels=%1").arg(kChannels)});
    if (!parecord_.waitForStarted(10000)) return false;
    return waitUntil([this] { return !pcm_.isEmpty(); }, 10000);
  }

  void stop() {
    if (parecord_.state() == QProcess::NotRunning) return;
    parecord_.terminate();
    if (!parecord_.waitForFinished(5000)) parecord_.kill();
    parecord_.waitForFinished(2000);
  }

  // One flag per 10 ms: louder than quiet noise.
  std::vector<bool> soundWindows() const {
    std::vector<bool> windows;
    const auto* samples = reinterpret_cast<const int16_t*>(pcm_.constData());
    const qsizetype frames = pcm_.size() / (2 * kChannels);
    for (qsizetype start = 0; start + kWindowFrames <= frames; start += kWindowFrames) {
      double sum = 0;
      for (qsizetype i = start; i < start + kWindowFrames; ++i) sum += double(samples[i * kChannels]) * samples[i * kChannels];
      windows.push_back(std::sqrt(sum / kWindowFrames) > 1000.0);
    }
    return windows;
  }

  // The stretches of sound, as [first, last) 10 ms windows, of at least minWindows.
  std::vector<std::pair<int, int>> soundStretches(int minWindows) const {
    std::vector<std::pair<int, int>> stretches;
    const std::vector<bool> w = soundWindows();
    int i = 0;
    while (i < int(w.size())) {
      if (!w[i]) {
        ++i;
        continue;
      }
      int j = i;
      while (j < int(w.size()) && w[j]) ++j;
      if (j - i >= minWindows) stretches.emplace_back(i, j);
      i = j;
    }
    return stretches;
  }

  // sox's figures for the windows [first, last).
  struct Figures {
    double rms = 0;
    double frequency = 0;
  };
  std::optional<Figures> measure(std::pair<int, int> stretch, const QString& scratch) const {
    const qsizetype bytesPerWindow = qsizetype(kWindowFrames) * kChannels * 2;
    QFile file(scratch);
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    file.write(pcm_.mid(stretch.first * bytesPerWindow, (stretch.second - stretch.first) * bytesPerWindow));
    file.close();
    QProcess sox;
    sox.setProcessChannelMode(QProcess::MergedChannels);  // stat writes to stderr
    sox.start(QStringLiteral("sox"), {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
                                      QString::number(kRate), QStringLiteral("-e"), QStringLiteral("signed"),
                                      QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                      QString::number(kChannels), scratch, QStringLiteral("-n"),
                                      // One channel: stat's frequency is wrong on interleaved stereo.
                                      QStringLiteral("remix"), QStringLiteral("1"), QStringLiteral("stat")});
    if (!sox.waitForFinished(20000)) return std::nullopt;
    const QString out = QString::fromUtf8(sox.readAll());
    auto figure = [&](const char* name) {
      const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(R"(:\s*(-?[0-9.]+))"));
      const QRegularExpressionMatch m = re.match(out);
      return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    return Figures{figure(R"(RMS\s+amplitude)"), figure(R"(Rough\s+frequency)")};
  }

 private:
  QProcess parecord_;
  QByteArray pcm_;
};

bool servicesAvailable() {
  return ProgramUnderTest::desktopAvailable() && !qEnvironmentVariableIsEmpty("PULSE_SERVER");
}

TEST(PlaybackSoundE2E, MediaFileOnTheCommandLineIsHeardAtOnce) {
  if (!servicesAvailable()) GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString tone = MediaFixtures::tone(3.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(tone.isEmpty()) << "sox could not make the tone";

  PrivateSink sink;
  ASSERT_TRUE(sink.loaded());
  MonitorRecording recording;
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
  ProgramUnderTest program;
  program.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
  program.start({tone});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  // Nothing to press: the tone starts by itself.
  ASSERT_TRUE(waitUntil([&] { return !recording.soundStretches(100).empty(); }, 15000))
      << "no second of sound reached the sink";
  EXPECT_TRUE(program.windowsTitled(QStringLiteral("Quorin - PlayList")).isEmpty());

  recording.stop();
  const auto figures = recording.measure(recording.soundStretches(100).front(), program.path(QStringLiteral("heard.raw")));
  ASSERT_TRUE(figures.has_value());
  EXPECT_NEAR(figures->frequency, 440.0, 22.0);
  EXPECT_GT(figures->rms, 0.1);

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

// A file manager hands a media file to the running player: it is heard at
// once, the list stays, and neither the medium nor the list file is written.
TEST(PlaybackSoundE2E, AMediaFileHandedToTheRunningPlayerIsHeardAndLeftAsItIs) {
  if (!servicesAvailable()) GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString tone = MediaFixtures::tone(4.0, 440, QStringLiteral("wav"));
  ASSERT_FALSE(tone.isEmpty()) << "sox could not make the tone";
  auto bytesOf = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray toneBytes = bytesOf(tone);
  ASSERT_FALSE(toneBytes.isEmpty());

  PrivateSink sink;
  ASSERT_TRUE(sink.loaded());
  ProgramUnderTest first;
  first.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
  first.writeZeroSettingsFile();
  const QString list = first.path(QStringLiteral("party.qrl"));
  const QByteArray listBytes("/music/a.mp3//A\r\n");
  QFile listFile(list);
  ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
  listFile.write(listBytes);
  listFile.close();
  first.start({list});
  ASSERT_TRUE(first.waitForWindow(QStringLiteral("Quorin - PlayList - party.qrl"), 15000));

  MonitorRecording recording;
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
  QProcess second;
  second.setProcessEnvironment(first.environment());
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QStringLiteral(QUORIN_BINARY), {tone});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(waitUntil([&] { return !recording.soundStretches(100).empty(); }, 15000))
      << "no second of the handed-over file reached the sink";
  recording.stop();
  const auto figures = recording.measure(recording.soundStretches(100).front(), first.path(QStringLiteral("heard.raw")));
  ASSERT_TRUE(figures.has_value());
  EXPECT_NEAR(figures->frequency, 440.0, 22.0);
  // The list is still the one the player had.
  EXPECT_FALSE(first.windowsTitled(QStringLiteral("Quorin - PlayList - party.qrl")).isEmpty());

  first.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(first.waitForExit(15000));
  EXPECT_EQ(bytesOf(tone), toneBytes);
  EXPECT_EQ(bytesOf(list), listBytes);
}

TEST(PlaybackSoundE2E, PlaylistGoesOnToTheNextEntryAtTheEndOfAMedium) {
  if (!servicesAvailable()) GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString low = MediaFixtures::tone(1.0, 440, QStringLiteral("wav"));
  const QString high = MediaFixtures::tone(1.0, 880, QStringLiteral("wav"));
  ASSERT_FALSE(low.isEmpty() || high.isEmpty()) << "sox could not make the tones";

  ProgramUnderTest program;
  const QString list = program.path(QStringLiteral("two tones.qrl"));
  {
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QFile::encodeName(low) + "//low\r\n" + QFile::encodeName(high) + "//high\r\n");
  }
  PrivateSink sink;
  ASSERT_TRUE(sink.loaded());
  MonitorRecording recording;
  ASSERT_TRUE(recording.start(sink.name())) << "parecord records nothing";
  program.environment().insert(QStringLiteral("PULSE_SINK"), sink.name());
  program.start({list});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quorin - PlayList - two tones.qrl"), 15000));

  // The play button, at the main window's top-left corner.
  const QStringList main = program.windowsTitled(QStringLiteral("Mirtel Quorin"));
  ASSERT_EQ(main.size(), 1);
  ProgramUnderTest::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), main.first(),
                                                    QStringLiteral("11"), QStringLiteral("11"), QStringLiteral("click"),
                                                    QStringLiteral("1")});

  ASSERT_TRUE(waitUntil([&] { return recording.soundStretches(50).size() >= 2; }, 20000))
      << "the second entry was not heard after the first";
  recording.stop();
  const auto stretches = recording.soundStretches(50);
  const auto first = recording.measure(stretches[0], program.path(QStringLiteral("first.raw")));
  const auto second = recording.measure(stretches[1], program.path(QStringLiteral("second.raw")));
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_NEAR(first->frequency, 440.0, 22.0);
  EXPECT_NEAR(second->frequency, 880.0, 44.0);

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

// The corner of a window's frame, as the window manager placed it.
std::optional<QPoint> frameCorner(const QString& windowId) {
  const QString info = ProgramUnderTest::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId});
  auto number = [&](const char* name) -> std::optional<int> {
    const QRegularExpressionMatch m =
        QRegularExpression(QString::fromLatin1(name) + QStringLiteral(R"(:\s*(-?[0-9]+))")).match(info);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
  };
  const auto ax = number("Absolute upper-left X"), ay = number("Absolute upper-left Y");
  const auto rx = number("Relative upper-left X"), ry = number("Relative upper-left Y");
  if (!ax || !ay || !rx || !ry) return std::nullopt;
  return QPoint(*ax - *rx, *ay - *ry);
}

TEST(PlaybackVideoE2E, VideoWindowIsPlacedAtTheLeftTopByDefault) {
  if (!servicesAvailable()) GTEST_SKIP() << "needs the test desktop and sound (scripts/with-test-services)";
  const QString clip = MediaFixtures::video(3.0, QStringLiteral("mp4"));
  ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";

  ProgramUnderTest program;
  const QString list = program.path(QStringLiteral("clip.qrl"));
  {
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QFile::encodeName(clip) + "//clip\r\n");
  }
  // The clip's sound would reach other tests' recordings.
  program.environment().insert(QStringLiteral("QUORIN_AO"), QStringLiteral("null"));
  program.start({list});
  ASSERT_TRUE(program.waitForWindow(QStringLiteral("Mirtel Quorin"), 15000));
  const QStringList main = program.windowsTitled(QStringLiteral("Mirtel Quorin"));
  ASSERT_EQ(main.size(), 1);
  ProgramUnderTest::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), main.first(),
                                                    QStringLiteral("11"), QStringLiteral("11"), QStringLiteral("click"),
                                                    QStringLiteral("1")});

  // The device titles its window with the full path; standard size, left top.
  ASSERT_TRUE(program.waitForWindow(clip, 15000)) << "no video window";
  const QString video = program.windowsTitled(clip).value(0);
  EXPECT_TRUE(waitUntil([&] { return frameCorner(video) == QPoint(1, 1); }, 10000))
      << "the video window's frame stands at " << frameCorner(video).value_or(QPoint(-1, -1)).x() << ","
      << frameCorner(video).value_or(QPoint(-1, -1)).y();

  program.closeWindow(QStringLiteral("Mirtel Quorin"));
  EXPECT_TRUE(program.waitForExit(15000));
}

}  // namespace
