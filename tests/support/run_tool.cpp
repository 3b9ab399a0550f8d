// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/run_tool.h"

#include <QProcess>

#include "support/media_fixtures.h"  // waitUntil

// Runs a tool until it ends or its time is up, and reports either its exit code or the reason
// there is none. The wait watches the process state through waitUntil, so the caller's events go
// on meanwhile. toolOutput is the short form for callers that want only the text.
ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs, const QProcessEnvironment& env,
                   ToolOutput output) {
  QProcess process;
  process.setProcessEnvironment(env);
  if (output == ToolOutput::Merged) process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  ToolResult result;
  if (!process.waitForStarted(5000)) {
    result.failure = QStringLiteral("cannot start ") + program;
    return result;
  }
  if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
    // Output gathered so far is not returned after a timeout.
    process.kill();
    process.waitForFinished(5000);
    result.failure = program + QStringLiteral(" did not end");
    return result;
  }
  if (process.exitStatus() == QProcess::NormalExit)
    result.exitCode = process.exitCode();
  else
    result.failure = program + QStringLiteral(" crashed");
  result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  if (output == ToolOutput::Apart) result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
  return result;
}

// Error output is kept apart so that a tool's warnings do not mix with the lines callers parse.
QString toolOutput(const QString& program, const QStringList& arguments, int timeoutMs) {
  return runTool(program, arguments, timeoutMs, QProcessEnvironment::systemEnvironment(), ToolOutput::Apart).out;
}
