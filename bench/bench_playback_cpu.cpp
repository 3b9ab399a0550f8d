// SPDX-License-Identifier: GPL-3.0-or-later
// CPU while an mp3, a MIDI file and a video play: the media device in this process,
// asked for its position every 50 ms as the player's timer does; the whole
// program playing the file named on its command line; and beside it mpv alone
// playing the mp3 and the video (with the program's libmpv options and the
// X11 output it picks without a GPU), the fluidsynth command line the MIDI file on the same
// soundfont (with its default period and with 1,024 frames), to the same audio
// output. All are measured over the same steady stretch after the start;
// figures are percent of one core. For the processes, their resident and
// anonymous memory (MB, from /proc) at the end of that stretch.
// Under scripts/with-test-services sound goes to the PulseAudio null sink and
// the program shows on the X server; elsewhere audio goes to mpv's null
// output and the program draws offscreen. QUORIN_PROGRAM names another build
// of the program to measure beside this one.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "program_probe.h"
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>

#include "midi_tune.h"
#include "platform/media/media_device_factory.h"

namespace {

constexpr int kWarmUpMs = 2500;  // past the output's start
constexpr int kMeasureMs = 8000;

QString audioOutput() {
  return qEnvironmentVariableIsSet("PULSE_SERVER") ? QStringLiteral("pulse") : QStringLiteral("null");
}

const QString& mp3() {
  static QTemporaryDir dir;
  static QString path = [] {
    const QString p = dir.filePath(QStringLiteral("tone.mp3"));
    QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                              QStringLiteral("-c"), QStringLiteral("2"), p, QStringLiteral("synth"),
                                              QStringLiteral("30"), QStringLiteral("sine"), QStringLiteral("440")});
    return p;
  }();
  return path;
}

// The shared harness's 30 s tune on three channels.
const QString& midi() {
  static QTemporaryDir dir;
  static QString path = bench::writeMidiTune(dir.filePath(QStringLiteral("tune30s.mid")));
  return path;
}

// The shared harness's clip: 30 s of 640x360 h264 at 25 fps with AAC sound.
const QString& video() {
  static QTemporaryDir dir;
  static QString path = [] {
    const QString p = dir.filePath(QStringLiteral("clip.mp4"));
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                       QStringLiteral("-i"), QStringLiteral("testsrc2=size=640x360:rate=25:duration=30"),
                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                       QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                       QStringLiteral("-shortest"), p});
    return p;
  }();
  return path;
}

double selfCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of a running process's threads, from each one's scheduler
// statistics: nanoseconds, where /proc/PID/stat counts ticks of 10 ms (one
// tick is 0.12 points over the measured stretch). A thread that ends within
// the stretch drops out; while a file plays none does.
double processCpuSeconds(qint64 pid) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  if (threads.isEmpty()) return -1;
  double seconds = 0;
  for (const QString& thread : threads) {
    QFile stat(tasks.filePath(thread + QStringLiteral("/schedstat")));
    if (stat.open(QIODevice::ReadOnly)) seconds += stat.readAll().split(' ').value(0).toDouble() / 1e9;
  }
  return seconds;
}

// With PulseAudio, a figure counts only while a stream plays to the sink.
bool streamPlaying() {
  if (audioOutput() != QLatin1String("pulse")) return true;
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
  pactl.waitForFinished(5000);
  return !pactl.readAllStandardOutput().trimmed().isEmpty();
}

void runEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void devicePlaying(benchmark::State& state, const QString& file) {
  MediaDeviceOptions options;
  options.audioOutput = audioOutput();
  options.videoOutput = QStringLiteral("null");
  auto device = createMediaDevice(options);
  device->setAutoRewind(false);
  QTimer ticks;
  ticks.setInterval(50);
  int64_t last = 0;
  QObject::connect(&ticks, &QTimer::timeout, [&] { last = device->position(); });
  double percent = 0;
  for (auto _ : state) {
    device->open(file);
    device->play();
    ticks.start();
    runEventLoop(kWarmUpMs);
    QElapsedTimer wall;
    wall.start();
    const double cpu = selfCpuSeconds();
    runEventLoop(kMeasureMs);
    percent = 100.0 * (selfCpuSeconds() - cpu) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
    ticks.stop();
    device->close();
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
  }
  if (last <= 0) bench::fail("the position never moved");
  state.counters["cpu_percent"] = percent;
}

void BM_DevicePlayingMp3(benchmark::State& state) { devicePlaying(state, mp3()); }
void BM_DevicePlayingMidi(benchmark::State& state) { devicePlaying(state, midi()); }

