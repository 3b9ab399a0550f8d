// SPDX-License-Identifier: GPL-3.0-or-later
// Load, save, save as, new list and the save prompts, through scripted dialogs.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <csignal>
#include <sys/resource.h>
#include <sys/fsuid.h>
#include <sys/stat.h>

#include "app/main_window.h"
#include "platform/files/file_presence.h"
#include "platform/files/text_codec.h"
#include "playlist/file_bytes.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "support/file_bytes.h"
#include "support/test_bed.h"

namespace {

using A = MessageAnswer;

// The questions the tests script. This one comes first from the load and import commands, kUpdate
// is asked before a file the list is already named after gets overwritten, kSaveChanged belongs to
// the new list, and kAbsent turns down saving an empty list.
const QString kWantSave = QStringLiteral("Желаете сохранить PLAYLIST?");
const QString kUpdate = QStringLiteral("Обновить имеющийся файл?");
const QString kSaveChanged = QStringLiteral("Cохранить измененный PLAYLIST?");
const QString kAbsent = QStringLiteral("Play-list is absent!");

// What the list of fillChanged() looks like on disk: path, //, description and CRLF on each line.
// The second entry has no description and still gets its //.
const char* const kFilled = "/m/a.mp3//A\r\n/m/b.mp3//\r\n";

class PlaylistDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.writeZeroSettingsFile();
    ASSERT_TRUE(bed.create());
    form = bed.form2();
  }
  void fillChanged() {
    fillPlaylist(form, {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")}, {QStringLiteral("/m/b.mp3"), QStringLiteral("")}});
    form->PlaylistChanged = PlaylistChanged::Yes;
  }
  // Hidden and system entries are listed too, so a temporary file left behind by a save shows up.
  // Sorting by name makes the comparisons independent of the folder's own order.
  QStringList folderEntries() const {
    return QDir(bed.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  TestBed bed;
  TForm2* form = nullptr;
};

TEST_F(PlaylistDocumentTest, ReadReplacesBothListsAndSelectsTheFirstEntry) {
  fillChanged();
  // One line for each case: blanks around the path are cut, a line without // is skipped, and a
  // path with nothing after // gets an empty description.
  const QString path = bed.writeFile(QStringLiteral("lists/rock.qrl"), "  x.mp3 //one\r\nno line\r\ny.mp3//\r\n");
  form->ReadPlaylistFile(path);
  EXPECT_EQ(form->ListBox1->items(), (QStringList{QStringLiteral("x.mp3"), QStringLiteral("y.mp3")}));
  EXPECT_EQ(form->ListBox2->items(), (QStringList{QStringLiteral("one"), QString()}));
  EXPECT_EQ(form->ListBox1->selectedRows(), std::vector<int>{0});
  EXPECT_EQ(form->ListBox2->selectedRows(), std::vector<int>{0});
  EXPECT_EQ(form->ListBox1->itemIndex(), 0);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorin - PlayList - rock.qrl"));
  EXPECT_EQ(form->PlaylistFileName, path);
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);

  // None of these lines holds a //, so the list becomes empty rather than keeping the two entries,
  // and there is no first entry to select.
  form->ReadPlaylistFile(bed.writeFile(QStringLiteral("empty.qrl"), "\r\n   \r\nnothing"));
  EXPECT_EQ(form->entryCount(), 0);
  EXPECT_EQ(form->ListBox1->selectedCount(), 0);
}

// A FIFO would hang the player until something wrote into it, a device never
// ends, and a file of gigabytes is no list: each is refused with a message
// before it is read, and the list stays as it was.
TEST_F(PlaylistDocumentTest, OnlyARegularFileOfAListsSizeIsRead) {
  fillChanged();
  form->PlaylistFileName = QStringLiteral("/m/old.qrl");
  const QString fifo = bed.tempPath(QStringLiteral("pipe.qrl"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = bed.tempPath(QStringLiteral("zero.qrl"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  const QString huge = bed.tempPath(QStringLiteral("huge.qrl"));
  {
    QFile sparse(huge);  // takes no room on the disk
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(kMaxListFileBytes + 1));
  }
  const QString notRegular = QStringLiteral(": not a regular file");
  const QString tooLarge = QStringLiteral(": larger than 256 MB, too large for a playlist");
  const std::pair<QString, QString> cases[] = {
      {bed.tempPath(QStringLiteral("missing.qrl")), QString()},
      {bed.dir.path(), notRegular},
      {fifo, notRegular},
      {zero, notRegular},
      {huge, tooLarge},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path.toStdString());
    bed.dialogs.expectError(QStringLiteral("Cannot open file %1").arg(path) + reason);
    bed.errors.run([&] { form->ReadPlaylistFile(path); });
    EXPECT_TRUE(bed.dialogs.allShown());
    EXPECT_EQ(form->entryCount(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorin - PlayList"));
    EXPECT_EQ(form->PlaylistFileName, QStringLiteral("/m/old.qrl"));
    EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
  }

  // The FIFO picked in the open dialog, for the load command and the import.
  form->PlaylistChanged = PlaylistChanged::No;
  for (QToolButton* command : {form->SpeedButton1, form->SpeedButton12}) {
    bed.dialogs.expectOpen({fifo});
    bed.dialogs.expectError(QStringLiteral("Cannot open file %1").arg(fifo) + notRegular);
    command->click();
    EXPECT_TRUE(bed.dialogs.allShown());
    EXPECT_EQ(form->entryCount(), 2);
  }

  // And named at a first start: the start goes on without the list.
  TestBed start;
  start.dialogs.expectError(QStringLiteral("Cannot open file %1").arg(fifo) + notRegular);
  ASSERT_TRUE(start.create({fifo}));
  EXPECT_TRUE(start.dialogs.allShown());
  EXPECT_EQ(start.form2()->entryCount(), 0);
}

TEST_F(PlaylistDocumentTest, LoadOffersToSaveFirstThenOpensOnTheNextClick) {
  fillChanged();
  bed.app->settings.setPlaylistFolder(bed.dir.path());
  bed.dialogs.expectMessage(kWantSave, A::No);
  // With unsaved changes this click does no more than ask. Answering No drops the changed flag,
  // and with it the question, so the second click below reaches the open dialog.
  form->SpeedButton1->click();
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);
  EXPECT_TRUE(bed.dialogs.fileRequests.empty());
  ASSERT_EQ(bed.dialogs.messages.size(), 1u);
  EXPECT_EQ(bed.dialogs.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(bed.dialogs.messages[0].icon, MessageIcon::Question);
  EXPECT_EQ(bed.dialogs.messages[0].title, QStringLiteral("Mirtel Quorin"));

  const QString path = bed.writeFile(QStringLiteral("b.qrl"), "z//zz\r\n");
  // The second argument is the filter the user leaves chosen. It does not alter how the file is
  // read: z//zz is still split into path and description.
  bed.dialogs.expectOpen({path}, QStringLiteral("WinAmp listbox files (*.m3u)"));
  form->SpeedButton1->click();
  ASSERT_EQ(bed.dialogs.fileRequests.size(), 1u);
  const FileDialogRequest& open = bed.dialogs.fileRequests[0];
  EXPECT_EQ(open.filters, (QStringList{QStringLiteral("Quorin listbox files (*.qrl)"),
                                       QStringLiteral("WinAmp listbox files (*.m3u)"), QStringLiteral("All files (*)")}));
  EXPECT_EQ(open.selectedFilter, open.filters[0]);
  EXPECT_EQ(open.folder, bed.dir.path());
  EXPECT_FALSE(open.multiple);
  EXPECT_EQ(form->ListBox1->items(), QStringList{QStringLiteral("z")});
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorin - PlayList - b.qrl"));
  EXPECT_TRUE(form->OpenDialogFileName.isEmpty());

  // The filter chosen last is preselected; cancelling changes nothing.
  bed.dialogs.expectOpen({});
  form->SpeedButton1->click();
  EXPECT_EQ(bed.dialogs.fileRequests[1].selectedFilter, QStringLiteral("WinAmp listbox files (*.m3u)"));
  EXPECT_EQ(form->ListBox1->items(), QStringList{QStringLiteral("z")});
  EXPECT_EQ(form->PlaylistFileName, path);
}

// The save command and the load prompt, each path through their questions.
TEST(PlaylistDocumentCases, SaveAndLoadPromptWriteOnlyWhatWasAskedFor) {
  struct Case {
    const char* name;
    bool viaLoadPrompt;         // the load command's prompt instead of the save command
    bool hasName;               // PlaylistFileName set beforehand (to old.qrl)
    std::vector<A> answers;     // to the questions in order
    QStringList saveChoice;     // the save dialog's answer, if it is shown (empty: cancelled)
    const char* written;        // the file that must hold the list afterwards, or nullptr
    int changed;                // PlaylistChanged afterwards
    const char* title;          // the title afterwards
  };
  // Saving under a known name leaves the title alone, while a name from the dialog sets it to
  // "QUORIN - " and the file name. The extension is compared without regard to case, so ROCK.QRL
  // stays as it is, and rock.m3u becomes rock.m3u.qrl because another extension is not replaced.
  const Case cases[] = {
      {"save: update Yes", false, true, {A::Yes}, {}, "old.qrl", 0, "Quorin - PlayList"},
      {"save: update No", false, true, {A::No}, {}, nullptr, 1, "Quorin - PlayList"},
      {"save: new name", false, false, {}, {QStringLiteral("rock")}, "rock.qrl", 0, "QUORIN - rock.qrl"},
      {"save: name with extension", false, false, {}, {QStringLiteral("rock.qrl")}, "rock.qrl", 0, "QUORIN - rock.qrl"},
      {"save: extension in capitals", false, false, {}, {QStringLiteral("ROCK.QRL")}, "ROCK.QRL", 0, "QUORIN - ROCK.QRL"},
      {"save: other extension", false, false, {}, {QStringLiteral("rock.m3u")}, "rock.m3u.qrl", 0, "QUORIN - rock.m3u.qrl"},
      {"save: dialog cancelled", false, false, {}, {}, nullptr, 1, "Quorin - PlayList"},
      {"load prompt: No", true, true, {A::No}, {}, nullptr, 0, "Quorin - PlayList"},
      {"load prompt: Yes, update Yes", true, true, {A::Yes, A::Yes}, {}, "old.qrl", 0, "Quorin - PlayList"},
      {"load prompt: Yes, update No", true, true, {A::Yes, A::No}, {}, nullptr, 1, "Quorin - PlayList"},
      {"load prompt: Yes, new name", true, false, {A::Yes}, {QStringLiteral("mix")}, "mix.qrl", 0, "QUORIN - mix.qrl"},
      {"load prompt: Yes, cancelled", true, false, {A::Yes}, {}, nullptr, 1, "Quorin - PlayList"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bed for each case gives it an empty folder, so the file list checked at the end
    // holds what this case wrote.
    TestBed caseBed;
    caseBed.writeZeroSettingsFile();
    ASSERT_TRUE(caseBed.create());
    TForm2* f = caseBed.form2();
    fillPlaylist(f, {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")}, {QStringLiteral("/m/b.mp3"), QString()}});
    f->PlaylistChanged = PlaylistChanged::Yes;
    const QString old = caseBed.tempPath(QStringLiteral("old.qrl"));
    if (c.hasName) f->PlaylistFileName = old;

    // The load prompt asks whether to save and then, for a named list, whether to update. The save
    // command starts at the second of these, so its single answer goes with kUpdate.
    const QString questions[] = {c.viaLoadPrompt ? kWantSave : kUpdate, kUpdate};
    for (size_t i = 0; i < c.answers.size(); ++i) caseBed.dialogs.expectMessage(questions[i], c.answers[i]);
    // The dialog is for lists without a name, and behind the load prompt just when the answer was
    // Yes. answers.at(0) is reached for the load prompt alone; the unnamed save cases have no
    // answers and would make it throw.
    const bool dialogShown = !c.hasName && (!c.viaLoadPrompt || c.answers.at(0) == A::Yes);
    QStringList choice;
    for (const QString& name : c.saveChoice) choice << caseBed.tempPath(name);
    if (dialogShown) caseBed.dialogs.expectSave(choice);

    (c.viaLoadPrompt ? f->SpeedButton1 : f->SpeedButton2)->click();

    EXPECT_TRUE(caseBed.dialogs.allShown());
    // Comparing the whole folder shows both that the file is there and that nothing else, such as
    // a hidden temporary, was left.
    const QStringList files = QDir(caseBed.dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (c.written) {
      EXPECT_EQ(files, QStringList{QString::fromUtf8(c.written)});
      EXPECT_EQ(fileBytes(caseBed.tempPath(QString::fromUtf8(c.written))), QByteArray(kFilled));
      if (!c.hasName) {
        EXPECT_EQ(f->PlaylistFileName, caseBed.tempPath(QString::fromUtf8(c.written)));
      }
    } else {
      EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(int(f->PlaylistChanged), c.changed);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.title));
    if (dialogShown) {
      const FileDialogRequest& save = caseBed.dialogs.fileRequests.at(0);
      EXPECT_TRUE(save.confirmOverwrite);
      EXPECT_EQ(save.defaultSuffix, QStringLiteral("qrl"));
      EXPECT_EQ(save.filters, QStringList{QStringLiteral("Quorin Playlist Files (*.qrl)")});
    }
    EXPECT_EQ(f->entryCount(), 2);  // neither command opened a file
  }
}

TEST_F(PlaylistDocumentTest, SaveAsUsesThePresetNameAndMarksTheListSaved) {
  fillChanged();
  // The preset name is offered in the dialog; cancelling it leaves the name, the changed flag and
  // the folder as they were.
  form->PlaylistFileName = bed.tempPath(QStringLiteral("rock.qrl"));
  bed.dialogs.expectSave({});
  form->SpeedButton3->click();
  EXPECT_EQ(bed.dialogs.fileRequests.at(0).fileName, form->PlaylistFileName);
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
  EXPECT_TRUE(folderEntries().isEmpty());

  // Confirming the preset name writes that file, not rock.qrl.qrl.
  bed.dialogs.expectSave({bed.tempPath(QStringLiteral("rock.qrl"))});
  form->SpeedButton3->click();
  EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("rock.qrl")});
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("QUORIN - rock.qrl"));

  // A later save updates that file after the question.
  form->Playlist->setText(1, PlaylistModel::DescriptionColumn, QStringLiteral("B"));
  bed.dialogs.expectMessage(kUpdate, A::Yes);
  form->SpeedButton2->click();
  EXPECT_EQ(fileBytes(form->PlaylistFileName), QByteArray("/m/a.mp3//A\r\n/m/b.mp3//B\r\n"));
}

// Both commands stop at the message before any question or dialog, even with the changed flag set.
// The new-list prompt differs: it writes an empty list as an empty file, as tested further down.
TEST_F(PlaylistDocumentTest, SaveCommandsRefuseAnEmptyList) {
  form->PlaylistChanged = PlaylistChanged::Yes;
  for (QToolButton* button : {form->SpeedButton2, form->SpeedButton3}) {
    bed.dialogs.expectMessage(kAbsent);
    button->click();
    EXPECT_EQ(bed.dialogs.messages.back().buttons, MessageButtons::Ok);
    EXPECT_EQ(bed.dialogs.messages.back().icon, MessageIcon::None);
    EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
  }
}

TEST(PlaylistDocumentCases, NewListAsksAndKeepsTheListUnlessItMayGo) {
  struct Case {
    const char* name;
    bool hasName;
    A answer;
    bool dialogShown;
    QString choice;     // save dialog answer
    bool emptied;       // the list is gone afterwards
    const char* written;
    A result;           // what AskSaveChangedList answered
  };
  // Cancelling the save dialog after Yes comes back as Cancel, so the caller keeps the list.
  // Answering No counts as leave to drop it, and nothing is written.
  const Case cases[] = {
      {"Cancel", true, A::Cancel, false, {}, false, nullptr, A::Cancel},
      {"No", true, A::No, false, {}, true, nullptr, A::No},
      {"Yes with a name", true, A::Yes, false, {}, true, "old.qrl", A::Yes},
      {"Yes, new name", false, A::Yes, true, QStringLiteral("mix"), true, "mix.qrl", A::Yes},
      {"Yes, dialog cancelled", false, A::Yes, true, {}, false, nullptr, A::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs twice: first the question alone, which leaves the entries in place, then the
    // new-list button, which empties the list unless the result is Cancel.
    for (bool direct : {true, false}) {
      TestBed caseBed;
      caseBed.writeZeroSettingsFile();
      ASSERT_TRUE(caseBed.create());
      TForm2* f = caseBed.form2();
      fillPlaylist(f, {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")}, {QStringLiteral("/m/b.mp3"), QString()}});
      f->PlaylistChanged = PlaylistChanged::Yes;
      f->setWindowTitle(QStringLiteral("Quorin - PlayList - old.qrl"));
      // Text put on the main window so that its clearing can be seen: it goes together with the
      // list and stays when the list is kept.
      caseBed.form1()->Label1->setText(QStringLiteral("Song"));
      const QString old = caseBed.tempPath(QStringLiteral("old.qrl"));
      if (c.hasName) f->PlaylistFileName = old;
      caseBed.dialogs.expectMessage(kSaveChanged, c.answer);
      if (c.dialogShown) caseBed.dialogs.expectSave(c.choice.isEmpty() ? QStringList{} : QStringList{caseBed.tempPath(c.choice)});

      if (direct) {
        EXPECT_EQ(f->AskSaveChangedList(), c.result);
        EXPECT_EQ(caseBed.dialogs.messages.at(0).buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Quorin - PlayList - old.qrl"));  // the prompt sets no title
        EXPECT_EQ(f->entryCount(), 2);
        // No clears the flag as Yes does, though nothing was saved; a result of Cancel leaves it
        // set, so the changes still count as unsaved.
        EXPECT_EQ(f->PlaylistChanged, c.result == A::Cancel ? PlaylistChanged::Yes : PlaylistChanged::No);
      } else {
        f->SpeedButton9->click();
        EXPECT_EQ(f->entryCount(), c.emptied ? 0 : 2);
        EXPECT_EQ(f->ListBox2->count(), c.emptied ? 0 : 2);
        EXPECT_EQ(f->windowTitle(), c.emptied ? QStringLiteral("Quorin - PlayList") : QStringLiteral("Quorin - PlayList - old.qrl"));
        EXPECT_EQ(f->PlaylistFileName.isEmpty(), c.emptied || !c.hasName);
        EXPECT_EQ(f->PlaylistChanged, c.emptied ? PlaylistChanged::No : PlaylistChanged::Yes);
        EXPECT_EQ(caseBed.form1()->Label1->text().isEmpty(), c.emptied);
      }
      const QStringList files = QDir(caseBed.dir.path()).entryList(QDir::Files);
      if (c.written) {
        EXPECT_EQ(files, QStringList{QString::fromUtf8(c.written)});
        EXPECT_EQ(fileBytes(caseBed.tempPath(QString::fromUtf8(c.written))), QByteArray(kFilled));
      } else {
        EXPECT_TRUE(files.isEmpty());
      }
    }
  }
}

TEST_F(PlaylistDocumentTest, UnchangedNewListAsksNothing) {
  fillPlaylist(form, {{QStringLiteral("a"), QStringLiteral("b")}});
  form->PlaylistFileName = QStringLiteral("/m/x.qrl");
  form->SpeedButton9->click();
  EXPECT_EQ(form->entryCount(), 0);
  EXPECT_TRUE(form->PlaylistFileName.isEmpty());
}

TEST_F(PlaylistDocumentTest, PromptSavesAnEmptyListAsAnEmptyFile) {
  form->PlaylistChanged = PlaylistChanged::Yes;
  form->PlaylistFileName = bed.writeFile(QStringLiteral("old.qrl"), "a//b\r\n");
  bed.dialogs.expectMessage(kSaveChanged, A::Yes);
  EXPECT_EQ(form->AskSaveChangedList(), A::Yes);
  // The old line has to be gone, yet the file itself must remain; the check for existence keeps an
  // emptied file apart from a deleted one.
  EXPECT_EQ(fileBytes(form->PlaylistFileName), QByteArray());
  EXPECT_TRUE(QFile::exists(form->PlaylistFileName));
}

TEST_F(PlaylistDocumentTest, CyrillicListSurvivesSaveAndLoad) {
  // The line is split at its first //, so the one inside the description stays part of it, and the
  // blanks at the start of the description are kept.
  fillPlaylist(form, {{QStringLiteral("/музыка/Ария.mp3"), QStringLiteral("  Песня //о Родине")},
                      {QStringLiteral("/m/ё"), QString()}});
  const QString path = bed.tempPath(QStringLiteral("русский.qrl"));
  form->WritePlaylistFile(path);
  const QStringList paths = form->ListBox1->items(), descriptions = form->ListBox2->items();
  // Emptied first, so the entries compared below can have come from the file alone.
  form->Playlist->clear();
  form->ReadPlaylistFile(path);
  EXPECT_EQ(form->ListBox1->items(), paths);
  EXPECT_EQ(form->ListBox2->items(), descriptions);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorin - PlayList - русский.qrl"));
}

// Writes that cannot be made show "Cannot create file", end the command there
// and never harm the file they would replace.
TEST_F(PlaylistDocumentTest, FailedWriteStopsTheCommandAndKeepsTheOldFile) {
  fillChanged();
  // Folders no one may create files in, not even root, and a folder that is a file.
  const QString notAFolder = bed.writeFile(QStringLiteral("plain"), "x");
  // The message keeps the cause, in the words the settings file uses.
  const std::pair<QString, QString> cases[] = {{QStringLiteral("/proc/quorin-list"), QStringLiteral("File not found")},
                                               {notAFolder + QStringLiteral("/list"), QStringLiteral("Invalid filename")}};
  for (const auto& [target, cause] : cases) {
    SCOPED_TRACE(target.toStdString());
    const QString written = target + QStringLiteral(".qrl");
    bed.dialogs.expectSave({target});
    bed.dialogs.expectError(QStringLiteral("Cannot create file %1: %2").arg(written, cause));
    form->SpeedButton3->click();
    EXPECT_EQ(form->PlaylistFileName, written);  // set before the write, as the command does
    EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorin - PlayList"));
    form->PlaylistFileName.clear();
  }

  // The new-list prompt: the list stays when its write fails.
  bed.dialogs.expectMessage(kSaveChanged, A::Yes);
  bed.dialogs.expectSave({QStringLiteral("/proc/quorin-list")});
  bed.dialogs.expectError(QStringLiteral("Cannot create file /proc/quorin-list.qrl: File not found"));
  form->SpeedButton9->click();
  EXPECT_EQ(form->entryCount(), 2);
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);

  // A write that fails midway: the file-size limit stops the new file's bytes
  // after the first kilobyte.
  const QByteArray oldBytes = QByteArray("/old/a.mp3//kept\r\n").repeated(20);
  form->PlaylistFileName = bed.writeFile(QStringLiteral("old.qrl"), oldBytes);
  QStringList paths, descriptions;
  for (int i = 0; i < 2000; ++i) {
    paths << QStringLiteral("/new/%1.mp3").arg(i);
    descriptions << QStringLiteral("new");
  }
  form->Playlist->setEntries(paths, descriptions);
  bed.dialogs.expectMessage(kUpdate, A::Yes);
  bed.dialogs.expectError(QStringLiteral("Cannot create file %1: Disk full").arg(form->PlaylistFileName));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  form->SpeedButton2->click();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(fileBytes(form->PlaylistFileName), oldBytes);
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);
  EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("old.qrl"), QStringLiteral("plain")}));  // no temporary left
}

// A list in code page 1251 stays in it: saved unchanged it keeps every byte,
// edited with Cyrillic it stays 1251, and only a character the code page lacks
// moves it to UTF-8.
TEST_F(PlaylistDocumentTest, AListIsSavedInTheEncodingItWasReadIn) {
  const QByteArray cp1251("/m/\xc0\xf0\xe8\xff.mp3//\xcf\xe5\xf1\xed\xff\r\n/m/b.mp3//\xb8\xeb\xea\xe0\r\n");
  const QByteArray utf8 = QStringLiteral("/m/Ария.mp3//Песня\r\n/m/b.mp3//ёлка\r\n").toUtf8();
  // Both byte strings hold the same text, so the reader has to tell the encodings apart by itself,
  // and each must come back byte for byte when saved unedited.
  for (const QByteArray& bytes : {cp1251, utf8}) {
    const QString path = bed.writeFile(QStringLiteral("list.qrl"), bytes);
    form->ReadPlaylistFile(path);
    EXPECT_EQ(form->ListBox1->item(0), QStringLiteral("/m/Ария.mp3"));
    form->PlaylistChanged = PlaylistChanged::Yes;
    bed.dialogs.expectMessage(kUpdate, A::Yes);
    form->SpeedButton2->click();
    EXPECT_EQ(fileBytes(path), bytes);
  }

  form->ReadPlaylistFile(bed.writeFile(QStringLiteral("list.qrl"), cp1251));
  EXPECT_EQ(form->Playlist->encoding(), ListEncoding::Windows1251);
  form->Playlist->setText(1, PlaylistModel::DescriptionColumn, QStringLiteral("Жизнь"));
  bed.dialogs.expectMessage(kUpdate, A::Yes);
  form->SpeedButton2->click();
  // The new word takes one byte a letter, c6 e8 e7 ed fc, and the first line is as it was.
  EXPECT_EQ(fileBytes(form->PlaylistFileName), QByteArray("/m/\xc0\xf0\xe8\xff.mp3//\xcf\xe5\xf1\xed\xff\r\n/m/b.mp3//\xc6\xe8\xe7\xed\xfc\r\n"));

  // Save as writes the new file in the list's encoding too.
  bed.dialogs.expectSave({bed.tempPath(QStringLiteral("copy.qrl"))});
  form->SpeedButton3->click();
  // list.qrl was saved just before with the same entries, so it serves as the expected content.
  // From here on the list goes by the name copy.qrl, and the save further down writes there.
  EXPECT_EQ(fileBytes(bed.tempPath(QStringLiteral("copy.qrl"))), fileBytes(bed.tempPath(QStringLiteral("list.qrl"))));

  // The note sign has no place in code page 1251. One such character moves the whole file over, so
  // the untouched first line is written as UTF-8 as well.
  form->Playlist->setText(1, PlaylistModel::DescriptionColumn, QStringLiteral("Жизнь ♪"));
  bed.dialogs.expectMessage(kUpdate, A::Yes);
  form->SpeedButton2->click();
  EXPECT_EQ(fileBytes(form->PlaylistFileName), QStringLiteral("/m/Ария.mp3//Песня\r\n/m/b.mp3//Жизнь ♪\r\n").toUtf8());
  // From now on the file is UTF-8, and so is a new list.
  EXPECT_EQ(form->Playlist->encoding(), ListEncoding::Utf8);
  // Reading the old bytes sets the encoding back to 1251, so the UTF-8 found after the new list
  // comes from the new list and not from the edit above.
  form->ReadPlaylistFile(bed.writeFile(QStringLiteral("list.qrl"), cp1251));
  form->SpeedButton9->click();
  EXPECT_EQ(form->Playlist->encoding(), ListEncoding::Utf8);
}

// A list line that is not UTF-8 reads as Windows-1251; where no file has the
// name so read and one has the line's own bytes, those bytes are the path,
// shown as Windows-1251, and they are written back as they were.
TEST_F(PlaylistDocumentTest, AListLineNamesAFileByItsBytesWhereTheDecodedNameHasNone) {
  NameBytesFiles files;
  const auto pathOf = [&](int row) { return form->Playlist->text(row, PlaylistModel::PathColumn); };
  const auto shownPathOf = [&](int row) {
    return form->Playlist->data(form->Playlist->index(row, PlaylistModel::PathColumn), Qt::DisplayRole).toString();
  };
  const QString folder = bed.dir.path();
  const QByteArray cafe = QFile::encodeName(folder) + "/caf\xe9.wav";  // Latin-1 é, "й" in Windows-1251
  ASSERT_TRUE(files.make(cafe));
  const QByteArray bytes = cafe + "//\xca\xe0\xf4\xe5\r\n" + QFile::encodeName(folder) + "/\xc0\xf0\xe8\xff.mp3//\r\n";
  const QString list = bed.writeFile(QStringLiteral("cafe.qrl"), bytes);

  form->ReadPlaylistFile(list);
  EXPECT_EQ(form->Playlist->encoding(), ListEncoding::Windows1251);
  EXPECT_EQ(text::encodeFileName(pathOf(0)), cafe);
  EXPECT_TRUE(LstatFilePresence().isPresent(pathOf(0)));
  EXPECT_EQ(shownPathOf(0), folder + QStringLiteral("/cafй.wav"));
  EXPECT_EQ(form->ListBox2->item(0), QStringLiteral("Кафе"));
  // Neither name has a file: the line stays as it was read.
  EXPECT_EQ(pathOf(1), folder + QStringLiteral("/Ария.mp3"));

  form->PlaylistChanged = PlaylistChanged::Yes;
  bed.dialogs.expectMessage(kUpdate, A::Yes);
  form->SpeedButton2->click();
  EXPECT_EQ(fileBytes(list), bytes);
  // Written in UTF-8, the name keeps its byte.
  form->Playlist->setText(1, PlaylistModel::DescriptionColumn, QStringLiteral("♪"));
  bed.dialogs.expectMessage(kUpdate, A::Yes);
  form->SpeedButton2->click();
  EXPECT_EQ(fileBytes(list), cafe + QStringLiteral("//Кафе\r\n%1/Ария.mp3//♪\r\n").arg(folder).toUtf8());

  // Once a file has the name read as Windows-1251, that file is the entry.
  ASSERT_TRUE(files.make(QFile::encodeName(folder + QStringLiteral("/cafй.wav"))));
  form->ReadPlaylistFile(bed.writeFile(QStringLiteral("cafe.qrl"), bytes));
  EXPECT_EQ(pathOf(0), folder + QStringLiteral("/cafй.wav"));
  EXPECT_TRUE(bed.dialogs.allShown());
}

// The dialog asks about the name as typed; the name written gets ".qrl".
TEST_F(PlaylistDocumentTest, SaveAsAsksAboutTheFileReallyWritten) {
  fillChanged();
  const QString existing = bed.writeFile(QStringLiteral("rock.v2.qrl"), "/old//kept\r\n");
  // Qt's own question, in Qt's translation for the Russian interface.
  const QString question = QStringLiteral("rock.v2.qrl уже существует.\nЗаменить его?");
  bed.dialogs.expectSave({bed.tempPath(QStringLiteral("rock.v2"))});
  bed.dialogs.expectMessage(question, A::No);
  form->SpeedButton3->click();
  EXPECT_TRUE(bed.dialogs.allShown());
  EXPECT_EQ(bed.dialogs.messages.back().buttons, MessageButtons::YesNo);
  EXPECT_EQ(fileBytes(existing), QByteArray("/old//kept\r\n"));
  EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("rock.v2.qrl")});
  EXPECT_TRUE(form->PlaylistFileName.isEmpty());
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::Yes);

  bed.dialogs.expectSave({bed.tempPath(QStringLiteral("rock.v2"))});
  bed.dialogs.expectMessage(question, A::Yes);
  form->SpeedButton3->click();
  EXPECT_EQ(fileBytes(existing), QByteArray(kFilled));
  EXPECT_EQ(form->PlaylistFileName, existing);
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);

  // A name that is not there yet is written without a question.
  bed.dialogs.expectSave({bed.tempPath(QStringLiteral("jazz.v1"))});
  form->SpeedButton3->click();
  EXPECT_EQ(fileBytes(bed.tempPath(QStringLiteral("jazz.v1.qrl"))), QByteArray(kFilled));
}

// A list the user may write, in a folder the user may not write to: the save
// cannot make a temporary beside it, so it writes the file in place.
TEST_F(PlaylistDocumentTest, AWritableListInALockedFolderIsWrittenInPlace) {
  fillChanged();
  ASSERT_EQ(::chmod(QFile::encodeName(bed.dir.path()).constData(), 0755), 0);
  const QString list = bed.writeFile(QStringLiteral("shared/list.qrl"), "/old//x\r\n");
  const QString folder = bed.tempPath(QStringLiteral("shared"));
  ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0666), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &before), 0);
  form->PlaylistFileName = list;

  // Root may write anywhere: the save runs with the file rights of a plain
  // user, whose state folder keeps the old contents until the write is done.
  const bool root = ::geteuid() == 0;
  if (root) ::chmod(QFile::encodeName(bed.dir.filePath(QStringLiteral("xdg_state_home"))).constData(), 0777);
  if (root) ::setfsuid(65534);
  bed.dialogs.expectMessage(kUpdate, A::Yes);
  form->SpeedButton2->click();
  // A new file cannot be made there at all.
  bed.dialogs.expectSave({folder + QStringLiteral("/new")});
  bed.dialogs.expectError(QStringLiteral("Cannot create file %1/new.qrl: File access denied").arg(folder));
  form->SpeedButton3->click();
  if (root) ::setfsuid(0);

  EXPECT_TRUE(bed.dialogs.allShown());
  EXPECT_EQ(fileBytes(list), QByteArray(kFilled));
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, not replaced";
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.qrl")});
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST_F(PlaylistDocumentTest, WinampImportReadsEveryLineAsAPath) {
  // The import knows no comments and no blank lines: the header and the empty line become entries,
  // and blanks around a path stay. That makes 4 entries; the last CRLF does not start a fifth.
  const QString list = bed.writeFile(QStringLiteral("mix.m3u"), "#EXTM3U\r\n  /m/a.mp3 \r\n\r\nb.mp3\r\n");
  form->OpenDialogFolder = QStringLiteral("/lists");
  form->OpenDialogFilter = QStringLiteral("WinAmp listbox files (*.m3u)");
  bed.dialogs.expectOpen({list});
  form->SpeedButton12->click();
  const FileDialogRequest& open = bed.dialogs.fileRequests.at(0);
  EXPECT_EQ(open.folder, QStringLiteral("/lists"));  // the import does not set the folder
  EXPECT_EQ(open.selectedFilter, QStringLiteral("WinAmp listbox files (*.m3u)"));
  EXPECT_EQ(form->ListBox1->items(),
            (QStringList{QStringLiteral("#EXTM3U"), QStringLiteral("  /m/a.mp3 "), QString(), QStringLiteral("b.mp3")}));
  EXPECT_EQ(form->ListBox2->items(), QStringList(4, QStringLiteral(" ")));
  // Nothing is selected after an import though the caret stands on the first row, unlike reading a
  // playlist, which selects its first entry.
  EXPECT_EQ(form->ListBox1->selectedCount(), 0);
  EXPECT_EQ(form->ListBox2->selectedCount(), 0);
  EXPECT_EQ(form->ListBox1->itemIndex(), 0);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorin - PlayList - mix.m3u"));
  EXPECT_EQ(form->PlaylistFileName, list);
  EXPECT_EQ(form->PlaylistChanged, PlaylistChanged::No);
  EXPECT_TRUE(form->OpenDialogFileName.isEmpty());

  // Saved back after the question, in the playlist format.
  form->PlaylistChanged = PlaylistChanged::Yes;
  bed.dialogs.expectMessage(kUpdate, A::Yes);
  form->SpeedButton2->click();
  // Each description is a single blank, so a lone blank follows every //, and the empty path gives
  // a line of just // and that blank.
  EXPECT_EQ(fileBytes(list), QByteArray("#EXTM3U// \r\n  /m/a.mp3 // \r\n// \r\nb.mp3// \r\n"));
}

