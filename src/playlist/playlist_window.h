// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm2, the playlist window. The playlist is one model of entries
// (Playlist) shown by two lists that share its selection: ListBox1 shows the
// paths, ListBox2 the descriptions, entry i at line i of both. Its logic is
// spread over the files of playlist/:
//   playlist_model.cpp      the entries (entry_store.cpp: their compact text)
//   list_box.cpp            a list of one column of the model
//   playlist_window.cpp     layout, caret and scroll sync, the counter, FormClose
//   document_commands.cpp   load, save, save as, new list, the two save prompts
//   playlist_file.cpp       the .qrl format (plain functions)
//   winamp_import.cpp       the .m3u import
//   editing_commands.cpp    delete, move, sort, find, font
//   entry_dialog.cpp        TForm3 and the insert and edit commands
//   playlist_startup.cpp    FormCreate: settings and the start playlist

#include <QStringList>
#include <QFont>
#include <QWidget>
#include <functional>

#include "playlist/move_button.h"
#include "playlist/playlist_changed.h"
#include "playback/playlist_cursor.h"

class QFrame;
class QItemSelectionModel;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class ListBox;
class PlaylistModel;
class FindDialog;
struct LoadedPlaylist;
class Dialogs;
class ErrorReport;
class FilePresence;
class Sleeper;
class SettingsRecord;
class OutsideCommands;
class PlaybackController;
class TForm3;

enum class MessageAnswer;
enum class StartMode;

// What the playlist window works with.
struct PlaylistWindowContext {
  Dialogs& dialogs;
  ErrorReport& errors;
  Sleeper& sleeper;              // the held move's pause between steps
  FilePresence& files;           // whether the last playlist is still there
  SettingsRecord& settings;      // the folders and the last playlist
  OutsideCommands& outside;      // held off while a held move runs
  PlaybackController& playback;  // what the lists' keys and double clicks play
  TForm3& entryDialog;           // the insert and edit commands fill the list through it
};

// What the window's creation takes from the start of the run.
// The settings are kept by the options dialog; the creation reaches them
// through these steps alone.
struct PlaylistStart {
  StartMode& mode;   // the main window's; a playlist start ends here
  QString argument;  // the first command-line argument
  std::function<void(const QFont&)> noteRunStartFont;  // the lists' font as the run starts
  // A run started with an argument never reads the record: the close keeps what the file holds.
  std::function<void()> keepStoredRecord;
  std::function<bool()> readSettingsFile;  // false: there is none (the user has been told)
  std::function<void()> applySettings;     // the record to the windows
  // Work that waits until the first window is on the screen.
  std::function<void(std::function<void()>)> holdUntilFirstShow;
};

class TForm2 : public QWidget, public PlaylistCursor {
  Q_OBJECT

 public:
  explicit TForm2(const PlaylistWindowContext& context);
  ~TForm2() override;

  // --- state shared with the other windows ---
  ::PlaylistChanged PlaylistChanged = ::PlaylistChanged::No;
  QString PlaylistFileName;  // the file the list was read from or last saved to
  // The last playlist of the settings where it could not be opened at start
  // (missing, a folder, unreadable); kept until the list gets a name of its own.
  QString UnreadLastPlaylist;
  // The name the settings keep as the last playlist.
  QString playlistToRemember() const { return PlaylistFileName.isEmpty() ? UnreadLastPlaylist : PlaylistFileName; }
  int entryCount() const override;  // the number of entries

  // --- the playlist as playback reads it (playlist_transport.cpp) ---
  QString entryPath(int i) const override;
  QString entryDescription(int i) const override;
  std::vector<int> selectedEntries() const override;
  void selectOnlyEntry(int i) override;
  void moveSelectedStep(int from, int to) override;
  QString counterFromCaret() override;

  // --- this window (playlist_window.cpp) ---
  // After a user change of the selection (which both lists share): the other
  // list's caret follows, and the counter.
  void SyncSelection(ListBox* from);
  void SyncScroll(ListBox* from);     // the other list takes from's top index
  void SetCounter(int position, int count);  // "position/count"
  void SetCounterFromCaret(ListBox* list);   // caret + 1 "/" count
  void FormClose();                          // hides the window, telling closedByUser

  // --- start-up (playlist_startup.cpp) ---
  void FormCreate(const PlaylistStart& start);

