// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/desktop/pictures.h"
#include "platform/error_guard.h"
#include "playlist/list_box.h"
#include "playlist/move_button.h"
#include "playlist/playlist_model.h"

using pictures::Picture;

// Builds the playlist window, connects its controls and keeps its two lists in step. The controls
// have to be built before they are bound, since connecting uses the pointers that building fills
// in. Both lists draw on one model and one selection, so only the caret, the top line and the
// counter are carried across, in answer to the lists' signals. The handlers run through
// context.errors. Closing the window announces it and hides the window, which lives on with its
// entries.
TForm2::TForm2(const PlaylistWindowContext& windowContext) : QWidget(nullptr), context(windowContext) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(QStringLiteral("Quorin - PlayList"));
  setWindowIcon(pictures::icon(Picture::Program));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  move(186, 217);
  resize(456, 384);
  buildControls();
  bindControls();
}

// The controls, the model and the selection hang in this window's Qt object tree, so QWidget's
// destructor deletes them and nothing is freed by hand.
TForm2::~TForm2() = default;

namespace {
// The parent owns the button. The hint serves as the accessible name too, because the button
// carries a picture and no text.
QToolButton* makeToolButton(QWidget* parent, const char* name, Picture picture, const QString& hint,
                            int width = 25) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);
  button->setFixedSize(width, 30);
  button->setIcon(pictures::icon(picture));
  // The picture leaves 4 pixels of the width free and is never wider than 20: a width of 25 gives
  // min(21, 20) = 20, a narrow one of 16 gives 12.
  button->setIconSize(QSize(std::min(width - 4, 20), 20));
  // Without focus of its own, a click on the button leaves the keyboard with the list, which goes
  // on getting the keys.
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  return button;
}

MoveButton* makeMoveButton(QWidget* parent, const char* name, Picture picture, const QString& hint) {
  auto* button = new MoveButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  // Two of these stacked without spacing are 2 * 15 = 30 high, the height of one tool button.
  button->setFixedSize(65, 15);
  button->setIcon(pictures::icon(picture));
  button->setIconSize(QSize(12, 12));
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  return button;
}
}  // namespace

void TForm2::buildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildToolStrip());

  auto* bottomLine = new QFrame(this);  // Bevel1, the strip's bottom line
  bottomLine->setObjectName(QStringLiteral("Bevel1"));
  bottomLine->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  layout->addWidget(bottomLine);

  // Stretch 1 gives the lists all the height the window gains; the strip above has a fixed height.
  layout->addWidget(buildLists(), 1);
}

