// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads and drives the program under test over AT-SPI, as a screen reader
// does: starts the accessibility bus on the session bus and asks it with
// Debian's pyatspi.

#include <QProcess>
#include <QStringList>

class ScreenReader {
 public:
  ScreenReader();
  ~ScreenReader();
  // False when the accessibility bus or python3 is missing.
  bool ready() const { return ready_; }

  // The names of the push buttons, check boxes and sliders of the "quorin" application.
  QStringList controlNames() const;
  // Polls until every name shows or the time is up; returns what showed last.
  QStringList waitForNames(const QStringList& wanted, int timeoutMs) const;

  // Every list of the application, a line each: its items' names joined by
  // "|", a selected item's followed by "*".
  QStringList lists() const;
  // Polls until every wanted list shows or the time is up; returns what showed last.
  QStringList waitForLists(const QStringList& wanted, int timeoutMs) const;
  // Selects (or unselects) a row of the list whose first item is named
  // first, through the list's table.
  void selectRow(const QString& first, int row, bool selected = true) const;
  // Every node of the application as "role|name" (its windows first).
  QStringList roles() const;
  // Presses the first push button named one of names, through its action.
  void press(const QStringList& names) const;
  // The radio buttons and check boxes, a line each: the name, followed by
  // "*" when checked.
  QStringList choices() const;
  // Polls until every wanted line shows or the time is up; returns what showed last.
  QStringList waitForChoices(const QStringList& wanted, int timeoutMs) const;
  // Runs the toggle action of the first radio button or check box named name.
  void toggle(const QString& name) const;

 private:
  // Runs a script with pyatspi on the tree of the "quorin" application: it
  // defines walk(node), and may define done() to run after the walk.
  QStringList run(const QString& script) const;

  QProcess launcher_;
  bool ready_ = false;
};
