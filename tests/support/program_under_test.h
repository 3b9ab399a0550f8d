// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real build/quorin for end-to-end tests, with XDG folders of its own,
// and looks at its windows through the X tools (xdotool, wmctrl, xprop). The
// system's XDG data and configuration folders reach it without their desktop
// entries and default applications, so that an installed package of the
// program asks nothing of the build's.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class ProgramUnderTest {
 public:
  ProgramUnderTest();
  ~ProgramUnderTest();

  // True when the desktop services are there (DISPLAY set by with-test-services).
  static bool desktopAvailable();
  // True when the sound server is there as well (PULSE_SERVER).
  static bool desktopAndSoundAvailable();
  // openbox announces itself before it manages windows: true once it
  // manages a probe window.
  static bool waitForWindowManager(int timeoutMs);
  // True when the window manager manages a window of exactly this title.
  static bool isManaged(const QString& title);

  QString configFolder() const;  // $XDG_CONFIG_HOME
  QString stateFolder() const { return home_.filePath(QStringLiteral("state")); }  // $XDG_STATE_HOME
  QString cacheFolder() const { return home_.filePath(QStringLiteral("cache")); }  // $XDG_CACHE_HOME
  QString settingsFolder() const { return configFolder() + QStringLiteral("/mirtel-quorin"); }
  // An all-zero settings file, so a bare start asks nothing.
  void writeZeroSettingsFile() const;
  QString path(const QString& name) const { return home_.filePath(name); }
  // The system's XDG folders as they are, desktop entries included.
  void seeTheSystemsAssociations();

  void start(const QStringList& arguments = {});
  // The same with arguments given as bytes, which need not be UTF-8 (QProcess
  // would pass them as UTF-8).
  void startWithBytes(const QList<QByteArray>& arguments);
  // Starts the program in process with argument bytes, in its environment.
  static void startWithBytes(QProcess& process, const QList<QByteArray>& arguments);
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

  // X window ids of the visible windows of process pid whose title (or
  // class) matches the pattern (a regular expression), so that other tests
  // beside this one on the same display do not count.
  enum class Match { Title, Class };
  static QStringList windowsOf(qint64 pid, const QString& pattern, Match match = Match::Title);
  qint64 processId() const { return process_.processId(); }
  QStringList windows(const QString& pattern, Match match = Match::Title) const {
    return windowsOf(process_.processId(), pattern, match);
  }
  // A click of the left button at x, y in the window, as a user's.
  static void clickAt(const QString& window, int x, int y);
  // The window manager's state atoms of the window (_NET_WM_STATE).
  static QString windowState(const QString& window);

 private:
  QTemporaryDir home_;
  QProcessEnvironment env_;
  QProcess process_;
};