QFrame* TForm2::buildToolStrip() {
  ToolStrip = new QFrame(this);
  ToolStrip->setObjectName(QStringLiteral("ToolStrip"));
  // 34 is the 30 of a button plus the layout's margins of 2 above and 2 below.
  ToolStrip->setFixedHeight(34);
  auto* strip = new QHBoxLayout(ToolStrip);
  strip->setContentsMargins(2, 2, 2, 2);
  strip->setSpacing(1);

  SpeedButton1 = makeToolButton(ToolStrip, "SpeedButton1", Picture::Load, QStringLiteral("Загрузить список произведений"));
  SpeedButton2 = makeToolButton(ToolStrip, "SpeedButton2", Picture::Save, QStringLiteral("Сохранить список произведений"));
  SpeedButton3 = makeToolButton(ToolStrip, "SpeedButton3", Picture::SaveAs,
                                QStringLiteral("Сохранить список произведений под иным именем"));
  SpeedButton4 = makeToolButton(ToolStrip, "SpeedButton4", Picture::Insert,
                                QStringLiteral("Вставить строку (строки) в список произведений"));
  SpeedButton7 = makeToolButton(ToolStrip, "SpeedButton7", Picture::Edit,
                                QStringLiteral("Корректировать строку в списке произведений"));
  SpeedButton5 = makeToolButton(ToolStrip, "SpeedButton5", Picture::Delete, QStringLiteral("Удалить строку"));
  SpeedButton8 = makeToolButton(ToolStrip, "SpeedButton8", Picture::Find, QStringLiteral("Найти в списке"));
  SpeedButton9 = makeToolButton(ToolStrip, "SpeedButton9", Picture::NewList, QStringLiteral("Новый список произведений"));
  SpeedButton6 = makeToolButton(ToolStrip, "SpeedButton6", Picture::Font, QStringLiteral("Шрифт"));

  auto* moveButtons = new QWidget(ToolStrip);
  auto* moveLayout = new QVBoxLayout(moveButtons);
  moveLayout->setContentsMargins(0, 0, 0, 0);
  moveLayout->setSpacing(0);
  Button8 = makeMoveButton(moveButtons, "Button8", Picture::MoveUp, QStringLiteral("Переместить ВВЕРХ"));
  Button9 = makeMoveButton(moveButtons, "Button9", Picture::MoveDown, QStringLiteral("Переместить ВНИЗ"));
  moveLayout->addWidget(Button8);
  moveLayout->addWidget(Button9);

  Bevel2 = new QFrame(ToolStrip);
  Bevel2->setObjectName(QStringLiteral("Bevel2"));
  Bevel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The size is fixed so that a longer counter, say 1000/2000 after 9/10, does not push the
  // buttons to its right.
  Bevel2->setFixedSize(72, 26);
  auto* counterLayout = new QHBoxLayout(Bevel2);
  counterLayout->setContentsMargins(2, 0, 2, 0);
  // The label stays empty until SetCounter first runs.
  Label1 = new QLabel(Bevel2);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  counterLayout->addWidget(Label1);

  SpeedButton13 = makeToolButton(ToolStrip, "SpeedButton13", Picture::SortPaths, QStringLiteral("Сортировка по путям"), 16);
  SpeedButton14 = makeToolButton(ToolStrip, "SpeedButton14", Picture::SortDescriptions,
                                 QStringLiteral("Сортировка по описаниям"), 16);
  SpeedButton12 = makeToolButton(ToolStrip, "SpeedButton12", Picture::WinAmp,
                                 QStringLiteral("Загрузка листов подобных WinAmp-овским"));

  // This list sets the order from left to right. A new button has to be added here as well as made
  // above, or the layout will not place it. The two move buttons go in as one widget.
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4,
                                                    SpeedButton7, SpeedButton5, SpeedButton8, SpeedButton9,
                                                    SpeedButton6, moveButtons, Bevel2, SpeedButton13,
                                                    SpeedButton14, SpeedButton12})
    strip->addWidget(w);
  // The stretch takes the spare width, so the buttons stay packed at the left when the window is
  // widened.
  strip->addStretch(1);
  return ToolStrip;
}

// The model comes first, then the selection made over it, then the lists, whose constructors take
// references to both. Model and selection belong to the window, not to either list.
QSplitter* TForm2::buildLists() {
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(6);
  // Neither list can be dragged down to nothing with the splitter.
  Splitter1->setChildrenCollapsible(false);
  Playlist = new PlaylistModel(this);
  Selection = new QItemSelectionModel(Playlist, this);
  ListBox1 = new ListBox(*Playlist, PlaylistModel::PathColumn, *Selection, Splitter1);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox2 = new ListBox(*Playlist, PlaylistModel::DescriptionColumn, *Selection, Splitter1);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  QFont listFont(QStringLiteral("Arial"), 8);
  // Both lists get the same font: the lines need equal heights for entry i to stand level in both.
  ListBox1->setFont(listFont);
  ListBox2->setFont(listFont);
  Splitter1->addWidget(ListBox1);
  Splitter1->addWidget(ListBox2);
  // When the window is widened, the paths keep their width and the descriptions take the gain.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // 456 is the window's starting width and 6 the handle's: 199 for the paths, 6 for the handle and
  // 251 for the descriptions.
  Splitter1->setSizes({199, 456 - 199 - 6});
  return Splitter1;
}

