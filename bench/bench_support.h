// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks share: platform pieces that never ask, show or wait,
// the services of the windows made of them, and the main that sets up Qt
// before Google Benchmark runs.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/services.h"
#include "platform/mixer/audio_mixer.h"
#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"
#include "platform/files/file_presence.h"
#include "platform/media/media_device.h"
#include "platform/media/media_device_factory.h"
#include "platform/sleeper.h"
#include "platform/desktop/tray_icon.h"
#include "platform/desktop/url_opener.h"

namespace bench {

// Answers every question with Yes and every message with OK; an error box
// aborts the benchmark when failOnError is set, as it means the measured
// command failed.
class QuietDialogs : public Dialogs {
 public:
  bool failOnError = false;
  MessageAnswer message(QWidget*, const QString&, const QString&, MessageButtons buttons, MessageIcon) override {
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }
  void showError(QWidget*, const QString& text) override {
    if (failOnError) qFatal("error box: %s", qPrintable(text));
  }
  FileDialogResult openFile(QWidget*, const FileDialogRequest&) override { return {}; }
  FileDialogResult saveFile(QWidget*, const FileDialogRequest&) override { return {}; }
  std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return std::nullopt; }
  std::optional<QString> chooseFolder(QWidget*, const QString&) override { return std::nullopt; }
};

// A mixer with one line, so the start neither asks nor touches the system mixer.
class QuietMixer : public AudioMixer {
 public:
  int deviceCount() const override { return 1; }
  int destinationCount() const override { return 1; }
  QString destinationName(int) const override { return QStringLiteral("Master"); }
  int sourceCount(int) const override { return 0; }
  QString sourceName(int, int) const override { return {}; }
  MixerVolume readVolume(int, int) const override { return {65535, 65535, false, false, false}; }
  void setVolume(int, int, int, int, bool) override {}
};

class HiddenTrayIcon : public TrayIcon {
 public:
  void setHint(const QString& h) override { hint_ = h; }
  QString hint() const override { return hint_; }
  void setActive(bool) override {}
  bool isActive() const override { return false; }
  void setMenu(QMenu*) override {}

 private:
  QString hint_;
};

class HiddenTrays : public TrayIconFactory {
 public:
  std::unique_ptr<TrayIcon> create(const QIcon&) override { return std::make_unique<HiddenTrayIcon>(); }
  bool isTrayAvailable() const override { return false; }
};

class NoUrls : public UrlOpener {
 public:
  void open(const QString&) override {}
};

class NoWait : public Sleeper {
 public:
  void sleepMs(int) override {}
};

// Entry i of a large music folder: its path and its description.
#ifdef QUORIN_BINARY
// The program a benchmark starts: this build's, or the one QUORIN_PROGRAM
// names, to measure another build beside this one.
inline QString program() {
  const QString chosen = qEnvironmentVariable("QUORIN_PROGRAM");
  return chosen.isEmpty() ? QStringLiteral(QUORIN_BINARY) : chosen;
}
#endif

inline QString musicPath(int i) {
  return QStringLiteral("/home/user/Музыка/Artist %1/Album %2/%3 Track.mp3").arg(i % 997).arg(i % 31).arg(i);
}
inline QString musicDescription(int i) { return QStringLiteral("Исполнитель %1 - Song number %2").arg(i % 313).arg(i); }

// The services of one run's windows: the real media device and file checks,
// with nothing that asks, shows a tray icon or opens a page. What a benchmark
// needs of its own is the kind of sleeper (default: none that waits) and the
// mixer (default: the quiet one; the system's when the start should meet it).
template <typename SleeperKind = NoWait>
struct QuietServices {
  explicit QuietServices(std::unique_ptr<AudioMixer> mixerToUse = std::make_unique<QuietMixer>())
      : mixer(std::move(mixerToUse)) {}
  QuietDialogs dialogs;
  ErrorReport errors{dialogs};
  std::unique_ptr<MediaDevice> media = createMediaDevice({});
  std::unique_ptr<AudioMixer> mixer;
  LstatFilePresence files;
  SleeperKind sleeper;
  HiddenTrays trays;
  NoUrls urls;
  Services services{dialogs, errors, *media, *mixer, files, files, sleeper, trays, urls, nullptr, nullptr,
                    QStringLiteral("/nonexistent"), QStringLiteral("/usr/bin/quorin")};
};

// A measurement that could not be taken ends the run, saying why, with a
// failing exit status. Skipping it instead would be the library's way, but
// Google Benchmark 1.7 dereferences a null pointer while it aggregates
// repetitions of which one was skipped.
[[noreturn]] inline void fail(const char* why) {
  std::fflush(stdout);
  std::fprintf(stderr, "benchmark failed: %s\n", why);
  std::fflush(stderr);
  std::_Exit(1);
}

// Runs the registered benchmarks inside a Qt application: with windows
// (offscreen unless a platform is chosen) or without.
enum class Kind { Windows, Console };
inline int run(int argc, char** argv, Kind kind) {
  std::unique_ptr<QCoreApplication> application;
  if (kind == Kind::Windows) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<GuardedApplication>(argc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
