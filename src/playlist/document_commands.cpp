// SPDX-License-Identifier: GPL-3.0-or-later
// Load, save, save as, new list and the two save prompts.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

#include "playback/playback_controller.h"
#include "platform/desktop/dialogs.h"
#include "platform/errors.h"
#include "platform/files/whole_file_save.h"
#include "playlist/list_box.h"
#include "playlist/open_dialog.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"
#include "settings/settings_record.h"

namespace {
const QString kMessageTitle = QStringLiteral("Mirtel Quorin");

QString fileNameOnly(const QString& path) { return QFileInfo(path).fileName(); }

// A name chosen in the save dialog gets the extension unless it has one.
QString withPlaylistExtension(const QString& name) {
  const QString extension = QStringLiteral(".qrl");
  return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

MessageAnswer confirm(TForm2& form, const QString& text, MessageButtons buttons) {
  return form.context.dialogs.message(&form, kMessageTitle, text, buttons, MessageIcon::Question);
}

// Shows the save dialog and writes the list under the chosen name. False when
// the dialog was cancelled. A failed write throws after PlaylistFileName was set.
bool saveUnderNewName(TForm2& form, bool setTitle) {
  FileDialogRequest request;
  request.fileName = form.PlaylistFileName;
  request.filters = QStringList{QStringLiteral("Quorin Playlist Files (*.qrl)")};
  request.selectedFilter = request.filters.first();
  request.confirmOverwrite = true;
  // Typing "rock" must meet the replace question for rock.qrl, not skip it.
  request.defaultSuffix = QStringLiteral("qrl");
  const FileDialogResult result = form.context.dialogs.saveFile(&form, request);
  if (!result.accepted || result.files.isEmpty() || result.files.first().isEmpty()) return false;
  const QString chosen = result.files.first();
  const QString written = withPlaylistExtension(chosen);
  // The dialog asked about the name as chosen; "rock.v2" is written as "rock.v2.qrl".
  if (written != chosen && QFileInfo::exists(written) &&
      // Qt's own question, so it comes in Qt's translation as the dialog's does.
      confirm(form,
              QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                  .arg(fileNameOnly(written)),
              MessageButtons::YesNo) != MessageAnswer::Yes)
    return false;
  form.PlaylistFileName = written;
  form.UnreadLastPlaylist.clear();
  form.WritePlaylistFile(form.PlaylistFileName);
  if (setTitle) form.setWindowTitle(QStringLiteral("QUORIN - ") + fileNameOnly(form.PlaylistFileName));
  return true;
}

void showListAbsent(TForm2& form) {
  form.context.dialogs.message(&form, kMessageTitle, QStringLiteral("Play-list is absent!"),
                                    MessageButtons::Ok, MessageIcon::None);
}
}  // namespace

void TForm2::ReadPlaylistFile(const QString& path) {
  // The file is read before anything changes, so a file that cannot be read
  // leaves the list as it was.
  ShowLoadedPlaylist(path, loadPlaylistFile(path));
}

void TForm2::ShowLoadedPlaylist(const QString& path, LoadedPlaylist loaded) {
  ListBox3.clear();
  setWindowTitle(QStringLiteral("Quorin - PlayList - ") + fileNameOnly(path));
  PlaylistFileName = path;
  UnreadLastPlaylist.clear();
  Playlist->setEntries(std::move(loaded.entries), loaded.encoding);
  if (entryCount() > 0) ListBox1->selectRows({0});
  PlaylistChanged = PlaylistChanged::No;
}

void TForm2::WritePlaylistFile(const QString& path) {
  // A list held as UTF-8 and written as UTF-8 goes out without decoding every entry.
  ListEncoding used = ListEncoding::Utf8;
  const QByteArray bytes = Playlist->encoding() == ListEncoding::Utf8
                               ? playlist_file::writeUtf8(Playlist->store())
                               : playlist_file::write(Playlist->texts(PlaylistModel::PathColumn),
                                                      Playlist->texts(PlaylistModel::DescriptionColumn),
                                                      Playlist->encoding(), &used);
  // A failed write leaves the old file as it was.
  if (const std::optional<SaveFailure> failure = saveWholeFile(path, bytes))
    throw errors::cannotCreateFile(path, saveFailureCause(*failure));
  Playlist->setEncoding(used);
}

bool TForm2::AskSaveBeforeLoad() {
  if (confirm(*this, QStringLiteral("Желаете сохранить PLAYLIST?"), MessageButtons::YesNo) != MessageAnswer::Yes) {
    PlaylistChanged = PlaylistChanged::No;
    return true;
  }
  if (!PlaylistFileName.isEmpty()) {
    if (confirm(*this, QStringLiteral("Обновить имеющийся файл?"), MessageButtons::YesNo) != MessageAnswer::Yes)
      return false;
    WritePlaylistFile(PlaylistFileName);
  } else if (!saveUnderNewName(*this, true)) {
    return false;
  }
  PlaylistChanged = PlaylistChanged::No;
  return true;
}

MessageAnswer TForm2::AskSaveChangedList() {
  const MessageAnswer answer =
      confirm(*this, QStringLiteral("Cохранить измененный PLAYLIST?"), MessageButtons::YesNoCancel);
  if (answer == MessageAnswer::No) {
    PlaylistChanged = PlaylistChanged::No;
    return MessageAnswer::No;
  }
  if (answer != MessageAnswer::Yes) return MessageAnswer::Cancel;
  if (!PlaylistFileName.isEmpty()) {
    WritePlaylistFile(PlaylistFileName);
  } else if (!saveUnderNewName(*this, false)) {
    // Nothing was written: the caller must keep the list.
    return MessageAnswer::Cancel;
  }
  PlaylistChanged = PlaylistChanged::No;
  return MessageAnswer::Yes;
}

void TForm2::SpeedButton1Click() {
  if (PlaylistChanged == PlaylistChanged::Yes) {
    // This click only offers to save; the next one opens the dialog.
    AskSaveBeforeLoad();
    return;
  }
  OpenDialogFolder = context.settings.playlistFolder();
  const QString path = showPlaylistOpenDialog(*this);
  if (path.isEmpty()) return;
  ReadPlaylistFile(path);
  OpenDialogFileName.clear();
}

void TForm2::SpeedButton2Click() {
  if (entryCount() == 0) {
    showListAbsent(*this);
    return;
  }
  if (!PlaylistFileName.isEmpty()) {
    if (confirm(*this, QStringLiteral("Обновить имеющийся файл?"), MessageButtons::YesNo) != MessageAnswer::Yes)
      return;  // not written: the list stays marked as changed
    WritePlaylistFile(PlaylistFileName);
  } else if (!saveUnderNewName(*this, true)) {
    return;
  }
  PlaylistChanged = PlaylistChanged::No;
}

void TForm2::SpeedButton3Click() {
  if (entryCount() == 0) {
    showListAbsent(*this);
    return;
  }
  if (saveUnderNewName(*this, true)) PlaylistChanged = PlaylistChanged::No;
}

void TForm2::SpeedButton9Click() {
  if (PlaylistChanged == PlaylistChanged::Yes && AskSaveChangedList() == MessageAnswer::Cancel) return;
  Playlist->clear();
  ListBox3.clear();
  context.playback.clearTitle();
  PlaylistFileName.clear();
  setWindowTitle(QStringLiteral("Quorin - PlayList"));
  PlaylistChanged = PlaylistChanged::No;
}
