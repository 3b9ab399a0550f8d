// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/entry_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"
#include "platform/desktop/line_edit_font.h"
#include "playlist/list_box.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"
#include "settings/settings_record.h"

// Builds one window that is shown and hidden again for every insert or edit, and carries the typed
// texts into the playlist. The commands of TForm2 at the end open it, set EntryDialogMode and
// disable the playlist window. OK, cancel and a browse for several files all end in finish(),
// which undoes that state. setPlaylistWindow must have been called before OK or a several-file
// browse, as both use playlist_ directly.
TForm3::TForm3(const EntryDialogContext& context) : QDialog(nullptr), context_(context) {
  setObjectName(QStringLiteral("TForm3"));
  setModal(false);
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setGeometry(249, 142, 317, 164);

  Label1 = new QLabel(QStringLiteral("Полный путь к файлу"), this);
  Label1->setGeometry(8, 8, 250, 16);
  {
    const fonts::LineEditFont layout(this);
    Edit1 = new QLineEdit(this);
  }
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 26, 270, 21);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("..."));
  SpeedButton1->setToolTip(QStringLiteral("Browse..."));
  SpeedButton1->setGeometry(284, 26, 25, 21);
  Label2 = new QLabel(QStringLiteral("Комментарии, описание"), this);
  Label2->setGeometry(8, 56, 250, 16);
  {
    const fonts::LineEditFont layout(this);
    Edit2 = new QLineEdit(this);
  }
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setGeometry(8, 74, 301, 21);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(60, 120, 90, 25);
  Button2 = new QPushButton(QStringLiteral("Отказ"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(170, 120, 90, 25);
  setTabOrder(Edit1, Edit2);

  // Enter in either field is OK; neither button is a default button, so one
  // Enter never runs OK twice.
  Button1->setAutoDefault(false);
  Button2->setAutoDefault(false);
  // The context holds references, so the dialogs, error report and settings must outlive this
  // window.
  ErrorReport& e = context_.errors;
  connect(Edit1, &QLineEdit::returnPressed, this, e.slot([this] { Button1Click(); }));
  connect(Edit2, &QLineEdit::returnPressed, this, e.slot([this] { Button1Click(); }));
  connect(Button1, &QPushButton::clicked, this, e.slot([this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, e.slot([this] { Button2Click(); }));
  connect(SpeedButton1, &QToolButton::clicked, this, e.slot([this] { SpeedButton1Click(); }));
}

TForm3::~TForm3() = default;

namespace {
const QString kLineBreakRefused =
    QStringLiteral("Путь и описание должны быть одной строкой: уберите из них переводы строки.");

// A line of the file ends at CR or LF and its text at NUL: an entry holding one
// would not come back from a save.
bool breaksALine(const QString& text) {
  // Looks at the whole text, so a break in the middle, as in "a\nb", is found after the trailing
  // ones have been cut.
  for (const QChar c : text)
    if (c == u'\r' || c == u'\n' || c == QChar(0)) return true;
  return false;
}

// A paste brings the line break at its end along; it goes, as do the blanks
// before it in the path.
QString withoutTrailingBreaks(const QString& text, bool blanksToo) {
  // Walks back from the end to the last character worth keeping. The path "a.mp3 \r\n" becomes
  // "a.mp3", while the description "live \n" keeps its blank and becomes "live ". A text made up
  // of breaks alone comes back empty.
  qsizetype end = text.size();
  while (end > 0) {
    const QChar c = text.at(end - 1);
    if (c != u'\r' && c != u'\n' && !(blanksToo && c == u' ')) break;
    --end;
  }
  return text.left(end);
}
}  // namespace

void TForm3::finish() {
  // With the mode at 0, neither branch of Button1Click touches an entry. The null test lets cancel
  // run before a playlist window has been set.
  EntryDialogMode = 0;
  if (playlist_) playlist_->setEnabled(true);
  hide();
}

void TForm3::Button1Click() {
  const QString path = withoutTrailingBreaks(Edit1->text(), true);
  if (path != Edit1->text()) Edit1->setText(path);
  const QString description = withoutTrailingBreaks(Edit2->text(), false);
  // The trimmed text must go back into the field, because the calls that store the entry below
  // read Edit2 again and not this local copy.
  if (description != Edit2->text()) Edit2->setText(description);
  if (breaksALine(path) || breaksALine(description)) {
    refuseLineBreaks();  // the dialog stays open for the text to be mended
    return;
  }
  TForm2* form = playlist_;
  form->setEnabled(true);
  form->PlaylistChanged = PlaylistChanged::Yes;
  ListBox* paths = form->ListBox1;
  ListBox* descriptions = form->ListBox2;

  // An empty path stores nothing in either mode, but the dialog still closes.
  if (EntryDialogMode == 1 && !path.isEmpty()) {
    if (form->entryCount() == 0) {
      form->Playlist->insertEntry(0, path, Edit2->text());
      paths->setSelected(0, true);
    } else {
      // Before the entry at the caret; with no caret, at the top.
      const int c = std::max(0, paths->itemIndex());
      // With the caret at 3 the new entry becomes row 3 and the old one moves to row 4; a caret of
      // -1 gives row 0.
      form->Playlist->insertEntry(c, path, Edit2->text());
      paths->setItemIndex(c);
      descriptions->setItemIndex(c);
      // The entry pushed down to c + 1 gives up its selection to the new one at c.
      paths->setSelected(c + 1, false);
      paths->setSelected(c, true);
    }
    // The insert command does not clear the fields when it opens the dialog, so they are emptied
    // here for the next use.
    Edit1->clear();
    Edit2->clear();
    form->SetCounterFromCaret(paths);
  } else if (EntryDialogMode == 2 && !path.isEmpty() && EditIndex >= 0 && EditIndex < form->entryCount()) {
    // EditIndex was taken when the dialog opened, so the condition above tests it against the
    // present count; an index past the end writes nothing.
    form->Playlist->setEntry(EditIndex, path, Edit2->text());
    Edit1->clear();
    Edit2->clear();
    paths->setSelected(EditIndex, true);
  }
  finish();
}

void TForm3::Button2Click() {
  // The playlist was not touched while the user typed, so dropping the two texts is enough to
  // cancel.
  Edit1->clear();
  Edit2->clear();
  finish();
}

void TForm3::SpeedButton1Click() {
  FileDialogRequest request;
  request.folder = context_.settings.mediaFolder();
  request.multiple = true;
  const FileDialogResult result = context_.dialogs.openFile(this, request);
  if (!result.accepted || result.files.isEmpty()) return;
  if (result.files.size() == 1) {
    // A single file just fills the path field: the dialog stays open, the description is kept, and
    // OK does the storing and the line break check.
    Edit1->setText(result.files.first());
    return;
  }
  // Every name is checked before the first is appended, so one refused name leaves the list and
  // the dialog as they were.
  for (const QString& file : result.files) {
    if (breaksALine(file)) {
      refuseLineBreaks();
      return;
    }
  }
  // Several files go straight to the end of the list, whatever the mode.
  TForm2* form = playlist_;
  // Both lists must have the same length: three files go in with three one-blank descriptions. An
  // entry being edited keeps its old texts.
  form->Playlist->appendEntries(result.files, QStringList(result.files.size(), QStringLiteral(" ")));
  Edit1->clear();
  Edit2->clear();
  form->PlaylistChanged = PlaylistChanged::Yes;
  finish();
}

void TForm3::refuseLineBreaks() {
  context_.dialogs.message(this, QStringLiteral("Mirtel Quorin"), kLineBreakRefused, MessageButtons::Ok,
                               MessageIcon::Warning);
}

void TForm3::closeEvent(QCloseEvent* event) {
  // Closing by the window frame takes the same path as the cancel button, so the playlist window
  // is enabled again before the event is accepted.
  context_.errors.run([this] { Button2Click(); });
  event->accept();
}

void TForm3::reject() {
  // The base reject() is not called; finish() does the hiding, and the dialog's rejected signal is
  // not sent.
  context_.errors.run([this] { Button2Click(); });
}

void TForm2::SpeedButton4Click() {
  TForm3* dialog = &context.entryDialog;
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  dialog->Edit1->setFocus();
  dialog->setWindowTitle(QStringLiteral("Quorin - вставка в PLAYLIST"));
  dialog->EntryDialogMode = 1;
  // Stays in force after this method returns, since show() does not wait; finish() is what lifts
  // it.
  setEnabled(false);
}

void TForm2::SpeedButton7Click() {
  TForm3* dialog = &context.entryDialog;
  // Reset before the selection is looked at, so that falling back to insert leaves no index from
  // an earlier edit.
  dialog->EditIndex = -1;
  const std::vector<int> rows = ListBox1->selectedRows();
  if (rows.empty()) {
    SpeedButton4Click();
    return;
  }
  // With several entries selected the last one is edited.
  const int index = rows.back();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  dialog->Edit1->setFocus();
  dialog->setWindowTitle(QStringLiteral("Quorin - Редактирование PLAYLISTa"));
  setEnabled(false);
  dialog->EntryDialogMode = 2;
  // The fields get copies of the entry's texts; the list itself changes when OK calls setEntry
  // with EditIndex.
  dialog->Edit1->setText(ListBox1->item(index));
  dialog->Edit2->setText(ListBox2->item(index));
  dialog->EditIndex = index;
}
