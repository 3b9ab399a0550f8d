// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The general error report: an error that escapes a handler is shown in the
// error box and the program goes on. No exception ever crosses Qt's event loop.

#include <QApplication>
#include <QString>
#include <functional>
#include <utility>

class Dialogs;

class ErrorReport {
 public:
  explicit ErrorReport(Dialogs& dialogs) : dialogs_(dialogs) {}

  // Shows the text in the error box over the active window.
  void show(const QString& text);

  // Runs fn; whatever it throws is shown. Returns false when it threw.
  template <class F>
  bool run(F&& fn) noexcept {
    try {
      std::forward<F>(fn)();
      return true;
    } catch (...) {
      showCurrentException();
      return false;
    }
  }

  // Wraps a handler for connecting to a signal.
  template <class F>
  auto slot(F fn) {
    return [this, fn = std::move(fn)](auto&&...) { run(fn); };
  }

 private:
  void showCurrentException() noexcept;
  Dialogs& dialogs_;
};

// The application object: its notify() is the last guard around every event.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  void setErrorReport(ErrorReport* report) { report_ = report; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  ErrorReport* report_ = nullptr;
};
