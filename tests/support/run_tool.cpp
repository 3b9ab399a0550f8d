#include "support/run_tool.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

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
  // Steps of qWait, not a nested event loop: the MPRIS tests drive the
  // service in this process through playerctl and were written against these
  // steps (in a nested loop a command now and then went astray).
  QDeadlineTimer deadline(timeoutMs);
  while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(5);
  if (process.state() != QProcess::NotRunning) {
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

QString toolOutput(const QString& program, const QStringList& arguments, int timeoutMs) {
  return runTool(program, arguments, timeoutMs, QProcessEnvironment::systemEnvironment(), ToolOutput::Apart).out;
}
