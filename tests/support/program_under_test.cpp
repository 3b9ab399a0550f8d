// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_under_test.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "support/run_tool.h"

namespace {
// Folders of links to the entries of each folder in a ':'-separated list,
// those that leftOut names left out; the list of the folders made.
template <typename LeftOut>
QString mirrored(const QString& folders, const QString& base, LeftOut leftOut) {
  // Mirrors are numbered by how many were made, not by place in the list: of "/a:/missing:/b",
  // where /missing is no folder, /a becomes base/0 and /b becomes base/1. The order is kept
  // because earlier XDG folders take precedence.
  QStringList mirrors;
  for (const QString& folder : folders.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    if (!QFileInfo(folder).isDir()) continue;
    const QString mirror = base + QLatin1Char('/') + QString::number(mirrors.size());
    QDir().mkpath(mirror);
    // Hidden and System add dot files and entries such as dangling links, which a plain listing
    // leaves out.
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    // Only names directly in the folder are tested. A linked subfolder shows its whole content.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(all))
      if (!leftOut(entry.fileName())) QFile::link(entry.absoluteFilePath(), mirror + QLatin1Char('/') + entry.fileName());
    mirrors << mirror;
  }
  return mirrors.join(QLatin1Char(':'));
}

// An empty variable counts as unset, as the XDG base directory rules have it, and gives the
// fallback.
QString systemValue(const char* name, const char* fallback) {
  const QString value = qEnvironmentVariable(name);
  return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
}  // namespace

// All changes go into env_, a copy, so this process keeps its own environment. They reach the
// program when a start method hands env_ to the process, which leaves a test time to adjust
// environment() first.
ProgramUnderTest::ProgramUnderTest() : env_(QProcessEnvironment::systemEnvironment()) {
  for (const char* name : {"config", "data", "runtime", "state", "cache"}) QDir().mkpath(home_.filePath(QString::fromLatin1(name)));
  // The XDG rules ask for a runtime folder that its owner alone can enter, mode 0700.
  QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env_.insert(QStringLiteral("HOME"), home_.path());
  env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
  env_.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
  env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
  env_.insert(QStringLiteral("XDG_STATE_HOME"), home_.filePath(QStringLiteral("state")));
  env_.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
  // A platform chosen for the test process, such as offscreen, would otherwise pass to the
  // program, and the X tools would find no windows.
  env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
  // The system's data and configuration folders without the desktop
  // entries and default applications in them: an installed package of the
  // program would make each start ask the ".qrl" question, as it asks of a
  // second copy of the program.
  env_.insert(QStringLiteral("XDG_DATA_DIRS"),
              mirrored(systemValue("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), home_.filePath(QStringLiteral("system-data")),
                       [](const QString& name) { return name == QLatin1String("applications"); }));
  // Matching the end of the name also leaves out desktop-specific files such as
  // gnome-mimeapps.list.
  env_.insert(QStringLiteral("XDG_CONFIG_DIRS"),
              mirrored(systemValue("XDG_CONFIG_DIRS", "/etc/xdg"), home_.filePath(QStringLiteral("system-config")),
                       [](const QString& name) { return name.endsWith(QLatin1String("mimeapps.list")); }));
  // Errors appear in the test's own error output, while standard output stays readable through
  // process().
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// Undoes the mirrored lists of the constructor with this process's values. A variable that is
// unset here is removed, so that the program uses its own defaults. It has to be called before the
// start it is meant for.
void ProgramUnderTest::seeTheSystemsAssociations() {
  for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
    const QString key = QString::fromLatin1(name);
    if (qEnvironmentVariableIsSet(name)) env_.insert(key, qEnvironmentVariable(name));
    else env_.remove(key);
  }
}

// The body runs before the members are destroyed, so the program has been killed by the time its
// home folder is removed.
ProgramUnderTest::~ProgramUnderTest() { kill(); }

bool ProgramUnderTest::desktopAvailable() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

bool ProgramUnderTest::desktopAndSoundAvailable() {
  return desktopAvailable() && !qEnvironmentVariableIsEmpty("PULSE_SERVER");
}

bool ProgramUnderTest::isManaged(const QString& title) {
  // A line holds the window id, desktop, host and title, padded with spaces. Skipping empty
  // sections makes the title start at section 3: "0x0120000a  0 host My Window" gives "My Window".
  for (const QString& line : toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split(QLatin1Char('\n')))
    if (line.section(QLatin1Char(' '), 3, -1, QString::SectionSkipEmpty) == title) return true;
  return false;
}

bool ProgramUnderTest::waitForWindowManager(int timeoutMs) {
  // A probe mapped while the window manager starts may never be managed:
  // each try maps a new one.
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("quorin-probe"),
                                            QStringLiteral("quorin-probe")});
    if (!probe.waitForStarted(10000)) return false;
    // A try lasts about five seconds, or less when the overall time runs out first, and then the
    // next one maps a fresh window.
    QDeadlineTimer attempt(5000);
    bool managed = false;
    // The body is empty because the waiting happens in isManaged, which runs wmctrl each time. It
    // is asked before the deadlines are looked at, so each try checks at least once.
    while (!(managed = isManaged(QStringLiteral("quorin-probe"))) && !attempt.hasExpired() && !deadline.hasExpired()) {
    }
    probe.kill();
    probe.waitForFinished(5000);
    if (managed) return true;
  }
  return false;
}