  // --- document commands (document_commands.cpp) ---
  void ReadPlaylistFile(const QString& path);
  // The list as read from path (playlist_load.h) becomes the playlist.
  void ShowLoadedPlaylist(const QString& path, LoadedPlaylist loaded);
  void WritePlaylistFile(const QString& path);
  // True when the list may now be replaced: it was written, or the user chose
  // not to save it.
  bool AskSaveBeforeLoad();
  // Yes (written), No (not to be saved) or Cancel, which is also the answer
  // when Yes was followed by a cancelled save dialog.
  MessageAnswer AskSaveChangedList();
  void SpeedButton1Click();  // load
  void SpeedButton2Click();  // save
  void SpeedButton3Click();  // save as
  void SpeedButton9Click();  // new list
  void SpeedButton12Click();  // WinAmp import (winamp_import.cpp)
  void ImportWinampList(const QString& path);  // what the import does with the chosen file

  // --- files dropped on either list (drop_commands.cpp) ---
  // A lone .qrl or .m3u opens as the load or import command opens it; other
  // files and folders' media files are appended as the entry dialog's
  // several-file browse appends them.
  void DropFiles(const QStringList& paths);

  // --- editing commands (editing_commands.cpp, entry_dialog.cpp) ---
  void SpeedButton4Click();  // insert
  void SpeedButton7Click();  // edit
  void SpeedButton5Click();  // delete
  void SpeedButton8Click();  // find
  void SpeedButton6Click();  // font
  void SpeedButton13Click(); // sort by paths
  void SpeedButton14Click(); // sort by descriptions
  void Button8MouseDown();   // move up, while held
  void Button8MouseUp();
  void Button9MouseDown();   // move down, while held
  void Button9MouseUp();
  void Button8PressWithoutMouse();  // one step up (a screen reader's press)
  void Button9PressWithoutMouse();  // one step down

  // The lists' events for playback (playlist_transport.cpp).
  void ListBox1DblClick();
  void ListBox2DblClick();
  void ListBox1KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void ListBox2KeyDown(int key, Qt::KeyboardModifiers modifiers);

  const PlaylistWindowContext context;

  // --- controls ---
  QFrame* ToolStrip;           // the tool strip with its bottom line
  QToolButton* SpeedButton1;   // load
  QToolButton* SpeedButton2;   // save
  QToolButton* SpeedButton3;   // save as
  QToolButton* SpeedButton4;   // insert
  QToolButton* SpeedButton7;   // edit
  QToolButton* SpeedButton5;   // delete
  QToolButton* SpeedButton8;   // find
  QToolButton* SpeedButton9;   // new list
  QToolButton* SpeedButton6;   // font
  MoveButton* Button8;         // move up (upper half)
  MoveButton* Button9;         // move down (lower half)
  QFrame* Bevel2;              // frame of the counter
  QLabel* Label1;              // counter, position "/" count
  QToolButton* SpeedButton13;  // sort by paths (narrow)
  QToolButton* SpeedButton14;  // sort by descriptions (narrow)
  QToolButton* SpeedButton12;  // WinAmp list import
  QSplitter* Splitter1;        // the movable border between the lists
  PlaylistModel* Playlist;     // the entries
  QItemSelectionModel* Selection;  // the selection both lists share
  ListBox* ListBox1;           // paths
  ListBox* ListBox2;           // descriptions
  QStringList ListBox3;        // scratch lines of a file being read or written

  // Fields of the editing commands.
  int DeleteAnchor = 0;
  int MoveUpHeld = 0;
  int MoveDownHeld = 0;
  QString OpenDialogFileName;  // the open dialog's preset file name
  QString OpenDialogFilter;    // the filter entry last chosen in the open dialog
  QString OpenDialogFolder;    // the open dialog's starting folder
  int VisibleRows = 0;         // whole lines the paths list shows, worked out on a move press
  FindDialog* FindDialog1 = nullptr;  // the find dialog, made on first use
  QFont FontDialogFont{QStringLiteral("MS Sans Serif"), 8};  // the font dialog's starting font
  void FindDialog1Find();      // the find dialog's find-next button

 Q_SIGNALS:
  void closedByUser();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  QFrame* buildToolStrip();  // the buttons above the lists
  QSplitter* buildLists();   // the two lists side by side
  void bindControls();
};
