// SPDX-License-Identifier: GPL-3.0-or-later
// The session's end keeps work: the close without questions writes the
// settings and keeps a changed list as a recovery copy (never over its own
// file); the logout asks where it may; the next start offers the copy.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>

#include "app/session_end.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "playlist/recovery_copy.h"
#include "settings/options_dialog.h"
#include "settings/settings_record.h"
#include "support/file_bytes.h"
#include "support/test_bed.h"

namespace {

const QString kSaveQuestion = QStringLiteral("Cохранить измененный PLAYLIST?");
// Holds B before A, the reverse of the changed list, and no C. The order alone then tells whether
// a list came from this file or from the copy, and a stray write to the file shows up as different
// bytes.
const QByteArray kOwnBytes = "/m/b.mp3//B\r\n/m/a.mp3//A\r\n";

QString recoveryFolder(const TestBed& bed) { return bed.services->recoveryFolder; }

// A list read from its file, then changed (its entries are now A, B, C).
QString startWithChangedList(TestBed& bed) {
  // A settings file has to be on the disk before create(): a start without one shows a message
  // about the missing file, and tests below expect no messages.
  bed.writeZeroSettingsFile();
  const QString own = bed.writeFile(QStringLiteral("lists/own list.qrl"), kOwnBytes);
  EXPECT_TRUE(bed.create({own}));
  TForm2* p = bed.form2();
  fillPlaylist(p, {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")},
                   {QStringLiteral("/m/b.mp3"), QStringLiteral("B")},
                   {QStringLiteral("/m/Песня.mp3"), QStringLiteral("C")}});
  // Set by hand once the list is filled, so that it has both a file to be saved to and unsaved
  // changes.
  p->PlaylistFileName = own;
  p->PlaylistChanged = PlaylistChanged::Yes;
  return own;
}

// Takes the bytes straight from the disk, so a check sees what was stored, not what the running
// program holds in memory.
SettingsRecord storedRecord(const TestBed& bed) {
  SettingsRecord record;
  record.overwrite(fileBytes(bed.settingsFilePath()));
  return record;
}

// Must stay in step with the entries startWithChangedList() fills in. The Cyrillic name is
// expected in UTF-8, its five letters taking ten bytes.
const QByteArray kChangedBytes = QByteArray("/m/a.mp3//A\r\n/m/b.mp3//B\r\n/m/") + QStringLiteral("Песня").toUtf8() + ".mp3//C\r\n";

TEST(SessionEnd, KeepWorkWritesTheSettingsAndARecoveryCopyNeverTheOwnFile) {
  TestBed bed;
  const QString own = startWithChangedList(bed);
  // Removed so that finding it again below proves keepWork() wrote it.
  QFile::remove(bed.settingsFilePath());

  session_end::keepWork(bed.app->sessionWork());

  EXPECT_TRUE(bed.dialogs.messages.empty()) << "no question";
  EXPECT_EQ(fileBytes(own), kOwnBytes) << "the user's file is not touched";
  // The copy is a pair of files: the list itself, and the path of the file it belongs to as UTF-8
  // text with no line end.
  EXPECT_EQ(fileBytes(recovery_copy::listPath(recoveryFolder(bed))), kChangedBytes);
  EXPECT_EQ(fileBytes(recovery_copy::originPath(recoveryFolder(bed))), own.toUtf8());
  ASSERT_TRUE(QFile::exists(bed.settingsFilePath()));
  // The settings go on naming the user's file, not the recovery copy.
  EXPECT_EQ(storedRecord(bed).lastPlaylist(), own);
}

TEST(SessionEnd, KeepWorkWithAnUnchangedListKeepsNoCopy) {
  TestBed bed;
  startWithChangedList(bed);
  // The entries still differ from the file on the disk; the flag alone decides that there is
  // nothing to keep.
  bed.form2()->PlaylistChanged = PlaylistChanged::No;
  session_end::keepWork(bed.app->sessionWork());
  EXPECT_FALSE(recovery_copy::exists(recoveryFolder(bed)));
  EXPECT_TRUE(QFile::exists(bed.settingsFilePath()));
}

TEST(SessionEnd, AFailedWriteShowsNoBoxAndTheRestStillRuns) {
  TestBed bed;
  startWithChangedList(bed);
  QFile::remove(bed.settingsFilePath());
  // The state folder cannot be made: a file stands where it would go.
  bed.writeFile(QStringLiteral("state"), "not a folder");
  // The copy has nowhere to go, while the settings lie in another folder and can still be written.
  session_end::keepWork(bed.app->sessionWork());
  EXPECT_TRUE(bed.dialogs.messages.empty());
  EXPECT_TRUE(bed.dialogs.errors.empty()) << "no error box at the session's end";
  EXPECT_TRUE(QFile::exists(bed.settingsFilePath())) << "the settings are written all the same";
}

TEST(SessionEnd, LogoutAsksWhereTheSessionAllowsAndKeepsACopyWhereNot) {
  struct Case {
    const char* what;
    bool interaction;
    std::optional<MessageAnswer> answer;  // the save question's, when asked
    bool logoutGoesOn;
    bool ownFileWritten;
    bool copyKept;
  };
  // Without a question the changes go to the copy. With one, the answer settles them: Yes writes
  // the own file, No discards them, and Cancel leaves both the file and the recovery folder alone.
  const Case cases[] = {
      {"no interaction: no question, a copy", false, std::nullopt, true, false, true},
      {"Yes saves to the list's own file", true, MessageAnswer::Yes, true, true, false},
      {"No drops the changes", true, MessageAnswer::No, true, false, false},
      {"Cancel stops the logout", true, MessageAnswer::Cancel, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBed bed;
    const QString own = startWithChangedList(bed);
    QFile::remove(bed.settingsFilePath());
    // Registered only for the cases that ask; in the first one the message count below has to stay
    // at 0.
    if (c.answer) bed.dialogs.expectMessage(kSaveQuestion, *c.answer);
    EXPECT_EQ(session_end::commitData(bed.app->sessionWork(), c.interaction), c.logoutGoesOn);
    EXPECT_TRUE(bed.dialogs.allShown());
    EXPECT_EQ(bed.dialogs.messages.size(), c.answer ? 1u : 0u);
    EXPECT_EQ(fileBytes(own), c.ownFileWritten ? kChangedBytes : kOwnBytes);
    EXPECT_EQ(recovery_copy::exists(recoveryFolder(bed)), c.copyKept);
    EXPECT_TRUE(QFile::exists(bed.settingsFilePath())) << "the settings are written in every case";
  }
}

TEST(SessionEnd, NextStartOffersTheCopyInTheInterfaceLanguageAndRemovesIt) {
  struct Case {
    const char* what;
    int language;
    MessageAnswer answer;
  };
  const Case cases[] = {
      {"Russian, Yes", 0, MessageAnswer::Yes},
      {"English, Yes", 1, MessageAnswer::Yes},
      {"Russian, No", 0, MessageAnswer::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBed bed;
    const QString own = bed.writeFile(QStringLiteral("lists/own.qrl"), kOwnBytes);
    // Written before create(), because the start itself looks for the copy and asks about it.
    recovery_copy::write(recoveryFolder(bed), kChangedBytes, own);
    // A bare start: the stored settings choose the language and reopen own.qrl.
    SettingsRecord record;
    record.setLanguageIndex(uint8_t(c.language));
    record.setLastPlaylist(own);
    bed.writeFile(QStringLiteral("config/Mirtel Quorin.ini"), record.bytes());
    bed.files.present << own;
    bed.dialogs.expectMessage(session_end::recoveryQuestion(c.language), c.answer);
    ASSERT_TRUE(bed.create());
    EXPECT_TRUE(bed.dialogs.allShown());
    EXPECT_FALSE(recovery_copy::exists(recoveryFolder(bed))) << "removed once answered";
    TForm2* p = bed.form2();
    if (c.answer == MessageAnswer::Yes) {
      // A, B, C is the copy's order; the No branch expects B, A as own.qrl has them.
      EXPECT_EQ(p->ListBox1->items(), (QStringList{QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3"),
                                                   QStringLiteral("/m/Песня.mp3")}));
      EXPECT_EQ(p->PlaylistFileName, own) << "its own file, not the copy";
      EXPECT_EQ(p->PlaylistChanged, PlaylistChanged::Yes) << "still to be saved";
      EXPECT_EQ(p->windowTitle(), QStringLiteral("Quorin - PlayList - own.qrl"));
    } else {
      EXPECT_EQ(p->ListBox1->items(), (QStringList{QStringLiteral("/m/b.mp3"), QStringLiteral("/m/a.mp3")}));
      EXPECT_EQ(p->PlaylistChanged, PlaylistChanged::No);
    }
    // Even after Yes the restored list is only in memory, so own.qrl keeps its old bytes.
    EXPECT_EQ(fileBytes(own), kOwnBytes);
  }
}

}  // namespace
