// SPDX-License-Identifier: GPL-3.0-or-later
// Program start: the settings of the whole process, the platform pieces, then
// the five windows, then the event loop. Every effect on the whole process is
// made here, in this order.

#include <QByteArray>
#include <clocale>
#include <cstdio>
#include <sys/stat.h>

#include "app/information_options.h"
#include "app/mpris_service.h"
#include "app/production_services.h"
#include "app/quorin_app.h"
#include "app/session_end.h"
#include "platform/error_guard.h"
#include "platform/desktop/font_substitutes.h"
#include "platform/desktop/font_warm_up.h"
#include "platform/media/memory_release.h"
#include "platform/mixer/audio_mixer_factory.h"
#include "platform/files/text_codec.h"

int main(int argc, char** argv) {
  // Answered before any display is opened and before any hand-over, so they
  // work from any shell and never reach a running player.
  // File names are bytes: Qt's own arguments() would lose those that are not UTF-8.
  const auto argumentsOf = [](int count, char** values) {
    QStringList list;
    for (int i = 1; i < count; ++i) list << text::decodeFileName(values[i]);
    return list;
  };
  const information_options::Outcome options = information_options::parse(argumentsOf(argc, argv), [](const QString& name) {
    struct stat info;
    return ::stat(text::encodeFileName(name).constData(), &info) == 0;
  });
  if (options.action != information_options::Outcome::Action::Run) {
    std::fputs(options.text.toLocal8Bit().constData(),
               options.action == information_options::Outcome::Action::Print ? stdout : stderr);
    return options.exitCode;
  }

  // Before any thread runs.
  memory::capMallocArenas();

  // Video is embedded and placed by window id, which only X11 allows: on a
  // Wayland desktop run through XWayland unless the user chose a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");

  // Work that runs while the display is opened; no environment variable is
  // set from here on, as these threads read them. The windows' first text
  // waits for the fonts' configuration.
  const fonts::WarmUp fontWarmUp;
  // Reaching the sound server's mixer takes longer than opening the display;
  // the volume bar's first reading waits for it.
  std::unique_ptr<AudioMixer> mixer = createAudioMixer();

  GuardedApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorin"));
  QApplication::setQuitOnLastWindowClosed(false);
  // libmpv needs the C numeric locale; Qt has set the locale by now.
  std::setlocale(LC_NUMERIC, "C");
  fonts::installSubstitutes();

  // It owns the worker that loads libmpv; its end waits for a load still running.
  ProductionServices production(std::move(mixer));
  application.setErrorReport(&production.services().errors);

  // The arguments less those Qt took out of argv (-display and the like), "--" taken out.
  const QStringList arguments =
      information_options::parse(argumentsOf(argc, argv), [](const QString&) { return true; }).arguments;

  int result = 0;
  {
    QuorinApp quorin(production.services(), arguments);
    // exit(), not quit(): quit() would ask every window to close once more.
    quorin.endRun = [] { QCoreApplication::exit(0); };
    const bool first = quorin.createWindows();
    if (!first) {  // handed over to the running instance
      application.setErrorReport(nullptr);
      return 0;
    }
    // From here a termination signal or a logout keeps the work.
    const SessionEndWatch sessionEnd(quorin.sessionWork(), quorin.endRun);
    quorin.showMainWindow();
    // Media keys and desktop widgets, where there is a session bus.
    const std::unique_ptr<MprisService> mpris = startMprisService(quorin.mprisTarget());
    result = QApplication::exec();
  }
  application.setErrorReport(nullptr);
  return result;
}
