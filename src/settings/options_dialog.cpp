// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QShowEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "platform/desktop/dialogs.h"
#include "platform/error_guard.h"
#include "platform/desktop/line_edit_font.h"
#include "playlist/playlist_window.h"
#include "settings/set_from_code.h"

// Builds the options dialog and carries the user's choices to the other windows. The constructor
// creates the controls and then connects them to their handlers, which run through the context's
// ErrorReport. Always-on-top and the language take effect as soon as they are changed, while the
// size and position choices decide which number fields are enabled. Save collects the controls
// into the record and writes it to the file; Close, Escape and the close box apply the record
// again, which drops unsaved changes. The dialog is hidden rather than destroyed, so the accessors
// can read its controls at any time.
TForm5::TForm5(const OptionsDialogContext& context, TForm1& mainWindow)
    : QDialog(nullptr), context_(context), main_(mainWindow) {
  setObjectName(QStringLiteral("TForm5"));
  setWindowTitle(QStringLiteral("Options"));
  setModal(false);
  // No title-bar buttons: the dialog is left through its two buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  // The size goes with the fixed coordinates in buildControls: the lowest bevel ends at 259 + 33 =
  // 292 and the widest at 3 + 302 = 305, which leaves a margin of 3 pixels on both sides.
  setFixedSize(308, 295);
  move(265, 171);
  {
    const fonts::LineEditFont layout(this);
    buildControls();
  }
  // Connected only after building, because makeGroup already checks an item in each group. With
  // the language group bound by then, that would run ApplyLanguage while playlist_ is still null.
  bindControls();
}

TForm5::~TForm5() = default;

namespace {
// Makes a titled group of radio buttons and hands its QButtonGroup back through the buttons
// parameter. The box owns both the radios and the button group, so they go when it does.
QGroupBox* makeGroup(QWidget* parent, const QString& title, const QStringList& items, QButtonGroup*& buttons,
                     Qt::Orientation orientation = Qt::Vertical) {
  auto* group = new QGroupBox(title, parent);
  QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(group))
                                                   : static_cast<QBoxLayout*>(new QHBoxLayout(group));
  layout->setContentsMargins(6, 2, 6, 2);
  layout->setSpacing(orientation == Qt::Vertical ? 0 : 6);
  buttons = new QButtonGroup(group);
  for (int i = 0; i < items.size(); ++i) {
    auto* radio = new QRadioButton(items[i], group);
    // The id is the item's place in the list, and the choice accessors return it: "Полный", second
    // in the size list, gives 1. Reordering the items would change the meaning of the numbers the
    // handlers test.
    buttons->addButton(radio, i);
    layout->addWidget(radio);
  }
  // One item is checked from the start, so checkedId() has a real id to return instead of -1. The
  // list must not be empty, since button(0) would then be null.
  buttons->button(0)->setChecked(true);
  return group;
}

QFrame* makeBevel(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(QString::fromLatin1(name));
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);  // lowered
  bevel->setGeometry(x, y, w, h);
  return bevel;
}

// A width of 50 leaves 50 - 2 * 2 - 10 - 5 = 31 pixels for the digits by NumberField's own
// reckoning, and it shrinks its font towards that room.
NumberField* makeSpin(QWidget* parent, int x, int y) {
  auto* spin = new NumberField(parent);
  spin->setGeometry(x, y, 50, 22);
  return spin;
}
}  // namespace

