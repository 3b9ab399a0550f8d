// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window: the save question, the settings written in every
// case, a close that can always end the program, and runs started with an
// argument that leave the stored settings as they were.

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "app/main_window.h"
#include "platform/files/text_codec.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"
#include "settings/settings_record.h"
#include "support/file_bytes.h"
#include "support/test_bed.h"

namespace {

const QString kQuestion = QStringLiteral("Cохранить измененный PLAYLIST?");

// Reads the settings back from the disk, so the tests check what the close wrote and not what the
// program holds in memory.
SettingsRecord storedRecord(const TestBed& bed) {
  SettingsRecord record;
  record.overwrite(fileBytes(bed.settingsFilePath()));
  return record;
}

// Each case runs FormClose() once on a fresh bed with one playlist entry. An unsaved list raises
// the question; Cancel, or Yes followed by a cancelled save dialog, makes it return false. The
// settings are written and ListBox3 is emptied in every case.
TEST(CloseMainWindow, SaveQuestionAnswers) {
  struct Case {
    const char* what;
    bool changed;
    bool named;  // the list has a file name already
    std::optional<MessageAnswer> answer;
    // Null means no save dialog is expected, which is why the test asks isNull() first and
    // isEmpty() only after it.
    QString saveAs;  // the save dialog's answer ("" cancelled) when it is expected
    bool ends;
    const char* writtenTo;  // the playlist file written, or nullptr
  };
  const Case cases[] = {
      {"unchanged: no question", false, true, std::nullopt, {}, true, nullptr},
      {"Cancel refuses the close", true, true, MessageAnswer::Cancel, {}, false, nullptr},
      {"No ends without saving", true, true, MessageAnswer::No, {}, true, nullptr},
      {"Yes saves under the list's name", true, true, MessageAnswer::Yes, {}, true, "named.qrl"},
      {"Yes, then the save dialog cancelled: refused like Cancel", true, false, MessageAnswer::Yes, QStringLiteral(""), false,
       nullptr},
      {"Yes, then mix chosen", true, false, MessageAnswer::Yes, QStringLiteral("mix"), true, "mix.qrl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBed bed;
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    TForm2* p = bed.form2();
    fillPlaylist(p, {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")}});
    p->ListBox3 = QStringList{QStringLiteral("scratch")};
    p->PlaylistChanged = c.changed ? PlaylistChanged::Yes : PlaylistChanged::No;
    if (c.named) p->PlaylistFileName = bed.tempPath(QStringLiteral("named.qrl"));
    if (c.answer) bed.dialogs.expectMessage(kQuestion, *c.answer);
    if (!c.saveAs.isNull())
      bed.dialogs.expectSave(c.saveAs.isEmpty() ? QStringList() : QStringList{bed.tempPath(c.saveAs)});

    EXPECT_EQ(bed.form1()->FormClose(), c.ends);
    EXPECT_TRUE(bed.dialogs.allShown());
    // Emptied even when the close is refused.
    EXPECT_TRUE(p->ListBox3.isEmpty());
    // Both names are checked in each case, so a list saved under the wrong name shows up too.
    for (const char* name : {"named.qrl", "mix.qrl"}) {
      const bool written = c.writtenTo && QString::fromLatin1(c.writtenTo) == QLatin1String(name);
      EXPECT_EQ(QFile::exists(bed.tempPath(QString::fromLatin1(name))), written) << name;
    }
    // The settings are written whatever the answer.
    const SettingsRecord stored = storedRecord(bed);
    EXPECT_EQ(fileBytes(bed.settingsFilePath()).size(), 2076);
    EXPECT_EQ(stored.fontName(), QStringLiteral("Arial"));
    EXPECT_EQ(stored.fontSize(), 8);
    // The stored name is that of the list, whether or not the list was written: after No it is
    // still named.qrl. It is empty only for the list that never got a name.
    EXPECT_EQ(stored.lastPlaylist(), c.writtenTo || c.named ? p->PlaylistFileName : QString());
    if (c.writtenTo && QLatin1String(c.writtenTo) == QLatin1String("mix.qrl")) {
      EXPECT_EQ(stored.lastPlaylist(), bed.tempPath(QStringLiteral("mix.qrl")));
    }
  }
}

// A name too long for its field in either encoding is not stored cut: the
// field stays empty, and the user is told why once, in the interface language.
TEST(CloseMainWindow, ALastPlaylistTooLongForTheSettingsIsLeftOutAndTold) {
  // U+97F3 takes three bytes in UTF-8, so the 90 of them alone need 270, more than the 255 the
  // field holds, and Windows-1251 has no code for it.
  const QString tooLong = QStringLiteral("/home/u/") + QString(90, QChar(0x97F3)) + QStringLiteral(".qrl");  // 278 bytes
  // In UTF-8 this takes 412 bytes, in Windows-1251 one per character: 8 + 200 + 4 = 212, which
  // fits.
  const QString cyrillic = QStringLiteral("/home/u/") + QString(200, QChar(0x042F)) + QStringLiteral(".qrl");
  // Button 0 is Russian and 1 is English.
  for (const int language : {0, 1}) {
    SCOPED_TRACE(language);
    TestBed bed;
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    bed.form5()->RadioGroup3Buttons->button(language)->click();
    bed.form2()->PlaylistFileName = tooLong;
    bed.dialogs.expectMessage(
        (language == 0 ? QStringLiteral("Это имя длиннее 255 байт, отведённых ему в файле настроек, и потому не сохранено:\n")
                       : QStringLiteral("This name is longer than the 255 bytes the settings file holds for it, so it is not "
                                        "stored:\n")) +
        tooLong);
    EXPECT_TRUE(bed.form1()->FormClose());
    EXPECT_TRUE(bed.dialogs.allShown());
    // Byte 258 holds the length of the name and the text starts at 259, so zero means no name.
    EXPECT_EQ(fileBytes(bed.settingsFilePath()).at(258), '\0');
    // The same name is closed on again with no message queued, and the count stays at 1.
    EXPECT_TRUE(bed.form1()->FormClose()) << "told once";
    EXPECT_EQ(bed.dialogs.messages.size(), 1u);

    // A Cyrillic name of 200 letters fits in the code page, as the Windows player wrote it.
    bed.form2()->PlaylistFileName = cyrillic;
    EXPECT_TRUE(bed.form1()->FormClose());
    const QByteArray bytes = fileBytes(bed.settingsFilePath());
    // The cast matters: where char is signed, 212 would read as -44.
    EXPECT_EQ(uint8_t(bytes.at(258)), 212);
    EXPECT_EQ(bytes.mid(259, 212), text::toWindows1251(cyrillic));
    EXPECT_EQ(storedRecord(bed).lastPlaylist(), cyrillic);
  }
}

TEST(CloseMainWindow, RefusedCloseKeepsTheWindowOpen) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  bed.form1()->show();
  bed.form2()->PlaylistChanged = PlaylistChanged::Yes;
  bed.dialogs.expectMessage(kQuestion, MessageAnswer::Cancel);
  // close() goes through the window's close event, and a refusal there leaves the window visible.
  EXPECT_FALSE(bed.form1()->close());
  EXPECT_TRUE(bed.form1()->isVisible());
  // The next request asks again. (Not through close(): an accepted close
  // ends the event loop, which would end the next test's modal dialogs.)
  bed.dialogs.expectMessage(kQuestion, MessageAnswer::No);
  EXPECT_TRUE(bed.form1()->FormClose());
}

// The size has one byte, so anything above 255 is stored as 255. Cut to its low byte, 256 would
// become 0 and 300 would become 44.
TEST(CloseMainWindow, StoresThePlaylistFontInItsByte) {
  const std::pair<int, int> cases[] = {{12, 12}, {255, 255}, {256, 255}, {300, 255}};
  for (const auto& [points, stored] : cases) {
    TestBed bed;
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    bed.form2()->ListBox1->setFont(QFont(QStringLiteral("Courier"), points));
    EXPECT_TRUE(bed.form1()->FormClose()) << points;
    EXPECT_EQ(storedRecord(bed).fontSize(), stored) << points;
    EXPECT_EQ(storedRecord(bed).fontName(), QStringLiteral("Courier"));
  }
}

TEST(CloseMainWindow, UnwritableSettingsAreReportedAndTheProgramStillEnds) {
  struct Case {
    const char* what;
    bool cancel;
  };
  for (const Case& c : {Case{"plain close", false}, Case{"refused close", true}}) {
    SCOPED_TRACE(c.what);
    TestBed bed;
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    QDir(bed.services->settingsFolder).removeRecursively();
    // A plain file now has the folder's name, so the folder cannot be made again and the write of
    // the settings must fail.
    bed.writeFile(QStringLiteral("config"), "a file where the folder should be");
    if (c.cancel) {
      bed.form2()->PlaylistChanged = PlaylistChanged::Yes;
      bed.dialogs.expectMessage(kQuestion, MessageAnswer::Cancel);
    }
    // Expected in both cases, as the settings are written even when the close is refused. The
    // error does not change the answer: FormClose() returns what the question decided.
    bed.dialogs.expectError(QStringLiteral("Invalid filename"));
    EXPECT_EQ(bed.form1()->FormClose(), !c.cancel);
    EXPECT_TRUE(bed.dialogs.allShown());
  }
}

TEST(CloseMainWindow, FailedPlaylistSaveKeepsTheProgramRunning) {
  TestBed bed;
  bed.writeZeroSettingsFile();
  ASSERT_TRUE(bed.create());
  TForm2* p = bed.form2();
  fillPlaylist(p, {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")}});
  p->PlaylistChanged = PlaylistChanged::Yes;
  // The folders do not exist, so the file cannot be created.
  p->PlaylistFileName = bed.tempPath(QStringLiteral("no/such/folder/list.qrl"));
  bed.dialogs.expectMessage(kQuestion, MessageAnswer::Yes);
  bed.dialogs.expectError(QStringLiteral("Cannot create file ") + p->PlaylistFileName + QStringLiteral(": File not found"));
  EXPECT_FALSE(bed.form1()->FormClose()) << "the unsaved list is not lost";
  EXPECT_TRUE(bed.dialogs.allShown());
  EXPECT_EQ(fileBytes(bed.settingsFilePath()).size(), 2076);
}

// A run started with an argument never read the settings: its close keeps
// what the file holds, but for what the user changed in the run.
class CloseAfterArgumentStart : public ::testing::Test {
 protected:
  // Writes the settings file but does not call create(), because each test starts the program
  // itself with its own argument. stored keeps the same record for comparison; its font, language
  // and screen size differ from those a run starts with, so an overwritten field is noticed.
  void SetUp() override {
    stored.overwrite(QByteArray(2076, char(0x33)));  // every byte stands out, padding and remains too
    stored.setFontName(QStringLiteral("Times"));
    stored.setFontSize(14);
    stored.setLanguageIndex(1);
    stored.setLastPlaylist(QStringLiteral("/stored/last.qrl"));
    stored.setScreenSize(2);
    stored.setUserWidth(1024);
    bed.writeFile(QStringLiteral("config/Mirtel Quorin.ini"), stored.bytes());
    list = bed.writeFile(QStringLiteral("arg.qrl"), "/m/a.mp3//A\r\n");
  }
  SettingsRecord onDisk() const { return storedRecord(bed); }

  TestBed bed;
  SettingsRecord stored;
  QString list;
};

// The comparison covers all 2076 bytes, so even filler that no setter touches must come back
// unchanged.
TEST_F(CloseAfterArgumentStart, MediaRunWithoutChangesLeavesTheFileAsItWas) {
  ASSERT_TRUE(bed.create({QStringLiteral("/music/song.mp3")}));
  EXPECT_TRUE(bed.form1()->FormClose());
  EXPECT_EQ(fileBytes(bed.settingsFilePath()), stored.bytes());
}

// expected is a copy of the stored record with one field changed; comparing the bytes proves that
// nothing else moved.
TEST_F(CloseAfterArgumentStart, PlaylistRunStoresOnlyTheListItOpened) {
  ASSERT_TRUE(bed.create({list}));
  EXPECT_TRUE(bed.form1()->FormClose());
  SettingsRecord expected = stored;
  expected.setLastPlaylist(list);
  EXPECT_EQ(fileBytes(bed.settingsFilePath()), expected.bytes());
}

TEST_F(CloseAfterArgumentStart, AChosenFontIsStored) {
  ASSERT_TRUE(bed.create({QStringLiteral("/music/song.mp3")}));
  bed.form2()->ListBox1->setFont(QFont(QStringLiteral("Courier"), 9));
  bed.form2()->ListBox2->setFont(QFont(QStringLiteral("Courier"), 9));
  EXPECT_TRUE(bed.form1()->FormClose());
  SettingsRecord expected = stored;
  expected.setFontName(QStringLiteral("Courier"));
  expected.setFontSize(9);
  EXPECT_EQ(fileBytes(bed.settingsFilePath()), expected.bytes());
}

// After an argument start the dialog shows the run's own values, not the stored ones. Saving it
// replaces the rest too: language 1 becomes 0, screen size 2 becomes 0, Times becomes Arial and
// the last playlist is emptied.
TEST_F(CloseAfterArgumentStart, AnOptionsSaveStoresWhatTheDialogShows) {
  ASSERT_TRUE(bed.create({QStringLiteral("/music/song.mp3")}));
  TForm5* o = bed.form5();
  o->CheckBox1->click();
  o->Button1->click();
  EXPECT_TRUE(bed.form1()->FormClose());
  const SettingsRecord now = onDisk();
  EXPECT_TRUE(now.minimizeToTray());
  EXPECT_EQ(now.languageIndex(), 0) << "the dialog showed Russian";
  EXPECT_EQ(now.screenSize(), 0);
  EXPECT_EQ(now.fontName(), QStringLiteral("Arial"));
  EXPECT_TRUE(now.lastPlaylist().isEmpty());
}

TEST_F(CloseAfterArgumentStart, AMissingFileIsCreated) {
  // Removed after SetUp() and before create(), so the close finds nothing to keep and writes a
  // full record from the run's values: language 0, not the 1 that stored holds.
  QFile::remove(bed.settingsFilePath());
  ASSERT_TRUE(bed.create({list}));
  EXPECT_TRUE(bed.form1()->FormClose());
  const SettingsRecord now = onDisk();
  EXPECT_EQ(fileBytes(bed.settingsFilePath()).size(), 2076);
  EXPECT_EQ(now.lastPlaylist(), list);
  EXPECT_EQ(now.languageIndex(), 0);
}

}  // namespace
