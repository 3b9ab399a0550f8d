// SPDX-License-Identifier: GPL-3.0-or-later
// Creation step 2: single instance and hand-over.
#include "app/main_window.h"

#include <QDir>
#include <QLabel>

#include "app/outside_commands.h"
#include "app/start_mode.h"
#include "playback/playback_controller.h"
#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"
#include "platform/files/file_presence.h"
#include "platform/instance/instance_channel.h"
#include "playlist/playlist_window.h"

namespace {
// A relative name means the file in the folder the second instance was
// started in; the running one has a folder of its own.
QString absoluteArgument(const QString& argument) {
  if (argument.isEmpty() || QDir::isAbsolutePath(argument)) return argument;
  const QString current = QDir::currentPath();
  if (current.isEmpty()) return argument;
  // No cleaning of "..": the name must mean what the system would make of it.
  return current + (current.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + argument;
}
}  // namespace

void TForm1::BringForward() {
  // From the tray, as the icons' "Восстановить" does.
  if (InTrayMode()) {
    RestoreFromTray();
    return;
  }
  if (isHidden()) return;
  if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

bool TForm1::CheckSingleInstance() {
  InstanceChannel* channel = context.instance;
  if (!channel) return true;
  if (channel->claimFirstInstance()) {
    ErrorReport& errors = context.errors;
    channel->serve(HandOverHandlers{
        // Hand-overs wait until every window exists and the start is done, and
        // while a held move runs (its event processing would read a new list in under it).
        [this] { return windows.about != nullptr && !context.startWorkWaits() && !context.outside.held(); },
        [this, &errors] { errors.run([this] { BringForward(); }); },
        [this, &errors](const QString& name) { errors.run([this, &name] { OpenHandedOverFile(name); }); },
    });
    return true;
  }
  QStringList arguments;
  // What a first start would ignore is not handed over either; the others
  // keep their kind when made absolute (the end stays, the length grows).
  for (const QString& argument : context.arguments)
    if (start_mode::forArgument(argument) != ::StartMode::Normal) arguments << absoluteArgument(argument);
  if (!channel->handOver(arguments))
    context.dialogs.message(nullptr, QStringLiteral("Mirtel Quorin"),
                                 QStringLiteral("The running Mirtel Quorin does not answer."), MessageButtons::Ok,
                                 MessageIcon::Warning);
  return false;
}

void TForm1::OpenHandedOverFile(const QString& name) {
  TForm2* playlist = windows.playlist;
  if (!playlist) return;
  const ::StartMode kind = start_mode::forArgument(name);
  if (kind == ::StartMode::Media) {
    // Played at once, as a first start plays it; the list, its selection,
    // StartMode and the playlist window stay as they are. The medium in play
    // gives way, and a file that fails leaves the player idle.
    Playback.giveWayTo(name);
    PlayArgument(name);
    return;
  }
  if (kind != ::StartMode::Playlist || !context.files.isPresent(name)) return;
  // Unsaved changes are not thrown away unasked; Cancel keeps them and skips the file.
  if (playlist->PlaylistChanged == PlaylistChanged::Yes && playlist->AskSaveChangedList() == MessageAnswer::Cancel) return;
  playlist->ReadPlaylistFile(name);
  playlist->OpenDialogFileName.clear();
}
