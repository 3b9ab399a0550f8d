// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window's start-up: which settings are read and applied and
// which playlist is opened, for each way the program can be started.

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDir>
#include <QToolButton>

#include "app/main_window.h"
#include "app/start_mode.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"
#include "settings/settings_record.h"
#include "support/file_bytes.h"
#include "support/test_bed.h"

namespace {

// Starts the program in a throwaway test bed and checks what reached the windows. The table test
// writes the files a case asks for, registers the dialog it expects, creates the windows, compares
// them with the case's flags, then closes the main window and reads the stored settings back. The
// two later tests follow the last playlist's name through several closes and from one start to the
// next. Relative names depend on the process's current folder, so the tests that change it put it
// back at the end.
enum class SettingsFile { None, Whole, Short };
// Gone names a file that is never created; Folder names a directory with a playlist's extension,
// which is found but cannot be read as a file.
enum class Last { Empty, Present, Gone, Folder };

// The three results vary independently: the folder case shows an error and still has its settings
// applied, and a playlist argument loads without them.
struct Case {
  const char* what;
  QStringList arguments;  // "LIST" stands for the playlist's relative name
  SettingsFile settings;
  Last last;
  const char* message;  // the message or error shown, or nullptr
  // False whenever an argument is given, even beside a whole settings file; the windows then keep
  // language 0 and Arial.
  bool applied;         // the file's options and language reached the windows
  bool loaded;          // the playlist was opened
};

const QString kTitle = QStringLiteral("Quorin - PlayList");

TEST(PlaylistWindowStartUp, EachStartModeWithAndWithoutSettings) {
  // A missing settings file is reported only on a bare start. The same missing file beside an
  // argument must stay silent.
  const Case cases[] = {
      {"bare start, no settings file", {}, SettingsFile::None, Last::Present,
       "Файл Mirtel Quorin.INI не существует", false, false},
      {"bare start, settings and last playlist", {}, SettingsFile::Whole, Last::Present, nullptr, true, true},
      {"bare start, last playlist gone", {}, SettingsFile::Whole, Last::Gone, nullptr, true, false},
      {"bare start, no last playlist", {}, SettingsFile::Whole, Last::Empty, nullptr, true, false},
      {"bare start, short settings file", {}, SettingsFile::Short, Last::Present, "Read beyond end of file", false,
       false},
      {"bare start, last playlist cannot be read", {}, SettingsFile::Whole, Last::Folder, "Cannot open file FOLDER: not a regular file",
       true, false},
      {"playlist argument, relative", {QStringLiteral("LIST")}, SettingsFile::Whole, Last::Present, nullptr, false,
       true},
      {"playlist argument, no settings file", {QStringLiteral("LIST")}, SettingsFile::None, Last::Present, nullptr,
       false, true},
      {"media argument", {QStringLiteral("/music/song.mp3")}, SettingsFile::Whole, Last::Present, nullptr, false,
       false},
      {"media argument, no settings file", {QStringLiteral("/music/song.mp3")}, SettingsFile::None, Last::Present,
       nullptr, false, false},
  };
  const QString startFolder = QDir::currentPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBed bed;
    // The relative argument is resolved against the current folder, so it has to be the bed's for
    // "lists/start.qrl" to mean the file written next.
    QDir::setCurrent(bed.dir.path());
    // Each line holds a path, two slashes and a title; the paths must end up in ListBox1 and the
    // titles in ListBox2.
    const QString list = bed.writeFile(QStringLiteral("lists/start.qrl"), "/m/a.mp3//First\r\n/m/b.mp3//Second\r\n");
    const QString folder = bed.tempPath(QStringLiteral("lists/folder.qrl"));
    QDir().mkpath(folder);
    QString last;
    if (c.last == Last::Present) last = list;
    if (c.last == Last::Gone) last = bed.tempPath(QStringLiteral("lists/gone.qrl"));
    if (c.last == Last::Folder) last = folder;
    // The gone playlist is not entered here, while the folder is, so that the start gets as far as
    // trying to open it.
    bed.files.present = {list, folder};

    // Language, screen size and font differ from what the windows show without settings, so the
    // checks below can tell whether the record was applied.
    SettingsRecord record;
    record.setLanguageIndex(1);
    record.setScreenSize(2);
    record.setFontName(QStringLiteral("Courier"));
    record.setFontSize(11);
    record.setLastPlaylist(last);
    if (c.settings == SettingsFile::Whole) bed.writeFile(QStringLiteral("config/Mirtel Quorin.ini"), record.bytes());
    // The record breaks off after 100 bytes, and nothing from the part that is there may reach the
    // windows.
    if (c.settings == SettingsFile::Short)
      bed.writeFile(QStringLiteral("config/Mirtel Quorin.ini"), record.bytes().left(100));

    // A copy, because the case is const and replaceInStrings edits the list in place.
    QStringList arguments = c.arguments;
    const QString relative = QStringLiteral("lists/start.qrl");
    arguments.replaceInStrings(QStringLiteral("LIST"), relative);
    // Dialogs come up while the windows are created, so the expected one is registered first.
    // FOLDER stands for a path known only once the bed exists.
    if (c.message) {
      QString text = QString::fromUtf8(c.message).replace(QStringLiteral("FOLDER"), folder);
      if (text.startsWith(QStringLiteral("Файл"))) bed.dialogs.expectMessage(text);
      else bed.dialogs.expectError(text);
    }
    ASSERT_TRUE(bed.create(arguments));
    EXPECT_TRUE(bed.dialogs.allShown());

    TForm2* p = bed.form2();
    TForm5* o = bed.form5();
    // Taken from the case's own argument; the test for an empty list comes first because a bare
    // start has no element 0.
    const bool media = !c.arguments.isEmpty() && c.arguments[0].endsWith(QStringLiteral(".mp3"));
    EXPECT_EQ(bed.form1()->StartMode, media ? StartMode::Media : StartMode::Normal);
    EXPECT_EQ(o->languageChoice(), c.applied ? 1 : 0);
    EXPECT_EQ(o->screenSizeChoice(), c.applied ? 2 : 0);
    EXPECT_EQ(p->ListBox1->font().family(), c.applied ? QStringLiteral("Courier") : QStringLiteral("Arial"));
    // The hint shows that the language reached this window too, not just the options dialog.
    EXPECT_EQ(p->SpeedButton1->toolTip(),
              c.applied ? QStringLiteral("Load PLAYLIST") : QStringLiteral("Загрузить список произведений"));
    if (c.loaded) {
      // A relative argument is kept as the absolute name of the file it meant.
      const QString opened = list;
      EXPECT_EQ(p->ListBox1->items(), QStringList({QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3")}));
      EXPECT_EQ(p->ListBox2->items(), QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
      EXPECT_TRUE(p->ListBox1->isSelected(0));
      EXPECT_TRUE(p->ListBox2->isSelected(0));
      EXPECT_EQ(p->windowTitle(), kTitle + QStringLiteral(" - start.qrl"));
      EXPECT_EQ(p->PlaylistFileName, opened);
      EXPECT_EQ(p->PlaylistChanged, PlaylistChanged::No);
      EXPECT_TRUE(p->OpenDialogFileName.isEmpty());
      EXPECT_TRUE(p->ListBox3.isEmpty());
    } else {
      EXPECT_EQ(p->ListBox1->count(), 0);
      EXPECT_EQ(p->windowTitle().startsWith(kTitle), true);
      EXPECT_TRUE(p->PlaylistFileName.isEmpty());
    }
    // The start-up empties the last playlist in the record once it found it.
    if (c.applied) {
      // The || binds before the ?:, so a loaded list and the folder both expect an empty name,
      // while a gone playlist keeps its name in the record.
      EXPECT_EQ(bed.app->settings.lastPlaylist(), c.loaded || c.last == Last::Folder ? QString() : last);
    }
    if (c.last == Last::Folder) {
      EXPECT_EQ(p->OpenDialogFileName, folder) << "the preset keeps the name";
    }
    // A last playlist that could not be opened this time is still the one
    // the settings name after the close.
    if (c.applied) {
      EXPECT_TRUE(bed.form1()->FormClose());
      SettingsRecord stored;
      stored.overwrite(fileBytes(bed.settingsFilePath()));
      // The folder case matters most here: its name was already empty in the record above, yet the
      // close must write it back to the file.
      EXPECT_EQ(stored.lastPlaylist(), c.loaded ? list : last);
    }
    // Leaves the bed's folder before the bed is destroyed at the end of this round.
    QDir::setCurrent(startFolder);
  }
}

// The kept name goes once the user gives the list a name of its own.
TEST(PlaylistWindowStartUp, AnUnreadLastPlaylistGivesWayToTheNextListLoaded) {
  TestBed bed;
  SettingsRecord record;
  const QString gone = bed.tempPath(QStringLiteral("gone.qrl"));
  record.setLastPlaylist(gone);
  bed.writeFile(QStringLiteral("config/Mirtel Quorin.ini"), record.bytes());
  const QString other = bed.writeFile(QStringLiteral("other.qrl"), "/m/a.mp3//A\r\n");
  ASSERT_TRUE(bed.create());
  // Reads the file afresh on each call, so it gives what the latest close wrote.
  auto storedLast = [&] {
    SettingsRecord stored;
    stored.overwrite(fileBytes(bed.settingsFilePath()));
    return stored.lastPlaylist();
  };
  EXPECT_TRUE(bed.form1()->FormClose());
  EXPECT_EQ(storedLast(), gone);

  bed.form2()->ReadPlaylistFile(other);
  EXPECT_TRUE(bed.form1()->FormClose());
  EXPECT_EQ(storedLast(), other);

  bed.form2()->SpeedButton9->click();  // a new list, unchanged: no question
  EXPECT_TRUE(bed.form1()->FormClose());
  EXPECT_EQ(storedLast(), QString());
}

// A list named relatively at one start opens at the next start from anywhere.
TEST(PlaylistWindowStartUp, ARelativeArgumentIsStoredAsTheAbsoluteName) {
  const QString startFolder = QDir::currentPath();
  TestBed first;
  first.writeZeroSettingsFile();
  const QString list = first.writeFile(QStringLiteral("lists/rock.qrl"), "/m/a.mp3//A\r\n");
  // From inside the list's own folder the bare file name is enough as an argument.
  QDir::setCurrent(first.tempPath(QStringLiteral("lists")));
  ASSERT_TRUE(first.create({QStringLiteral("rock.qrl")}));
  EXPECT_EQ(first.form2()->windowTitle(), kTitle + QStringLiteral(" - rock.qrl"));
  EXPECT_EQ(first.form2()->PlaylistFileName, list);
  EXPECT_TRUE(first.form1()->FormClose());
  SettingsRecord stored;
  stored.overwrite(fileBytes(first.settingsFilePath()));
  EXPECT_EQ(stored.lastPlaylist(), list);

  // The list lies in the first bed's folder, so the first bed has to outlive this start.
  TestBed second;
  second.writeFile(QStringLiteral("config/Mirtel Quorin.ini"), stored.bytes());
  second.files.present = {list};
  // No rock.qrl was written in this folder, so a name stored as "rock.qrl" would not lead to the
  // list.
  QDir::setCurrent(second.dir.path());
  ASSERT_TRUE(second.create());
  EXPECT_EQ(second.form2()->ListBox1->items(), QStringList{QStringLiteral("/m/a.mp3")});
  EXPECT_EQ(second.form2()->PlaylistFileName, list);
  QDir::setCurrent(startFolder);
}

}  // namespace
