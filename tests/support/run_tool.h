// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command-line tool run to its end while the event loop goes on.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where a tool's error output goes: into ToolResult::out with its standard
// output, or apart into ToolResult::err (out holds standard output alone).
enum class ToolOutput { Merged, Apart };

struct ToolResult {
  int exitCode = -1;  // -1: did not start, crashed or did not end in time
  QString out;        // trimmed
  QString err;        // trimmed; ToolOutput::Apart only
  QString failure;    // why exitCode is -1, for a test's message
};

ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   ToolOutput output = ToolOutput::Merged);

// The standard output of a quick tool (xdotool, wmctrl, xprop, pactl);
// empty when it failed.
QString toolOutput(const QString& program, const QStringList& arguments, int timeoutMs = 10000);
