// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's command line: the options are answered, and an unknown
// one refused, before any display is opened or anything is handed over.

#include <gtest/gtest.h>

#include <QProcess>

namespace {

struct Ended {
  int exitCode;
  QString out, err;
};

// Without a display: what needs one (a start, a hand-over) cannot happen.
Ended quorin(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(QUORIN_BINARY), arguments);
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(CommandLineE2E, OptionsAreAnsweredAndAnUnknownOneRefusedBeforeAnyStart) {
  const Ended help = quorin({QStringLiteral("-h")});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith(QLatin1String("Usage: quorin"))) << help.out.toStdString();

  const Ended version = quorin({QStringLiteral("--version")});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.startsWith(QLatin1String("quorin (Mirtel Quorin) 1.49\n"))) << version.out.toStdString();

  const Ended bogus = quorin({QStringLiteral("--bogus")});
  EXPECT_EQ(bogus.exitCode, 2);
  EXPECT_TRUE(bogus.out.isEmpty());
  EXPECT_TRUE(bogus.err.startsWith(QLatin1String("quorin: unknown option --bogus\n"))) << bogus.err.toStdString();
  EXPECT_TRUE(bogus.err.contains(QLatin1String("quorin --help")));
}

}  // namespace
