// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window ends the program.
#include <algorithm>

#include "app/app_log.h"
#include "app/close_settings.h"
#include "app/main_window.h"
#include "app/quorin_app.h"
#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/font_size.h"
#include "settings/options_dialog.h"

bool TForm1::FormClose() {
  TForm2* playlist = app.Form2;
  ErrorReport& errors = app.services.errors;

  bool refused = false;
  if (playlist->PlaylistChanged == PlaylistChanged::Yes) {
    // A save that fails is reported and leaves the answer at Cancel: the
    // program keeps running, so the list is not lost.
    MessageAnswer answer = MessageAnswer::Cancel;
    errors.run([&] { answer = playlist->AskSaveChangedList(); });
    refused = answer == MessageAnswer::Cancel;
  }

  writeCloseSettings(app);
  return !refused;
}

void runCloseStep(QuorinApp& app, bool showFailures, const std::function<void()>& fn) {
  if (showFailures) {
    app.services.errors.run(fn);
    return;
  }
  try {
    fn();
  } catch (const std::exception& e) {
    qCWarning(lcSession) << "at the session's end:" << e.what();
  }
}

void writeCloseSettings(QuorinApp& app, bool showFailures) {
  TForm2* playlist = app.Form2;
  TForm5* options = app.Form5;
  playlist->ListBox3.clear();
  SettingsRecord& record = app.settings;
  const QFont font = playlist->ListBox1->font();
  options->TellIfNotStored(record.setFontName(font.family()), font.family());
  // The byte holds 0 to 255 points; a larger font is stored as the largest.
  record.setFontSize(uint8_t(std::clamp(font_size::points(font), 0, 255)));
  const QString last = playlist->playlistToRemember();
  options->TellIfNotStored(record.setLastPlaylist(last), last);

  // Written whatever the answer was; a failure is reported and never keeps
  // the program from ending.
  runCloseStep(app, showFailures, [options] {
    if (options->keepStoredRecord) options->MergeRunIntoStoredRecord();
    options->WriteSettingsFile();
  });
}