TEST(PlaylistDocumentCases, WinampImportAfterThePrompt) {
  struct Case {
    const char* name;
    std::vector<A> answers;  // to "Желаете сохранить" and "Обновить"
    bool openShown;
    QString chosen;          // file chosen in the open dialog (empty: cancelled)
    int entries;             // afterwards
    int changed;
  };
  // Unlike the load command, the import goes on to its open dialog in the same click once the
  // prompt is settled. Declining the update after Yes settles nothing: no dialog opens, and the
  // list stays marked as changed.
  const Case cases[] = {
      {"No, then cancelled", {A::No}, true, {}, 2, 0},
      {"No, then a list", {A::No}, true, QStringLiteral("one.m3u"), 1, 0},
      {"Yes, updated, then a list", {A::Yes, A::Yes}, true, QStringLiteral("one.m3u"), 1, 0},
      {"Yes, not updated", {A::Yes, A::No}, false, {}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBed caseBed;
    caseBed.writeZeroSettingsFile();
    ASSERT_TRUE(caseBed.create());
    TForm2* f = caseBed.form2();
    fillPlaylist(f, {{QStringLiteral("/m/a.mp3"), QStringLiteral("A")}, {QStringLiteral("/m/b.mp3"), QString()}});
    f->PlaylistChanged = PlaylistChanged::Yes;
    f->PlaylistFileName = caseBed.tempPath(QStringLiteral("old.qrl"));
    const QString one = caseBed.writeFile(QStringLiteral("one.m3u"), "/m/z.mp3\n");
    caseBed.dialogs.expectMessage(kWantSave, c.answers[0]);
    if (c.answers.size() > 1) caseBed.dialogs.expectMessage(kUpdate, c.answers[1]);
    if (c.openShown) caseBed.dialogs.expectOpen(c.chosen.isEmpty() ? QStringList{} : QStringList{one});
    f->SpeedButton12->click();
    EXPECT_TRUE(caseBed.dialogs.allShown());
    EXPECT_EQ(f->entryCount(), c.entries);
    EXPECT_EQ(f->ListBox2->count(), c.entries);
    EXPECT_EQ(int(f->PlaylistChanged), c.changed);
  }
}

TEST_F(PlaylistDocumentTest, WinampImportOfAMissingFileKeepsTheList) {
  fillPlaylist(form, {{QStringLiteral("a"), QStringLiteral("b")}});
  const QString missing = bed.tempPath(QStringLiteral("gone.m3u"));
  bed.dialogs.expectOpen({missing});
  bed.dialogs.expectError(QStringLiteral("Cannot open file %1").arg(missing));
  form->SpeedButton12->click();
  EXPECT_EQ(form->entryCount(), 1);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Quorin - PlayList"));
  EXPECT_TRUE(form->PlaylistFileName.isEmpty());
  EXPECT_EQ(form->OpenDialogFileName, missing);  // offered again next time
}

}  // namespace
