// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's options: "-h" and "--help", "--version", "--" ending the
// options, and an unknown "--..." that names no file, refused with exit code
// 2; every other argument keeps its meaning.

#include <gtest/gtest.h>

#include "app/information_options.h"

namespace {

using Action = information_options::Outcome::Action;

// Runs each row through parse with one shared file check. A Run row compares only the arguments
// passed on; Print and Fail rows compare the exit code and the start of the text.
TEST(InformationOptions, OptionsAreReadGnuStyleAndRealArgumentsKeepTheirMeaning) {
  struct Case {
    QStringList arguments;
    Action action;
    const char* startsWith;  // of the printed text
    QStringList passedOn;    // to the player, for Run
  };
  const QString qrl = QStringLiteral("list.qrl");
  // An option counts wherever it stands, so "list.qrl --help" still prints the usage, and case
  // matters: "--HELP" is refused. The first "--" is dropped and what follows is passed on as it
  // is, so "--", "--" leaves one "--" for the player.
  const Case cases[] = {
      {{QStringLiteral("--help")}, Action::Print, "Usage: quorin", {}},
      {{QStringLiteral("-h")}, Action::Print, "Usage: quorin", {}},
      {{qrl, QStringLiteral("--help")}, Action::Print, "Usage: quorin", {}},
      {{QStringLiteral("--version")}, Action::Print, "quorin (Mirtel Quorin) 1.49\nLicense GPL-3.0-or-later: ", {}},
      {{QStringLiteral("--bogus")}, Action::Fail, "quorin: unknown option --bogus\n", {}},
      {{qrl, QStringLiteral("--bogus")}, Action::Fail, "quorin: unknown option --bogus\n", {}},
      {{QStringLiteral("--HELP")}, Action::Fail, "quorin: unknown option --HELP\n", {}},
      {{}, Action::Run, nullptr, {}},
      {{qrl}, Action::Run, nullptr, {qrl}},
      {{QStringLiteral("--"), QStringLiteral("--bogus")}, Action::Run, nullptr, {QStringLiteral("--bogus")}},
      {{QStringLiteral("--"), QStringLiteral("-h")}, Action::Run, nullptr, {QStringLiteral("-h")}},
      {{QStringLiteral("--"), QStringLiteral("--")}, Action::Run, nullptr, {QStringLiteral("--")}},
      {{QStringLiteral("--existing.mp3")}, Action::Run, nullptr, {QStringLiteral("--existing.mp3")}},
      {{QStringLiteral("-x.mp3")}, Action::Run, nullptr, {QStringLiteral("-x.mp3")}},
  };
  // The one name that exists, which is why "--existing.mp3" is passed on while "--bogus" is
  // refused. "-x.mp3" does not exist here and is passed on all the same.
  const auto exists = [](const QString& name) { return name == QLatin1String("--existing.mp3"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    const information_options::Outcome outcome = information_options::parse(c.arguments, exists);
    // A wrong action ends the whole test, as the checks below depend on which action it was.
    ASSERT_EQ(outcome.action, c.action);
    if (c.action == Action::Run) {
      EXPECT_EQ(outcome.arguments, c.passedOn);
      continue;
    }
    EXPECT_EQ(outcome.exitCode, c.action == Action::Fail ? 2 : 0);
    EXPECT_TRUE(outcome.text.startsWith(QString::fromLatin1(c.startsWith))) << outcome.text.toStdString();
  }
  const QString fail = information_options::parse({QStringLiteral("--bogus")}, exists).text;
  EXPECT_TRUE(fail.contains(QLatin1String("quorin --help"))) << "a usage hint";
  // The first line break follows the version number, as the table's row shows; the second must
  // come after the licence prefix.
  EXPECT_EQ(information_options::versionText().count(QLatin1Char('\n')), 2) << "the version and a licence line";
}

}  // namespace
