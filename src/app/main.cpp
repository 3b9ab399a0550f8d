// SPDX-License-Identifier: GPL-3.0-or-later
// Program start: the settings of the whole process, the platform pieces, then
// the five windows, then the event loop. Every effect on the whole process is
// made here, in this order.

#include <QByteArray>
#include <QFileInfo>
#include <clocale>
#include <cstdio>

#include "app/information_options.h"
#include "app/mpris_service.h"
#include "app/production_services.h"
#include "app/quorin_app.h"
#include "app/session_end.h"
#include "platform/error_guard.h"
#include "platform/font_substitutes.h"
#include "platform/memory_release.h"

int main(int argc, char** argv) {
  // Answered before any display is opened and before any hand-over, so they
  // work from any shell and never reach a running player.
  QStringList commandLine;
  for (int i = 1; i < argc; ++i) commandLine << QString::fromLocal8Bit(argv[i]);
  const information_options::Outcome options =
      information_options::parse(commandLine, [](const QString& name) { return QFileInfo::exists(name); });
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

  GuardedApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorin"));
  QApplication::setQuitOnLastWindowClosed(false);
  // libmpv needs the C numeric locale; Qt has set the locale by now.
  std::setlocale(LC_NUMERIC, "C");
  fonts::installSubstitutes();

  // It owns the worker that loads libmpv; its end waits for a load still running.
  ProductionServices production;
  application.setErrorReport(&production.services().errors);

  // The arguments less those Qt took (-display and the like), "--" taken out.
  const QStringList arguments =
      information_options::parse(QCoreApplication::arguments().mid(1), [](const QString&) { return true; }).arguments;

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
    const SessionEndWatch sessionEnd(quorin);
    quorin.showMainWindow();
    // Media keys and desktop widgets, where there is a session bus.
    const std::unique_ptr<MprisService> mpris = startMprisService(quorin);
    result = QApplication::exec();
  }
  application.setErrorReport(nullptr);
  return result;
}
