// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/language_tables.h"
#include "settings/qt_translations.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "app/main_window.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"

namespace language {

// Holds the interface texts in two languages and puts the chosen one on the controls.
// ApplyLanguage reads the language from the options dialog's radio group and walks the text table
// beside a list of targets: row i goes to target i, so the two lists must keep the same order and
// length. A target says whether its text becomes a hint or a visible caption, and setHint or
// setText writes it. The playlist window must have been handed to the dialog before ApplyLanguage
// runs, because its controls are reached through playlist_.
const std::array<Row, RowCount>& rows() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. RowCount fixes the size: an extra row does not compile, but a missing one does and
  // leaves empty strings at the end.
  static const std::array<Row, RowCount> table = {{
      // The main window's hints.
      {QStringLiteral("\"Бесконечное\" воспроизведение по кругу"), QStringLiteral("Circle playback")},
      {QStringLiteral("Открыть/закрыть PLAYLIST"), QStringLiteral("Show\\hide PLAYLIST")},
      {QStringLiteral("О программе"), QStringLiteral("About...")},
      {QStringLiteral("Предыдущее"), QStringLiteral("Previous")},
      {QStringLiteral("Следующее"), QStringLiteral("Next")},
      {QStringLiteral("Отмотать назад"), QStringLiteral("Step back")},
      {QStringLiteral("Подмотать вперед"), QStringLiteral("Step forward")},
      {QStringLiteral("Воспроизведение"), QStringLiteral("Play")},
      {QStringLiteral("Пауза"), QStringLiteral("Pause")},
      {QStringLiteral("СТОП"), QStringLiteral("STOP")},
      {QStringLiteral("Настройки"), QStringLiteral("Options")},
      {QStringLiteral("Единственная"), QStringLiteral("Single")},
      {QStringLiteral("Громкость"), QStringLiteral("Volume")},
      // The playlist window's hints.
      {QStringLiteral("Загрузить список произведений"), QStringLiteral("Load PLAYLIST")},
      {QStringLiteral("Сохранить список произведений"), QStringLiteral("Save PLAYLIST")},
      {QStringLiteral("Сохранить список произведений под иным именем"), QStringLiteral("Save PLAYLIST as ... ")},
      {QStringLiteral("Вставить строку (строки) в список произведений"), QStringLiteral("Insert string(s) to PLAYLIST")},
      {QStringLiteral("Удалить строку"), QStringLiteral("Delete string(s) from PLAYLIST")},
      {QStringLiteral("Шрифт"), QStringLiteral("Font")},
      {QStringLiteral("Корректировать строку в списке произведений"), QStringLiteral("Edit string on PLAYLIST")},
      {QStringLiteral("Найти в списке"), QStringLiteral("Find in PLAYLIST")},
      {QStringLiteral("Новый список произведений"), QStringLiteral("New PLAYLIST")},
      {QStringLiteral("Переместить ВВЕРХ"), QStringLiteral("Move UP")},
      {QStringLiteral("Переместить ВНИЗ"), QStringLiteral("Mive DOWN")},
      {QStringLiteral("Загрузка листов подобных WinAmp-овским"), QStringLiteral("Load WinAmp-s PLAYLIST")},
      {QStringLiteral("Сортировка по путям"), QStringLiteral("Sorting by pathes")},
      {QStringLiteral("Сортировка по описаниям"), QStringLiteral("Sorting by descriptions")},
      // The options dialog's captions and items.
      {QStringLiteral("Опускать в трей"), QStringLiteral("To Tray")},
      {QStringLiteral("Всегда на поверхности"), QStringLiteral("Always on top")},
      {QStringLiteral("Размер экрана"), QStringLiteral("Screen size")},
      {QStringLiteral("Стандарт"), QStringLiteral("Standart")},
      {QStringLiteral("Полный"), QStringLiteral("Full")},
      {QStringLiteral("Пользователя"), QStringLiteral("User")},
      {QStringLiteral("Положение экрана"), QStringLiteral("Screen location")},
      {QStringLiteral("Слева вверху"), QStringLiteral("Left top")},
      {QStringLiteral("Центр"), QStringLiteral("Center")},
      {QStringLiteral("Пользователя"), QStringLiteral("User")},
      {QStringLiteral("Language/Язык"), QStringLiteral("Language/Язык")},
      {QStringLiteral("Русский"), QStringLiteral("Russian")},
      {QStringLiteral("English"), QStringLiteral("English")},
      {QStringLiteral("Путь к файлам плей-листов (QRL-файлам)"), QStringLiteral("Path to play-lists (QRL-files)")},
      {QStringLiteral("Путь к мультимедиа файлам"), QStringLiteral("Path to multimedia files")},
      {QStringLiteral("Сохранить"), QStringLiteral("Save")},
      {QStringLiteral("Закрыть"), QStringLiteral("Cancel")},
  }};
  return table;
}

