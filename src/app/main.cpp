// Program start: the settings of the whole process, the platform pieces, then
// the five windows, then the event loop. Every effect on the whole process is
// made here, in this order.

#include <QByteArray>
#include <clocale>
#include <cstdio>

#include "app/information_options.h"
#include "app/mpris_service.h"
#include "app/production_services.h"
#include "app/quorin_app.h"
#include "platform/error_guard.h"
#include "platform/font_substitutes.h"
#include "platform/memory_release.h"

int main(int argc, char** argv) {
  // Answered before any display is opened, so they work from any shell.
  if (argc > 1) {
    if (const auto text = information_options::textFor({QString::fromLocal8Bit(argv[1])})) {
      std::fputs(text->toLocal8Bit().constData(), stdout);
      return 0;
    }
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

  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();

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
    quorin.showMainWindow();
    // Media keys and desktop widgets, where there is a session bus.
    const std::unique_ptr<MprisService> mpris = startMprisService(quorin);
    result = QApplication::exec();
  }
  application.setErrorReport(nullptr);
  return result;
}
