#include "support/run_tool.h"

#include <QProcess>

#include "support/media_fixtures.h"  // waitUntil

ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs,
                   const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  ToolResult result;
  if (!process.waitForStarted(5000)) return result;
  if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
    process.kill();
    process.waitForFinished(5000);
    return result;
  }
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromUtf8(process.readAll()).trimmed();
  return result;
}
