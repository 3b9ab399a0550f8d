// "--help" and "--version" as the first argument print and end; every other
// argument keeps its meaning.

#include <gtest/gtest.h>

#include "app/information_options.h"

namespace {

TEST(InformationOptions, OnlyTheTwoOptionsAsFirstArgumentAreAnswered) {
  struct Case {
    QStringList arguments;
    const char* startsWith;  // null: the player starts as usual
  };
  const Case cases[] = {
      {{QStringLiteral("--help")}, "Usage: quorin"},
      {{QStringLiteral("--version")}, "quorin (Mirtel Quorin) 1.49\nLicense GPL-3.0-or-later: "},
      {{QStringLiteral("--help"), QStringLiteral("list.qrl")}, "Usage: quorin"},
      {{}, nullptr},
      {{QStringLiteral("list.qrl"), QStringLiteral("--help")}, nullptr},
      {{QStringLiteral("--helpful.mp3")}, nullptr},
      {{QStringLiteral("-h")}, nullptr},
      {{QStringLiteral("--HELP")}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    const auto text = information_options::textFor(c.arguments);
    if (!c.startsWith) {
      EXPECT_FALSE(text.has_value());
      continue;
    }
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith(QString::fromLatin1(c.startsWith))) << text->toStdString();
  }
}

}  // namespace