// Needs every control from buildControls. e.slot wraps handlers that take no arguments; signals
// whose arguments matter use a lambda that calls context.errors.run itself, so that errors go the
// same way in both forms.
void TForm2::bindControls() {
  ErrorReport& e = context.errors;
  connect(ListBox1, &ListBox::userSelectionChanged, this, e.slot([this] { SyncSelection(ListBox1); }));
  connect(ListBox2, &ListBox::userSelectionChanged, this, e.slot([this] { SyncSelection(ListBox2); }));
  connect(ListBox1, &ListBox::mouseMovedOver, this, e.slot([this] { SyncScroll(ListBox1); }));
  connect(ListBox2, &ListBox::mouseMovedOver, this, e.slot([this] { SyncScroll(ListBox2); }));
  connect(ListBox1, &ListBox::doubleClickedItem, this, e.slot([this] { ListBox1DblClick(); }));
  connect(ListBox2, &ListBox::doubleClickedItem, this, e.slot([this] { ListBox2DblClick(); }));
  connect(ListBox1, &ListBox::keyDown, this, [this](int key, Qt::KeyboardModifiers m) {
    context.errors.run([&] { ListBox1KeyDown(key, m); });
  });
  connect(ListBox2, &ListBox::keyDown, this, [this](int key, Qt::KeyboardModifiers m) {
    context.errors.run([&] { ListBox2KeyDown(key, m); });
  });

  // DropFiles is not told which list took the drop, since both show the same entries.
  for (ListBox* list : {ListBox1, ListBox2})
    connect(list, &ListBox::filesDropped, this, [this](const QStringList& paths) {
      context.errors.run([&] { DropFiles(paths); });
    });

  connect(SpeedButton1, &QToolButton::clicked, this, e.slot([this] { SpeedButton1Click(); }));
  connect(SpeedButton2, &QToolButton::clicked, this, e.slot([this] { SpeedButton2Click(); }));
  connect(SpeedButton3, &QToolButton::clicked, this, e.slot([this] { SpeedButton3Click(); }));
  connect(SpeedButton4, &QToolButton::clicked, this, e.slot([this] { SpeedButton4Click(); }));
  connect(SpeedButton7, &QToolButton::clicked, this, e.slot([this] { SpeedButton7Click(); }));
  connect(SpeedButton5, &QToolButton::clicked, this, e.slot([this] { SpeedButton5Click(); }));
  connect(SpeedButton8, &QToolButton::clicked, this, e.slot([this] { SpeedButton8Click(); }));
  connect(SpeedButton9, &QToolButton::clicked, this, e.slot([this] { SpeedButton9Click(); }));
  connect(SpeedButton6, &QToolButton::clicked, this, e.slot([this] { SpeedButton6Click(); }));
  connect(SpeedButton13, &QToolButton::clicked, this, e.slot([this] { SpeedButton13Click(); }));
  connect(SpeedButton14, &QToolButton::clicked, this, e.slot([this] { SpeedButton14Click(); }));
  connect(SpeedButton12, &QToolButton::clicked, this, e.slot([this] { SpeedButton12Click(); }));
  // A press held by the mouse moves until released; any other press is one step.
  connect(Button8, &QPushButton::pressed, this,
          e.slot([this] { Button8->isHeldByMouse() ? Button8MouseDown() : Button8PressWithoutMouse(); }));
  // A button emits released after either kind of press, so Button8MouseUp also runs after a single
  // step made without the mouse.
  connect(Button8, &QPushButton::released, this, e.slot([this] { Button8MouseUp(); }));
  connect(Button9, &QPushButton::pressed, this,
          e.slot([this] { Button9->isHeldByMouse() ? Button9MouseDown() : Button9PressWithoutMouse(); }));
  connect(Button9, &QPushButton::released, this, e.slot([this] { Button9MouseUp(); }));
}

int TForm2::entryCount() const { return Playlist->count(); }

void TForm2::SetCounter(int position, int count) {
  // The first arg fills %1 and the second %2, so 3 and 12 give "3/12".
  Label1->setText(QStringLiteral("%1/%2").arg(position).arg(count));
}

void TForm2::SetCounterFromCaret(ListBox* list) { SetCounter(list->itemIndex() + 1, list->count()); }

void TForm2::SyncSelection(ListBox* from) {
  // The selection itself needs no copying: the lists share it.
  ListBox* to = from == ListBox1 ? ListBox2 : ListBox1;
  to->setItemIndex(from->itemIndex());
  // The counter follows the list the user acted in, whose caret the other list has just been
  // given.
  SetCounterFromCaret(from);
}

void TForm2::SyncScroll(ListBox* from) {
  ListBox* to = from == ListBox1 ? ListBox2 : ListBox1;
  to->setTopIndex(from->topIndex());
}

void TForm2::FormClose() {
  // The signal goes out before hiding, so slots connected directly run while the window is still
  // visible.
  Q_EMIT closedByUser();
  hide();
}

// The event is refused before FormClose runs, because Qt hands it over already accepted; an error
// in FormClose then cannot let the close go through.
void TForm2::closeEvent(QCloseEvent* event) {
  // Hidden, never destroyed: the main window's playlist button shows it again.
  event->ignore();
  context.errors.run([this] { FormClose(); });
}
