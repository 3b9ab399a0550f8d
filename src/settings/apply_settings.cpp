// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the settings record to the windows and back.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/desktop/dialogs.h"
#include "platform/errors.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"
#include "settings/font_size.h"
#include "settings/language_tables.h"
#include "settings/options_dialog.h"
#include "settings/set_from_code.h"
#include "settings/settings_record.h"

// Carries the settings between the record and the windows. ApplySettings fills the lists and the
// option controls from the record; CollectSettings reads them back, checks each number's range
// before narrowing it, and has the user told of texts the record did not store.
void TForm5::ApplySettings() {
  const SettingsRecord& record = context_.settings;
  TForm2* playlist = playlist_;

  const QString fontName = record.fontName();
  // An empty name leaves the face, a size of 0 the size as they are.
  for (ListBox* list : {playlist->ListBox1, playlist->ListBox2}) {
    if (fontName.isEmpty()) continue;
    // Starting from the list's present font changes the family alone; the size is set separately
    // below.
    QFont font = list->font();
    font.setFamily(fontName);
    list->setFont(font);
  }
  for (ListBox* list : {playlist->ListBox1, playlist->ListBox2}) {
    if (record.fontSize() == 0) continue;
    QFont font = list->font();
    font.setPointSize(record.fontSize());
    list->setFont(font);
  }
  // Only the open dialog's preset name is set; the playlist itself is not read here.
  playlist->OpenDialogFileName = record.lastPlaylist();

  set_from_code::selectItem(RadioGroup3Buttons, record.languageIndex(), [this] { RadioGroup3Click(); });
  ApplyLanguage();
  set_from_code::setChecked(CheckBox2, record.alwaysOnTop(), [this] { CheckBox2Click(); });
  ApplyStayOnTop();
  DirectoryEdit1->setText(record.playlistFolder());
  DirectoryEdit2->setText(record.mediaFolder());
  set_from_code::setChecked(CheckBox1, record.minimizeToTray());
  set_from_code::selectItem(RadioGroup1Buttons, record.screenSize(), [this] { RadioGroup1Click(); });
  SpinEdit1->setValue(record.userWidth());
  SpinEdit2->setValue(record.userHeight());
  set_from_code::selectItem(RadioGroup2Buttons, record.screenPosition(), [this] { RadioGroup2Click(); });
  SpinEdit3->setValue(record.userX());
  SpinEdit4->setValue(record.userY());
}

void TForm5::TellIfNotStored(bool stored, const QString& value) {
  // The user is told once per value, not per field: the same text refused again, or by a second
  // field, brings no further message.
  if (stored || toldNotStored_.contains(value)) return;
  toldNotStored_.insert(value);
  const language::Row& text = language::nameNotStoredText();
  context_.dialogs.message(nullptr, QStringLiteral("Mirtel Quorin"),
                               (languageChoice() == language::English ? text.english : text.russian).arg(value),
                               MessageButtons::Ok, MessageIcon::Warning);
}

namespace {
// A value for a field of the record, or "Range check error".
int checked(int value, int highest) {
  // Both ends are allowed: with a highest of 255, 255 passes and 256 throws. Without the check,
  // the cast to uint8_t would turn 256 into 0.
  if (value < 0 || value > highest) throw errors::rangeCheck();
  return value;
}
}  // namespace

void TForm5::CollectSettings() {
  SettingsRecord& record = context_.settings;
  TForm2* playlist = playlist_;
  // One list is enough to read, as ApplySettings gives both the same family and size.
  const QFont font = playlist->ListBox1->font();

  TellIfNotStored(record.setFontName(font.family()), font.family());
  record.setFontSize(uint8_t(checked(font_size::points(font), 255)));
  record.setLanguageIndex(uint8_t(checked(languageChoice(), 255)));
  // For a list without a file name this is the last playlist that could not be opened at start, so
  // its name is not lost from the settings.
  const QString last = playlist->playlistToRemember();
  TellIfNotStored(record.setLastPlaylist(last), last);
  TellIfNotStored(record.setPlaylistFolder(DirectoryEdit1->text()), DirectoryEdit1->text());
  TellIfNotStored(record.setMediaFolder(DirectoryEdit2->text()), DirectoryEdit2->text());
  record.setAlwaysOnTop(CheckBox2->isChecked());
  record.setMinimizeToTray(CheckBox1->isChecked());
  record.setScreenSize(uint8_t(checked(screenSizeChoice(), 255)));
  record.setUserWidth(uint16_t(checked(userWidth(), 65535)));
  record.setUserHeight(uint16_t(checked(userHeight(), 65535)));
  record.setScreenPosition(uint8_t(checked(screenPositionChoice(), 255)));
  // The record holds positions unsigned, so an X of -10 throws here, and the fields set above keep
  // their new values.
  record.setUserX(uint16_t(checked(userX(), 65535)));
  record.setUserY(uint16_t(checked(userY(), 65535)));
  // The reserved fields are overwritten on each collection, so nothing a record held in them is
  // carried on.
  for (int i = 0; i < 4; ++i) {
    record.setReservedWord(i, 0);
    record.setReservedByte(i, 0);
  }
  for (int i = 0; i < 4; ++i) record.setReservedText(i, QStringLiteral("Reserv"));
}
