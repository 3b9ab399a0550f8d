// SPDX-License-Identifier: GPL-3.0-or-later
// The ".qrl" association check at the start, on a store of our own.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "app/main_window.h"
#include "platform/desktop/association_store.h"
#include "platform/errors.h"
#include "support/test_bed.h"

namespace {

const QString kQuestion = QStringLiteral("Расширение 'qrl' не связано с программой Mirtel Quorin. Связать?");

// Takes the place of the desktop's association entries. The start reads the class of ".qrl", then
// that class's open command, and may call writeEntries(). The tests fill fileClass and commands
// before create() and look at writes afterwards.
class FakeAssociationStore : public AssociationStore {
 public:
  QString fileClass;              // empty: ".qrl" names no class
  std::map<QString, QString> commands;  // class -> open command
  QStringList writes;             // program paths written for
  bool failWrite = false;
  QString yesAtQuestion;          // the message boxes' Yes as the command is read, just before the question

  // Builds a box that is never shown, only to see which language Qt gives its standard buttons at
  // this moment. The '&' marks the keyboard mnemonic and is no part of the word.
  static QString yesText() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
  }

  // An empty class hands back the caller's own fallback, which is how the start learns that no
  // class is named.
  QString readFileClass(const QString& fallback) override { return fileClass.isEmpty() ? fallback : fileClass; }
  QString readOpenCommand(const QString& c, const QString& fallback) override {
    yesAtQuestion = yesText();
    auto it = commands.find(c);
    return it == commands.end() ? fallback : it->second;
  }
  QString expectedCommand(const QString& program) const override { return QLatin1Char('"') + program + QStringLiteral("\" %f"); }
  void writeEntries(const QString& program) override {
    // Throws before the path is noted, so a failed write leaves writes empty.
    if (failWrite) throw errors::cannotCreateFile(QStringLiteral("/no/such/place"));
    writes << program;
  }
};

// store is declared before bed and so destroyed after it, which keeps the pointer in services
// valid for the whole life of bed. The constructor does not call create(): a test first sets up
// the store, the program path and the expected dialogs.
struct AssociationBed {
  AssociationBed() {
    bed.writeZeroSettingsFile();
    bed.services->association = &store;
  }
  QString program() const { return bed.services->programPath; }
  FakeAssociationStore store;
  TestBed bed;
};

TEST(FileAssociation, WritesSilentlyOnlyWhenNoClassIsNamed) {
  AssociationBed t;
  ASSERT_TRUE(t.bed.create());
  EXPECT_EQ(t.store.writes, QStringList{t.program()});
  EXPECT_TRUE(t.bed.dialogs.messages.empty());
}

// Only the command decides: a foreign class with the expected command raises no question.
// toUpper() also turns %f into %F, and that still counts as the same.
TEST(FileAssociation, ComparesTheCommandIgnoringOnlyLatinCase) {
  struct Case {
    const char* name;
    QString fileClass;
    std::function<QString(const QString& expected)> stored;  // null: no command entry
    bool asks;
  };
  const Case cases[] = {
      {"same command", QStringLiteral("Mirtel_Quorin_File.desktop"), [](const QString& e) { return e; }, false},
      {"Latin case differs", QStringLiteral("Mirtel_Quorin_File.desktop"), [](const QString& e) { return e.toUpper(); }, false},
      {"class name not compared", QStringLiteral("other.desktop"), [](const QString& e) { return e; }, false},
      {"program moved", QStringLiteral("Mirtel_Quorin_File.desktop"),
       [](const QString&) { return QStringLiteral("\"/old/place/quorin\" %f"); }, true},
      {"no command entry", QStringLiteral("other.desktop"), nullptr, true},
      {"another program", QStringLiteral("other.desktop"), [](const QString&) { return QStringLiteral("vlc %U"); }, true},
  };
  for (const Case& c : cases) {
    AssociationBed t;
    t.store.fileClass = c.fileClass;
    const QString expected = t.store.expectedCommand(t.program());
    // With a null function commands stays empty, so the store returns the fallback for this class.
    if (c.stored) t.store.commands[c.fileClass] = c.stored(expected);
    // Queued before create(), since the question comes up inside it.
    if (c.asks) t.bed.dialogs.expectMessage(kQuestion, MessageAnswer::No);
    ASSERT_TRUE(t.bed.create()) << c.name;
    EXPECT_TRUE(t.bed.dialogs.allShown()) << c.name;
    EXPECT_EQ(t.bed.dialogs.messages.size(), c.asks ? 1u : 0u) << c.name;
    // A matching command needs no write, and No forbids one.
    EXPECT_TRUE(t.store.writes.isEmpty()) << c.name;
  }
}

TEST(FileAssociation, CyrillicCaseCountsAsADifference) {
  AssociationBed t;
  // Set before create(), which compares the stored command with the one for this path. The two
  // differ only in the case of the folder's Cyrillic letters.
  t.bed.services->programPath = t.bed.tempPath(QStringLiteral("Музыка/quorin"));
  t.store.fileClass = QStringLiteral("Mirtel_Quorin_File.desktop");
  t.store.commands[t.store.fileClass] =
      t.store.expectedCommand(t.bed.tempPath(QStringLiteral("МУЗЫКА/quorin")));
  t.bed.dialogs.expectMessage(kQuestion, MessageAnswer::Yes);
  ASSERT_TRUE(t.bed.create());
  ASSERT_EQ(t.bed.dialogs.messages.size(), 1u);
  const ShownMessage& shown = t.bed.dialogs.messages[0];
  EXPECT_EQ(shown.title, QStringLiteral("Mirtel Quorin"));
  EXPECT_EQ(shown.buttons, MessageButtons::YesNo);
  EXPECT_EQ(shown.icon, MessageIcon::None);
  EXPECT_EQ(t.store.writes, QStringList{t.program()});
  // The first question of a start comes before the settings are read: its
  // buttons speak the Russian of its text.
  EXPECT_EQ(t.store.yesAtQuestion, QStringLiteral("Да"));
}

// No class is named here, so the start takes the silent write, and the store throws from it.
// create() must still return true.
TEST(FileAssociation, AWriteThatFailsIsReportedAndTheStartGoesOn) {
  AssociationBed t;
  t.store.failWrite = true;
  t.bed.dialogs.expectError(QStringLiteral("Cannot create file /no/such/place"));
  ASSERT_TRUE(t.bed.create());
  EXPECT_TRUE(t.bed.dialogs.allShown());
  // The later creation steps ran.
  EXPECT_FALSE(t.bed.form1()->AppDir.isEmpty());
  EXPECT_NE(t.bed.aboutBox(), nullptr);
}

}  // namespace
