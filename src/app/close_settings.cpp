// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/close_settings.h"

#include <algorithm>

#include "app/app_log.h"
#include "platform/error_guard.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/font_size.h"
#include "settings/options_dialog.h"
#include "settings/settings_record.h"

void runCloseStep(ErrorReport& errors, bool showFailures, const std::function<void()>& fn) {
  if (showFailures) {
    errors.run(fn);
    return;
  }
  try {
    fn();
  } catch (const std::exception& e) {
    qCWarning(lcSession) << "at the session's end:" << e.what();
  }
}

void writeCloseSettings(TForm2& playlist, TForm5& options, SettingsRecord& record, ErrorReport& errors,
                        bool showFailures) {
  playlist.ListBox3.clear();
  const QFont font = playlist.ListBox1->font();
  options.TellIfNotStored(record.setFontName(font.family()), font.family());
  // The byte holds 0 to 255 points; a larger font is stored as the largest.
  record.setFontSize(uint8_t(std::clamp(font_size::points(font), 0, 255)));
  const QString last = playlist.playlistToRemember();
  options.TellIfNotStored(record.setLastPlaylist(last), last);

  // Written whatever the answer was; a failure is reported and never keeps
  // the program from ending.
  runCloseStep(errors, showFailures, [&options] {
    if (options.keepStoredRecord) options.MergeRunIntoStoredRecord();
    options.WriteSettingsFile();
  });
}