QString ProgramUnderTest::configFolder() const { return home_.filePath(QStringLiteral("config")); }

void ProgramUnderTest::writeZeroSettingsFile() const {
  QDir().mkpath(settingsFolder());
  QFile file(settingsFolder() + QStringLiteral("/Mirtel Quorin.ini"));
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(2076, '\0'));
}

// A PIPEWIRE_NODE that the test set itself is kept. The working directory is the temporary home,
// so relative paths in the arguments resolve there. The wait covers the launch alone; a window
// needs waitForWindow.
void ProgramUnderTest::start(const QStringList& arguments) {
  // PipeWire's own clients (mpv's pipewire output) do not read PULSE_SINK:
  // the sink a test names for PulseAudio clients is theirs too.
  if (env_.contains(QStringLiteral("PULSE_SINK")) && !env_.contains(QStringLiteral("PIPEWIRE_NODE")))
    env_.insert(QStringLiteral("PIPEWIRE_NODE"), env_.value(QStringLiteral("PULSE_SINK")));
  process_.setProcessEnvironment(env_);
  process_.setWorkingDirectory(home_.path());
  process_.start(QStringLiteral(QUORIN_BINARY), arguments);
  process_.waitForStarted(10000);
}

// Prepares the environment and folder as start() does, then leaves the encoding of the arguments
// to the static overload.
void ProgramUnderTest::startWithBytes(const QList<QByteArray>& arguments) {
  if (env_.contains(QStringLiteral("PULSE_SINK")) && !env_.contains(QStringLiteral("PIPEWIRE_NODE")))
    env_.insert(QStringLiteral("PIPEWIRE_NODE"), env_.value(QStringLiteral("PULSE_SINK")));
  process_.setProcessEnvironment(env_);
  process_.setWorkingDirectory(home_.path());
  startWithBytes(process_, arguments);
}

void ProgramUnderTest::startWithBytes(QProcess& process, const QList<QByteArray>& arguments) {
  // The shell's printf makes each argument from octal escapes, which are ASCII.
  QString script = QStringLiteral("exec \"$0\"");
  QStringList escaped{QStringLiteral(QUORIN_BINARY)};
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    // The second argument adds "$(printf '%b' "${2}")" to the script. The braces matter from the
    // tenth on, as $10 would be read as $1 followed by a 0.
    script += QStringLiteral(" \"$(printf '%b' \"${%1}\")\"").arg(i + 1);
    QString octal;
    // The byte 0xE9 is 351 in octal and becomes \0351, which printf's %b turns back into that one
    // byte. The cast to uchar keeps bytes above 127 from turning negative.
    for (const char byte : arguments[i]) octal += QStringLiteral("\\0%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    escaped << octal;
  }
  process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script} + escaped);
  process.waitForStarted(10000);
}

// waitForFinished returns false for a process that has already ended, so that case is answered
// first.
bool ProgramUnderTest::waitForExit(int timeoutMs) {
  if (process_.state() == QProcess::NotRunning) return true;
  return process_.waitForFinished(timeoutMs);
}

// The program gets no chance to shut down or save anything. A test that needs an orderly end
// closes the window and uses waitForExit.
void ProgramUnderTest::kill() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(5000);
}

QStringList ProgramUnderTest::windowsTitled(const QString& title) const {
  // xdotool reads the name as a regular expression and accepts partial matches. Escaping and the
  // two anchors make it an exact comparison.
  const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
  const QString out = toolOutput(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                             QStringLiteral("--name"), pattern});
  return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ProgramUnderTest::waitForWindow(const QString& title, int timeoutMs) const {
  QDeadlineTimer deadline(timeoutMs);
  // Looks at least once, even with a timeout of zero. The deadline is checked between looks, so a
  // slow xdotool can stretch the wait beyond it.
  do {
    if (!windowsTitled(title).isEmpty()) return true;
    QCoreApplication::processEvents();
  } while (!deadline.hasExpired());
  return false;
}

// Also true at once when the window was never mapped, so a test of closing has to see the window
// first.
bool ProgramUnderTest::waitForNoWindow(const QString& title, int timeoutMs) const {
  QDeadlineTimer deadline(timeoutMs);
  do {
    if (windowsTitled(title).isEmpty()) return true;
    QCoreApplication::processEvents();
  } while (!deadline.hasExpired());
  return false;
}

// With -F wmctrl compares the full title; without it, a window that merely contains the text could
// be closed.
void ProgramUnderTest::closeWindow(const QString& title) const {
  toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-F"), QStringLiteral("-c"), title});
}

// --all requires the process and the pattern to match together, where xdotool would otherwise
// accept either. The pattern is passed on unescaped, unlike in windowsTitled.
QStringList ProgramUnderTest::windowsOf(qint64 pid, const QString& pattern, Match match) {
  return toolOutput(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(pid),
                     match == Match::Title ? QStringLiteral("--name") : QStringLiteral("--class"), pattern})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Moves the real pointer, with x and y counted from the window's top left corner. The click goes
// to whatever lies under the pointer, so the window must not be covered there.
void ProgramUnderTest::clickAt(const QString& window, int x, int y) {
  toolOutput(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
              QStringLiteral("click"), QStringLiteral("1")});
}

// Returns xprop's whole line, property name included, so look for an atom's name in it rather than
// compare it.
QString ProgramUnderTest::windowState(const QString& window) {
  return toolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
}