// Kept out of rows() because it belongs to a message and not to a control, so it has no target to
// pair with. Both versions must keep %1, where the name goes.
const Row& nameNotStoredText() {
  static const Row text{
      QStringLiteral("Это имя длиннее 255 байт, отведённых ему в файле настроек, и потому не сохранено:\n%1"),
      QStringLiteral("This name is longer than the 255 bytes the settings file holds for it, so it is not stored:\n%1")};
  return text;
}
}  // namespace language

namespace {
// Where one row's text goes: a control's hint, or the text shown on it.
struct Target {
  // Hint goes through setHint and Text through setText; the kind is stated per target because a
  // button can take either one.
  enum Kind { Hint, Text } kind;
  QWidget* widget;
};

// The hint doubles as the accessible name, so a screen reader announces the control in the same
// language as its tooltip.
void setHint(QWidget* widget, const QString& text) {
  widget->setToolTip(text);
  widget->setAccessibleName(text);
}

// Finds the right setter from the widget's run-time type. Check boxes, radio buttons and push
// buttons all pass through the QAbstractButton branch; a widget of another type is left unchanged
// without any message, so a new kind of target needs its own branch.
void setText(QWidget* widget, const QString& text) {
  if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    // Only the text: the selection stays and no click handling runs.
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
    // The dialog's labels are placed by move() and have no layout to resize them, so the label is
    // fitted to the new text here; a longer translation could otherwise be cut off.
    label->adjustSize();
  }
}
}  // namespace

// Rewrites every text in the table on each run, whatever was shown before, so it can be called
// repeatedly and in either direction between the languages.
void TForm5::ApplyLanguage() {
  const int language = languageChoice();
  // checkedId() gives -1 when no item is checked; the texts then stay as they are. Past this test
  // the language is one of the two, which lets the loop treat "not Russian" as English.
  if (language != language::Russian && language != language::English) return;
  qt_translations::follow(language);
  TForm1* main = &main_;
  TForm2* playlist = playlist_;
  using K = Target::Kind;
  // Entries match rows() by position, not by wording: "Пользователя" occurs twice there, once for
  // the size group and once for the position group. The 13 main window hints take indexes 0 to 12,
  // the 14 playlist hints 13 to 26 and the 17 dialog texts 27 to 43. A new text needs its row and
  // its target at the same index, and RowCount raised by one.
  const std::array<Target, language::RowCount> targets = {{
      {K::Hint, main->SpeedButton1},      {K::Hint, main->SpeedButton2},      {K::Hint, main->SpeedButton3},
      {K::Hint, main->SpeedButton4},      {K::Hint, main->SpeedButton5},      {K::Hint, main->SpeedButton6},
      {K::Hint, main->SpeedButton7},      {K::Hint, main->SpeedButton8},      {K::Hint, main->SpeedButton9},
      {K::Hint, main->SpeedButton10},     {K::Hint, main->SpeedButton11},     {K::Hint, main->SpeedButton12},
      {K::Hint, main->TrackBar2},
      {K::Hint, playlist->SpeedButton1},  {K::Hint, playlist->SpeedButton2},  {K::Hint, playlist->SpeedButton3},
      {K::Hint, playlist->SpeedButton4},  {K::Hint, playlist->SpeedButton5},  {K::Hint, playlist->SpeedButton6},
      {K::Hint, playlist->SpeedButton7},  {K::Hint, playlist->SpeedButton8},  {K::Hint, playlist->SpeedButton9},
      {K::Hint, playlist->Button8},       {K::Hint, playlist->Button9},       {K::Hint, playlist->SpeedButton12},
      {K::Hint, playlist->SpeedButton13}, {K::Hint, playlist->SpeedButton14},
      {K::Text, CheckBox1},
      {K::Text, CheckBox2},
      {K::Text, RadioGroup1},
      {K::Text, RadioGroup1Buttons->button(0)},
      {K::Text, RadioGroup1Buttons->button(1)},
      {K::Text, RadioGroup1Buttons->button(2)},
      {K::Text, RadioGroup2},
      {K::Text, RadioGroup2Buttons->button(0)},
      {K::Text, RadioGroup2Buttons->button(1)},
      {K::Text, RadioGroup2Buttons->button(2)},
      {K::Text, RadioGroup3},
      {K::Text, RadioGroup3Buttons->button(0)},
      {K::Text, RadioGroup3Buttons->button(1)},
      {K::Text, Label5},
      {K::Text, Label6},
      {K::Text, Button1},
      {K::Text, Button3},
  }};
  const auto& rows = language::rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const QString& text = language == language::Russian ? rows[i].russian : rows[i].english;
    // For i = 27 the row is "Опускать в трей" / "To Tray" and the target is CheckBox1 with kind
    // Text, so the caption changes; i = 12 gives TrackBar2 the volume hint instead.
    if (targets[i].kind == K::Hint) setHint(targets[i].widget, text);
    else setText(targets[i].widget, text);
  }
}
