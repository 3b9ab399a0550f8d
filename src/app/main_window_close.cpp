// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window ends the program.
#include "app/close_settings.h"
#include "app/main_window.h"
#include "platform/error_guard.h"
#include "platform/desktop/dialogs.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"

bool TForm1::FormClose() {
  TForm2* playlist = windows.playlist;
  ErrorReport& errors = context.errors;

  bool refused = false;
  if (playlist->PlaylistChanged == PlaylistChanged::Yes) {
    // A save that fails is reported and leaves the answer at Cancel: the
    // program keeps running, so the list is not lost.
    MessageAnswer answer = MessageAnswer::Cancel;
    errors.run([&] { answer = playlist->AskSaveChangedList(); });
    refused = answer == MessageAnswer::Cancel;
  }

  writeCloseSettings(*playlist, *windows.options, context.settings, errors);
  return !refused;
}
