// Program start: the platform pieces, then the five windows, then the event loop.

#include <QByteArray>
#include <clocale>
#include <cstdio>

#include "app/information_options.h"
#include "app/mpris_service.h"
#include "app/production_services.h"
#include "app/quorin_app.h"
#include "platform/error_guard.h"
#include "platform/font_substitutes.h"
#include "platform/on_demand_library.h"
#include "platform/text_codec.h"

int main(int argc, char** argv) {
  // Answered before any display is opened, so they work from any shell.
  if (argc > 1) {
    if (const auto text = information_options::textFor({QString::fromLocal8Bit(argv[1])})) {
      std::fputs(text->toLocal8Bit().constData(), stdout);
      return 0;
    }
  }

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

  ProductionServices production;
  application.setErrorReport(&production.services().errors);

  // From the bytes Qt has left of the command line: Qt's own arguments()
  // would lose the bytes of a file name that is not UTF-8.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << text::decodeFileName(argv[i]);

  int result = 0;
  {
    QuorinApp quorin(production.services(), arguments);
    // exit(), not quit(): quit() would ask every window to close once more.
    quorin.endRun = [] { QCoreApplication::exit(0); };
    // A media argument's libraries load beside the making of the windows.
    setMediaLoadYielding(true);
    const bool first = quorin.createWindows();
    setMediaLoadYielding(false);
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
  // Quit while the media libraries still load: no thread may open libraries
  // while the program ends.
  stopMediaLibraryLoad();
  return result;
}
