// SPDX-License-Identifier: GPL-3.0-or-later
// The XDG file pieces of the association: key files, Exec quoting, globs.

#include <gtest/gtest.h>

#include "platform/desktop/xdg_key_files.h"

namespace {

// A line that holds the key is replaced whole, so the blanks around its = and its closing
// semicolon go. A new key goes after the group's last entry, ahead of the blank line before the
// next group. A missing group is appended after a blank line, which an empty file does not get.
TEST(XdgKeyFiles, SettingADefaultLeavesEveryOtherLineAsItWas) {
  struct Case {
    const char* name;
    // Bytes and not a QString: \xe9 is no valid UTF-8 here, and decoding it would lose the byte.
    QByteArray before;
    QByteArray after;
  };
  const Case cases[] = {
      {"empty file", "", "[Default Applications]\nx/y=ours.desktop\n"},
      {"no such group", "[Added Associations]\na/b=c.desktop;\n",
       "[Added Associations]\na/b=c.desktop;\n\n[Default Applications]\nx/y=ours.desktop\n"},
      {"replaces the key, keeps the rest",
       "# mine\n[Default Applications]\na/b=c.desktop\nx/y = theirs.desktop;\n\n[Other]\nx/y=keep\n",
       "# mine\n[Default Applications]\na/b=c.desktop\nx/y=ours.desktop\n\n[Other]\nx/y=keep\n"},
      {"adds to the group's end, before the next group",
       "[Default Applications]\na/b=c.desktop\n\n[Other]\nq=r\n",
       "[Default Applications]\na/b=c.desktop\nx/y=ours.desktop\n\n[Other]\nq=r\n"},
      {"a key of another group is not ours", "[Other]\nx/y=keep\n",
       "[Other]\nx/y=keep\n\n[Default Applications]\nx/y=ours.desktop\n"},
      {"CR LF lines and bytes that are no UTF-8", "[Default Applications]\r\na/b=\xe9t\xe9\r\n",
       "[Default Applications]\r\na/b=\xe9t\xe9\r\nx/y=ours.desktop\n"},
      {"a longer key with our key as its start", "[Default Applications]\nx/y-extra=z\n",
       "[Default Applications]\nx/y-extra=z\nx/y=ours.desktop\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xdg::withKeyValue(c.before, "Default Applications", "x/y", "ours.desktop"), c.after) << c.name;
}

TEST(XdgKeyFiles, ReadsAKeyOfItsGroupOnly) {
  // Exec stands in four places: before any group, in a comment, in the wanted group with blanks
  // around the =, and in a later group. Only the last two may be found.
  const QString text = QStringLiteral("Exec=top\n[Desktop Entry]\n# Exec=comment\nExec = /usr/bin/a %f\n[Desktop Action x]\nExec=b\n");
  EXPECT_EQ(xdg::keyValue(text, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")), QStringLiteral("/usr/bin/a %f"));
  EXPECT_EQ(xdg::keyValue(text, QStringLiteral("Desktop Action x"), QStringLiteral("Exec")), QStringLiteral("b"));
  EXPECT_FALSE(xdg::keyValue(text, QStringLiteral("Desktop Entry"), QStringLiteral("Icon")));
}

// Two layers of escaping follow each other. Inside quotes $ becomes \$, then the string escape
// doubles the backslash, giving \\$ in the file. A backslash in the path becomes two and then
// four. The C++ literals double each backslash once more.
TEST(XdgKeyFiles, ExecQuotesTheProgramOnlyWhenItMust) {
  struct Case {
    const char* path;
    const char* exec;  // as written into the file
  };
  const Case cases[] = {
      {"/usr/bin/quorin", "/usr/bin/quorin %f"},
      {"/opt/Плеер/quorin", "/opt/Плеер/quorin %f"},     // no reserved character
      {"/opt/my player/quorin", "\"/opt/my player/quorin\" %f"},
      {"/opt/100%/quorin", "/opt/100%%/quorin %f"},        // no field code
      {"/opt/a$b/quorin", "\"/opt/a\\\\$b/quorin\" %f"},   // quoted, escaped, then the string escape
      {"/opt/a\\b/quorin", "\"/opt/a\\\\\\\\b/quorin\" %f"},
      {"/opt/it's/quorin", "\"/opt/it's/quorin\" %f"},
      {"/opt/\"x\"/quorin", "\"/opt/\\\\\"x\\\\\"/quorin\" %f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xdg::execValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
    // The way back: parsing the written value yields the bare path and %f as two arguments, so %%
    // has become % again. The outer parentheses keep the macro from splitting the list at its
    // comma.
    EXPECT_EQ(xdg::execArguments(QString::fromUtf8(c.exec)), (QStringList{QString::fromUtf8(c.path), QStringLiteral("%f")}))
        << c.path;
  }
}

TEST(XdgKeyFiles, ExecArgumentsUndoTheEscapesAndRefuseWhatIsMalformed) {
  struct Case {
    const char* exec;
    // nullopt means malformed; an empty list is a valid result, given for an empty line.
    std::optional<QStringList> arguments;
  };
  // In the second case \s turns into a blank that separates quorin from what follows, and the
  // quoted part joins the c right after it into one argument, a bc. A pair of empty quotes still
  // counts as one argument.
  const Case cases[] = {
      {"quorin %f", QStringList{QStringLiteral("quorin"), QStringLiteral("%f")}},
      {"  quorin\\s\"a b\"c  %F ", QStringList{QStringLiteral("quorin"), QStringLiteral("a bc"), QStringLiteral("%F")}},
      {"\"\"", QStringList{QString()}},
      {"", QStringList{}},
      {"\"/opt/quorin %f", std::nullopt},        // an open quote
      {"\"/opt/$HOME/quorin\" %f", std::nullopt},  // a bare reserved character inside quotes
  };
  for (const Case& c : cases) EXPECT_EQ(xdg::execArguments(QString::fromUtf8(c.exec)), c.arguments) << c.exec;
}

// Each line is weight:type:glob, with cs for a glob that heeds case. list.qrl fits the globs of
// weight 50 and 80 and gets the type of 80; LIST.QRL also fits the cs glob of 90. A glob must
// cover the whole name, so abcx fails a*b*c, and an unclosed [ is taken as a plain character.
TEST(XdgGlobs, TheHeaviestMatchingGlobWins) {
  const QString globs2 = QStringLiteral(
      "# comment\n"
      "50:text/x-other:*.qrl\n"
      "80:application/x-ours:*.qrl\n"
      "50:text/plain:*.txt\n"
      "60:text/x-readme:README*\n"
      "50:text/x-exact:Makefile:cs\n"
      "90:text/x-cs:*.QRL:cs\n"
      "55:text/x-man:*.[1-9]\n"
      "55:text/x-backup:*~\n"
      "45:text/x-core:core.?\n"
      "45:text/x-not-digit:note.[!0-9]*\n"
      "45:text/x-star:a*b*c\n"
      "45:text/x-open:[ab\n");
  struct Case {
    const char* name;
    const char* type;  // empty: no match
  };
  const Case cases[] = {
      {"list.qrl", "application/x-ours"},
      {"LIST.qrl", "application/x-ours"},
      {"LIST.QRL", "text/x-cs"},
      {"README.md", "text/x-readme"},
      {"Makefile", "text/x-exact"},
      {"makefile", ""},
      {"qrl", ""},
      {"a.txt.bak", ""},
      {"ls.1", "text/x-man"},
      {"LS.9", "text/x-man"},
      {"ls.0", ""},
      {"ls.12", ""},
      {"notes.txt~", "text/x-backup"},
      {"core.a", "text/x-core"},
      {"core.", ""},
      {"core.77", ""},
      {"note.x1", "text/x-not-digit"},
      {"NOTE.Y", "text/x-not-digit"},
      {"note.1x", ""},
      {"aXbYbZc", "text/x-star"},
      {"abcx", ""},
      {"[AB", "text/x-open"},
      {"a", ""},
  };
  for (const Case& c : cases) {
    const auto match = xdg::matchGlobs(globs2, true, QString::fromLatin1(c.name));
    EXPECT_EQ(match ? match->type : QString(), QString::fromLatin1(c.type)) << c.name;
  }
  // With false the lines carry no weight, only type and glob.
  const auto old = xdg::matchGlobs(QStringLiteral("text/plain:*.txt\n"), false, QStringLiteral("a.txt"));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->type, QStringLiteral("text/plain"));
}

}  // namespace
