// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/screen_reader.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include "support/run_tool.h"

namespace {

// Starts the accessibility bus launcher and answers each question with a fresh python3 process
// running a pyatspi script. The readers and actions supply a walk function, run() wraps it with
// the import and the loop over applications, and the printed lines come back as the result. The
// waiting methods repeat a reader through waitForAll. The constructor gives up quietly when
// something is missing, so ready() has to be checked before the rest is used.
constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

// Polls ask until every wanted line is in its answer or the time is up.
template <typename Ask>
QStringList waitForAll(const QStringList& wanted, int timeoutMs, Ask ask) {
  // Asks at least once. Order and additional lines do not matter, and the last answer is returned
  // even when incomplete, so that a test can show what was there.
  QDeadlineTimer deadline(timeoutMs);
  QStringList lines;
  do {
    lines = ask();
    bool all = true;
    for (const QString& line : wanted) all = all && lines.contains(line);
    if (all) break;
  } while (!deadline.hasExpired());
  return lines;
}

// A Python string literal of text.
QString pythonString(QString text) {
  // Backslashes are doubled first; the other order would also double those put before quotes. The
  // text it's becomes 'it\'s'.
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

}  // namespace

ScreenReader::ScreenReader() {
  if (!QFileInfo::exists(QString::fromLatin1(kLauncher)) || !QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
    return;
  launcher_.start(QString::fromLatin1(kLauncher), {QStringLiteral("--launch-immediately")});
  if (!launcher_.waitForStarted(5000)) return;
  // A started launcher may not have its name on the bus yet. A reply to GetAddress shows that it
  // serves requests, so the question is repeated for up to ten seconds.
  QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    const QStringList ask{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                          QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.a11y.Bus.GetAddress")};
    if (runTool(QStringLiteral("dbus-send"), ask, 2000).exitCode == 0) {
      ready_ = true;
      return;
    }
  }
}

ScreenReader::~ScreenReader() {
  if (launcher_.state() == QProcess::NotRunning) return;
  launcher_.terminate();
  if (!launcher_.waitForFinished(3000)) launcher_.kill();
}

QStringList ScreenReader::run(const QString& script) const {
  // The loop is appended straight after the script, which therefore has to end with a newline and
  // define walk at the left margin. The lookup in globals() lets a script do without done().
  const QString program = QStringLiteral("import pyatspi\n") + script +
                          QStringLiteral(
                              "for app in pyatspi.Registry.getDesktop(0):\n"
                              "    if app is not None and app.name == 'quorin': walk(app)\n"
                              "if 'done' in globals(): done()\n");
  return toolOutput(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program}, 15000)
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ScreenReader::controlNames() const {
  return run(QStringLiteral(
      "def walk(n):\n"
      "    if n.getRoleName() in ('push button', 'check box', 'slider'): print(n.name)\n"
      "    for c in n: walk(c)\n"));
}

QStringList ScreenReader::waitForNames(const QStringList& wanted, int timeoutMs) const {
  return waitForAll(wanted, timeoutMs, [this] { return controlNames(); });
}

QStringList ScreenReader::lists() const {
  // Items A, B and C with B selected print as "A|B*|C". The walk returns at a list, so lists
  // nested in its items are not reported.
  return run(QStringLiteral(
      "def walk(n):\n"
      "    if n.getRoleName() == 'list':\n"
      "        print('|'.join(c.name + ('*' if c.getState().contains(pyatspi.STATE_SELECTED) else '') for c in n))\n"
      "        return\n"
      "    for c in n: walk(c)\n"));
}

QStringList ScreenReader::waitForLists(const QStringList& wanted, int timeoutMs) const {
  return waitForAll(wanted, timeoutMs, [this] { return lists(); });
}

// The walk only collects, and done() acts afterwards, so the tree is not changed while it is being
// read. childCount is tested before n[0] because an empty list has no first item. Rows count from
// zero, and nothing happens when no list matches.
void ScreenReader::selectRow(const QString& first, int row, bool selected) const {
  run(QStringLiteral("found = []\n"
                     "def walk(n):\n"
                     "    if n.getRoleName() == 'list' and n.childCount and n[0].name == %1: found.append(n)\n"
                     "    else:\n"
                     "        for c in n: walk(c)\n"
                     "def done():\n"
                     "    if found: found[0].queryTable().%2(%3)\n")
          .arg(pythonString(first), selected ? QStringLiteral("addRowSelection") : QStringLiteral("removeRowSelection"))
          .arg(row));
}

QStringList ScreenReader::choices() const {
  return run(QStringLiteral(
      "def walk(n):\n"
      "    if n.getRoleName() in ('radio button', 'check box'):\n"
      "        print(n.name + ('*' if n.getState().contains(pyatspi.STATE_CHECKED) else ''))\n"
      "    for c in n: walk(c)\n"));
}

QStringList ScreenReader::waitForChoices(const QStringList& wanted, int timeoutMs) const {
  return waitForAll(wanted, timeoutMs, [this] { return choices(); });
}

// The action is searched by name, ignoring case, because its position among a control's actions is
// not fixed. Without a matching control or action nothing happens.
void ScreenReader::toggle(const QString& name) const {
  run(QStringLiteral("found = []\n"
                     "def walk(n):\n"
                     "    if n.getRoleName() in ('radio button', 'check box') and n.name == %1: found.append(n)\n"
                     "    for c in n: walk(c)\n"
                     "def done():\n"
                     "    if not found: return\n"
                     "    action = found[0].queryAction()\n"
                     "    for i in range(action.nActions):\n"
                     "        if action.getName(i).lower() == 'toggle': action.doAction(i)\n")
          .arg(pythonString(name)));
}

// Prints all children of a node before going down into them, which puts the windows first. The
// application node itself is not printed.
QStringList ScreenReader::roles() const {
  return run(QStringLiteral(
      "def walk(n):\n"
      "    for c in n: print(c.getRoleName() + '|' + c.name)\n"
      "    for c in n: walk(c)\n"));
}

// The comma after %1 makes a tuple even of one name: ('OK',). Without it, Python would look for
// the button's name as a part of the string 'OK'. At least one name is needed, since (,) does not
// parse. The first match in tree order is pressed, whatever the order of names.
void ScreenReader::press(const QStringList& names) const {
  QStringList quoted;
  for (const QString& name : names) quoted << pythonString(name);
  run(QStringLiteral("found = []\n"
                     "def walk(n):\n"
                     "    if n.getRoleName() == 'push button' and n.name in (%1,): found.append(n)\n"
                     "    for c in n: walk(c)\n"
                     "def done():\n"
                     "    if found: found[0].queryAction().doAction(0)\n")
          .arg(quoted.join(QLatin1Char(','))));
}
