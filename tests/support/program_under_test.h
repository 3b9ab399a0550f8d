#pragma once
// Runs the real build/quorin for end-to-end tests, with XDG folders of its own,
// and looks at its windows through the X tools (xdotool, wmctrl).

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class ProgramUnderTest {
 public:
  ProgramUnderTest();
  ~ProgramUnderTest();

  // True when the desktop services are there (DISPLAY set by with-test-services).
  static bool desktopAvailable();
  // openbox announces itself before it manages windows: true once it
  // manages a probe window.
  static bool waitForWindowManager(int timeoutMs);

  QString configFolder() const;  // $XDG_CONFIG_HOME
  QString settingsFolder() const { return configFolder() + QStringLiteral("/mirtel-quorin"); }
  // An all-zero settings file, so a bare start asks nothing.
  void writeZeroSettingsFile() const;
  QString path(const QString& name) const { return home_.filePath(name); }

  void start(const QStringList& arguments = {});
  bool waitForExit(int timeoutMs);
  void kill();
  QProcess& process() { return process_; }
  QProcessEnvironment& environment() { return env_; }

  // X window ids of visible windows whose title is exactly `title`.
  QStringList windowsTitled(const QString& title) const;
  // Polls until such a window is mapped or the time is up.
  bool waitForWindow(const QString& title, int timeoutMs) const;
  bool waitForNoWindow(const QString& title, int timeoutMs) const;
  // Asks the window manager to close the window, as its close box does.
  void closeWindow(const QString& title) const;

  // Runs a tool and returns its standard output.
  static QString run(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

 private:
  QTemporaryDir home_;
  QProcessEnvironment env_;
  QProcess process_;
};
