// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/error_guard.h"

#include <cstdio>
#include <exception>

#include "platform/desktop/dialogs.h"
#include "platform/errors.h"

// Turns escaped exceptions into an error box: notify() catches what a handler throws and passes it
// to ErrorReport::run(), and showCurrentException() picks the text.
void ErrorReport::show(const QString& text) {
  QWidget* parent = QApplication::activeWindow();
  dialogs_.showError(parent, text);
}

void ErrorReport::showCurrentException() noexcept {
  QString text;
  try {
    // Rethrows the exception being handled, so a call is valid only inside a catch block; with
    // none active this would end the program.
    throw;
  } catch (const QuorinError& e) {
    text = e.text();
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what());
  } catch (...) {
    text = QStringLiteral("Unknown error");
  }
  try {
    show(text);
  } catch (...) {
    std::fprintf(stderr, "quorin: %s\n", text.toUtf8().constData());
  }
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    if (report_) {
      // The lambda rethrows within run(), whose own catch then reports it.
      report_->run([] { throw; });
    } else {
      std::fprintf(stderr, "quorin: unhandled error in an event handler\n");
    }
    return false;
  }
}