// CPU of a process over the measured stretch, in percent of one core, and
// its memory at the end of it.
void measureProcess(benchmark::State& state, QProcess& process) {
  double percent = 0;
  probe::Memory memory;
  for (auto _ : state) {
    process.start();
    if (!process.waitForStarted(5000)) bench::fail("the program does not start");
    runEventLoop(kWarmUpMs);
    QElapsedTimer wall;
    wall.start();
    const double cpu = processCpuSeconds(process.processId());
    runEventLoop(kMeasureMs);
    const double end = processCpuSeconds(process.processId());
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    memory = probe::memory(process.processId());
    const bool heard = streamPlaying();
    process.kill();
    process.waitForFinished(5000);
    if (cpu < 0 || end < 0) bench::fail("the program ended early");
    if (!heard) bench::fail("nothing played");
    const double used = end - cpu;
    percent = 100.0 * used / seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_percent"] = percent;
  state.counters["rss_MB"] = static_cast<double>(memory.rss) / 1024.0;
  state.counters["anon_MB"] = static_cast<double>(memory.anonymous) / 1024.0;
}

void programPlaying(benchmark::State& state, const QString& file) {
  QTemporaryDir home;
  for (const char* name : {"config/mirtel-quorin", "data", "runtime"})
    QDir().mkpath(home.filePath(QString::fromLatin1(name)));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile settings(home.filePath(QStringLiteral("config/mirtel-quorin/Mirtel Quorin.ini")));
  if (settings.open(QIODevice::WriteOnly)) settings.write(QByteArray(2076, '\0'));
  settings.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
  env.insert(QStringLiteral("QUORIN_AO"), audioOutput());
  if (!env.contains(QStringLiteral("DISPLAY"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  else env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  QProcess program;
  program.setProcessEnvironment(env);
  const QString chosen = qEnvironmentVariable("QUORIN_PROGRAM");
  program.setProgram(chosen.isEmpty() ? QStringLiteral(QUORIN_BINARY) : chosen);
  program.setArguments({file});
  program.setStandardOutputFile(QProcess::nullDevice());
  program.setStandardErrorFile(QProcess::nullDevice());
  measureProcess(state, program);
}

void BM_ProgramPlayingMp3(benchmark::State& state) { programPlaying(state, mp3()); }
void BM_ProgramPlayingMidi(benchmark::State& state) { programPlaying(state, midi()); }
void BM_ProgramPlayingVideo(benchmark::State& state) {
  if (!qEnvironmentVariableIsSet("DISPLAY")) {
    state.SkipWithError("needs an X server (scripts/with-test-services)");
    return;
  }
  programPlaying(state, video());
}

// The fluidsynth command line on the same soundfont; range(0): its period in
// frames, 0 for its default (64).
void BM_FluidSynthAlonePlayingMidi(benchmark::State& state) {
  if (audioOutput() != QLatin1String("pulse")) {
    state.SkipWithError("needs the sound server (scripts/with-test-services)");
    return;
  }
  QStringList arguments{QStringLiteral("-a"), QStringLiteral("pulseaudio"), QStringLiteral("-n"), QStringLiteral("-i"),
                        QStringLiteral("-q")};
  if (state.range(0) > 0) arguments << QStringLiteral("-z") << QString::number(state.range(0));
  QProcess fluidsynth;
  fluidsynth.setProgram(QStringLiteral("fluidsynth"));
  fluidsynth.setArguments(arguments << QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2") << midi());
  fluidsynth.setStandardOutputFile(QProcess::nullDevice());
  measureProcess(state, fluidsynth);
}

void BM_MpvAlonePlayingMp3(benchmark::State& state) {
  QProcess mpv;
  mpv.setProgram(QStringLiteral("mpv"));
  mpv.setArguments({QStringLiteral("--no-config"), QStringLiteral("--really-quiet"), QStringLiteral("--no-terminal"),
                    QStringLiteral("--vo=null"), QStringLiteral("--ao=") + audioOutput(), mp3()});
  measureProcess(state, mpv);
}

void BM_MpvAlonePlayingVideo(benchmark::State& state) {
  if (!qEnvironmentVariableIsSet("DISPLAY")) {
    state.SkipWithError("needs an X server (scripts/with-test-services)");
    return;
  }
  QProcess mpv;
  mpv.setProgram(QStringLiteral("mpv"));
  mpv.setArguments({QStringLiteral("--no-config"), QStringLiteral("--really-quiet"), QStringLiteral("--no-terminal"),
                    QStringLiteral("--vo=x11"), QStringLiteral("--ao=") + audioOutput(),
                    QStringLiteral("--pulse-buffer=500"), QStringLiteral("--gapless-audio=no"), video()});
  measureProcess(state, mpv);
}

BENCHMARK(BM_DevicePlayingMp3)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_ProgramPlayingMp3)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_MpvAlonePlayingMp3)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_DevicePlayingMidi)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_ProgramPlayingMidi)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_ProgramPlayingVideo)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_MpvAlonePlayingVideo)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_FluidSynthAlonePlayingMidi)->Arg(0)->Arg(1024)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, bench::Kind::Windows); }