// Everything but the radio buttons is placed by fixed pixel coordinates. The order of creation
// also sets the Tab order, so moving a block changes how the keyboard walks through the dialog.
// ApplyLanguage later replaces the captions it has rows for; "Hor", "Vert", "X" and "Y" have none
// and stay.
void TForm5::buildControls() {
  // The bevels first, so that they lie behind the controls they frame.
  Bevel1 = makeBevel(this, "Bevel1", 3, 3, 156, 45);
  Bevel2 = makeBevel(this, "Bevel2", 3, 50, 161, 108);
  Bevel3 = makeBevel(this, "Bevel3", 166, 50, 139, 108);
  Bevel4 = makeBevel(this, "Bevel4", 3, 160, 302, 97);
  Bevel5 = makeBevel(this, "Bevel5", 3, 259, 302, 33);

  CheckBox1 = new QCheckBox(QStringLiteral("Опускать в трей"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(9, 9, 112, 17);
  CheckBox2 = new QCheckBox(QStringLiteral("Всегда на поверхности"), this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setGeometry(9, 27, 148, 17);

  // Two rows of radios do not fit the group's height below its title: side by side.
  RadioGroup3 = makeGroup(this, QStringLiteral("Language/Язык"),
                          {QStringLiteral("Русский"), QStringLiteral("English")}, RadioGroup3Buttons, Qt::Horizontal);
  RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
  RadioGroup3->setGeometry(162, -1, 145, 49);
  RadioGroup1 = makeGroup(this, QStringLiteral("Размер экрана"),
                          {QStringLiteral("Стандарт"), QStringLiteral("Полный"), QStringLiteral("Пользователя")},
                          RadioGroup1Buttons);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setGeometry(9, 52, 115, 72);
  RadioGroup2 = makeGroup(this, QStringLiteral("Положение экрана"),
                          {QStringLiteral("Слева вверху"), QStringLiteral("Центр"), QStringLiteral("Пользователя")},
                          RadioGroup2Buttons);
  RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
  RadioGroup2->setGeometry(174, 54, 115, 70);

  SpinEdit1 = makeSpin(this, 9, 130);
  Label1 = new QLabel(QStringLiteral("Hor"), this);
  Label1->move(60, 135);
  SpinEdit2 = makeSpin(this, 84, 130);
  Label2 = new QLabel(QStringLiteral("Vert"), this);
  Label2->move(135, 135);
  SpinEdit3 = makeSpin(this, 168, 130);
  Label3 = new QLabel(QStringLiteral("X"), this);
  Label3->move(225, 135);
  SpinEdit4 = makeSpin(this, 240, 130);
  Label4 = new QLabel(QStringLiteral("Y"), this);
  Label4->move(294, 135);

  Label5 = new QLabel(QStringLiteral("Путь к файлам плей-листов (QRL-файлам) "), this);
  Label5->move(15, 165);
  DirectoryEdit1 = new QLineEdit(this);
  DirectoryEdit1->setGeometry(5, 183, 273, 21);
  DirectoryEdit1Button = new QToolButton(this);
  DirectoryEdit1Button->setText(QStringLiteral("..."));
  DirectoryEdit1Button->setGeometry(279, 183, 23, 21);
  Label6 = new QLabel(QStringLiteral("Путь к мультимедиа файлам"), this);
  Label6->move(15, 213);
  DirectoryEdit2 = new QLineEdit(this);
  DirectoryEdit2->setGeometry(5, 231, 273, 21);
  DirectoryEdit2Button = new QToolButton(this);
  DirectoryEdit2Button->setText(QStringLiteral("..."));
  DirectoryEdit2Button->setGeometry(279, 231, 23, 21);

  Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(18, 264, 120, 25);
  Button3 = new QPushButton(QStringLiteral("Закрыть"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setGeometry(174, 264, 120, 25);
  // Neither button is the dialog's default: Enter in a field runs nothing.
  for (QPushButton* button : {Button1, Button3}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

// CheckBox1 and the number and folder fields get no connection here: changing them has no
// immediate effect, and their values are read when needed.
void TForm5::bindControls() {
  ErrorReport& e = context_.errors;
  // Every change the user makes, by the mouse, the keys or a screen reader's
  // toggle action (which sets the state without a click), runs the click
  // handling; a click on the item already chosen changes nothing.
  connect(CheckBox2, &QCheckBox::toggled, this, e.slot([this] { CheckBox2Click(); }));
  const auto onChoice = [this, &e](QButtonGroup* group, void (TForm5::*handler)()) {
    // A new choice sends this signal twice, with false for the item left and true for the item
    // taken; testing chosen makes the handler run once.
    connect(group, &QButtonGroup::idToggled, this, [this, &e, handler](int, bool chosen) {
      if (chosen) e.run([this, handler] { (this->*handler)(); });
    });
  };
  onChoice(RadioGroup1Buttons, &TForm5::RadioGroup1Click);
  onChoice(RadioGroup2Buttons, &TForm5::RadioGroup2Click);
  onChoice(RadioGroup3Buttons, &TForm5::RadioGroup3Click);
  connect(Button1, &QPushButton::clicked, this, e.slot([this] { Button1Click(); }));
  connect(Button3, &QPushButton::clicked, this, e.slot([this] { Button3Click(); }));
  connect(DirectoryEdit1Button, &QToolButton::clicked, this, e.slot([this] { DirectoryEdit1ButtonClick(); }));
  connect(DirectoryEdit2Button, &QToolButton::clicked, this, e.slot([this] { DirectoryEdit2ButtonClick(); }));
}

void TForm5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, such as a restore after minimising, and does
  // not count as opening the dialog.
  if (!event->spontaneous()) context_.errors.run([this] { FormShow(); });
}

// QDialog's own reject() is not called, so closing goes through Button3Click alone and no
// rejected() or finished() signal is sent.
void TForm5::reject() { context_.errors.run([this] { Button3Click(); }); }

// Enter is accepted here in every case, so it never reaches QDialog's default-button handling. The
// "..." buttons are QToolButtons, not QPushButtons, so Enter does nothing on them.
void TForm5::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) button->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape: reject()
}

namespace {
void enableField(QSpinBox* field, QLabel* label, bool enabled) {
  field->setEnabled(enabled);
  label->setEnabled(enabled);
}
}  // namespace

// Only greys fields out, never enables them; that is left to the radio handlers. With position 1,
// for example, X and Y are disabled whatever state they were in.
void TForm5::FormShow() {
  const int position = screenPositionChoice();
  if (position == 0 || position == 1) {
    enableField(SpinEdit3, Label3, false);
    enableField(SpinEdit4, Label4, false);
  }
  const int size = screenSizeChoice();
  if (size == 0 || size == 1) {
    enableField(SpinEdit1, Label1, false);
    enableField(SpinEdit2, Label2, false);
  }
}

void TForm5::ApplyStayOnTop() {
  main_.SetStayOnTopStyle(CheckBox2->isChecked());
}

// The order matters: the style change comes first, then the playlist is hidden again if
// PlaylistShown says it should not be seen, and the dialog is raised last so that it ends up in
// front. playlist_ is tested because it is null until setPlaylistWindow is called.
void TForm5::CheckBox2Click() {
  ApplyStayOnTop();
  if (playlist_ && main_.PlaylistShown == 0) playlist_->hide();
  // The main window came back as a new window; the user is still here.
  if (isVisible()) {
    raise();
    activateWindow();
  }
}

// Keeps the size and position groups consistent, then sets the fields. Going to standard size
// while the position is centred first moves the position to left top. Full size (1) then greys
// Hor, Vert, the position group, X and Y together; user size (2) opens them.
void TForm5::RadioGroup1Click() {
  if (screenPositionChoice() == 1 && screenSizeChoice() == 0)
    set_from_code::selectItem(RadioGroup2Buttons, 0, [this] { RadioGroup2Click(); });
  const int size = screenSizeChoice();  // 0 standard, 1 full, 2 user
  if (size < 0 || size > 2) return;
  const bool sizeFields = size == 2;
  const bool position = size != 1;  // a maximised window has no place of its own
  enableField(SpinEdit1, Label1, sizeFields);
  enableField(SpinEdit2, Label2, sizeFields);
  RadioGroup2->setEnabled(position);
  enableField(SpinEdit3, Label3, position);
  enableField(SpinEdit4, Label4, position);
}

void TForm5::RadioGroup2Click() {
  // Standard size with a centred position is never kept.
  if (screenPositionChoice() == 1 && screenSizeChoice() == 0)
    set_from_code::selectItem(RadioGroup2Buttons, 0, [this] { RadioGroup2Click(); });
  // Read again after the possible correction: picking the centre at standard size arrives here as
  // 0, which greys X and Y. With user size the centre stays 1, and they are greyed as well.
  const int position = screenPositionChoice();  // 0 left top, 1 centre, 2 user
  if (position < 0 || position > 2) return;
  enableField(SpinEdit3, Label3, position == 2);
  enableField(SpinEdit4, Label4, position == 2);
}

// The new language shows at once but is not stored until Save; closing without it applies the
// record again.
void TForm5::RadioGroup3Click() { ApplyLanguage(); }

// Collecting must come before writing, as the file is written from the record. If either step
// throws, the lines below are skipped: the dialog stays open and keepStoredRecord keeps its value.
void TForm5::Button1Click() {
  CollectSettings();
  WriteSettingsFile();
  // The record in memory is now what the file holds.
  keepStoredRecord = false;
  hide();
}

// Also the path taken by reject(). The record still holds the last applied or saved values, so
// applying it undoes what was changed in the controls since.
void TForm5::Button3Click() {
  ApplySettings();
  hide();
}

void TForm5::DirectoryEdit1ButtonClick() {
  // Without a chosen folder the field keeps its text.
  if (auto folder = context_.dialogs.chooseFolder(this, DirectoryEdit1->text())) DirectoryEdit1->setText(*folder);
}

void TForm5::DirectoryEdit2ButtonClick() {
  if (auto folder = context_.dialogs.chooseFolder(this, DirectoryEdit2->text())) DirectoryEdit2->setText(*folder);
}

// These accessors read the controls and not the record, so other windows see a change before it is
// saved.
bool TForm5::minimizeToTray() const { return CheckBox1->isChecked(); }
bool TForm5::alwaysOnTop() const { return CheckBox2->isChecked(); }
int TForm5::screenSizeChoice() const { return RadioGroup1Buttons->checkedId(); }
int TForm5::screenPositionChoice() const { return RadioGroup2Buttons->checkedId(); }
int TForm5::languageChoice() const { return RadioGroup3Buttons->checkedId(); }
// An empty field counts as 0 and no limits are applied here, so a caller may get zero or a
// negative number.
int TForm5::userWidth() const { return SpinEdit1->number(); }
int TForm5::userHeight() const { return SpinEdit2->number(); }
int TForm5::userX() const { return SpinEdit3->number(); }
int TForm5::userY() const { return SpinEdit4->number(); }
