// SPDX-License-Identifier: GPL-3.0-or-later
// The order of the sort commands, without windows.

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "playlist/sort_order.h"

namespace {

class LocaleScope {
 public:
  explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

QStringList inOrder(const QStringList& lines) {
  QStringList out;
  for (int i : sortOrder(lines)) out << lines.at(i);
  return out;
}

TEST(PlaylistSortOrder, CaseDoesNotCountAndEqualKeysKeepTheirOrder) {
  const QStringList lines{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("C"),
                          QStringLiteral("A"), QStringLiteral("c")};
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
                                QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    LocaleScope scope(locale);
    EXPECT_EQ(sortOrder(lines), (std::vector<int>{2, 4, 0, 1, 3, 5}));
  }
  EXPECT_TRUE(sortOrder({}).empty());
}

// Long lists are sorted in slices and merged: the result must be the one
// stable sort by the locale's collation.
TEST(PlaylistSortOrder, LongListsMatchOneStableSort) {
  QStringList lines;
  for (int i = 0; i < 20000; ++i)
    lines << QStringLiteral("%1 Трек %2").arg(QChar(i % 3 ? u'a' + (i * 7) % 26 : u'A' + (i * 7) % 26)).arg((i * 7919) % 503);
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
    SCOPED_TRACE(locale.name().toStdString());
    LocaleScope scope(locale);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> expected(static_cast<size_t>(lines.size()));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return collator.compare(lines.at(a), lines.at(b)) < 0; });
    EXPECT_EQ(sortOrder(lines), expected);
  }
}

TEST(PlaylistSortOrder, CyrillicByTheLanguageNotByCode) {
  // By code Ё would come first and я before ё; in Russian Ё stands with Е.
  LocaleScope scope(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(inOrder({QStringLiteral("яблоко"), QStringLiteral("Ёж"), QStringLiteral("ель"), QStringLiteral("Арбуз")}),
            (QStringList{QStringLiteral("Арбуз"), QStringLiteral("Ёж"), QStringLiteral("ель"), QStringLiteral("яблоко")}));
}

}  // namespace
