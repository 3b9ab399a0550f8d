// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>

#include "app/about_box.h"
#include "app/position_bar.h"
#include "app/volume_bar.h"
#include "platform/desktop/line_edit_font.h"
#include "platform/desktop/pictures.h"
#include "platform/error_guard.h"
#include "platform/mixer/audio_mixer.h"
#include "playlist/playlist_window.h"
#include "settings/options_dialog.h"

using pictures::Picture;

// Builds the player's main window and joins it to playback, volume, the tray and the other
// windows. The constructor only creates and binds controls; FormCreate then runs the start's
// steps, and it must come before the first show, because FormShow reads the StartMode set there.
// Button clicks, tray clicks and window events reach their handlers through context.errors, so a
// failure is reported instead of passing through Qt. PlaylistShown records whether the playlist is
// open, and the pointers in windows must be set before the buttons that use them are pressed.
TForm1::TForm1(const MainWindowContext& windowContext)
    : QWidget(nullptr),
      context(windowContext),
      Playback(windowContext.playback),
      Volume(windowContext.volume),
      AudioMixer1(windowContext.mixer) {
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(QStringLiteral("Mirtel Quorin"));
  // Single fixed border: system menu and minimise box, no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(297, 55);
  move(189, 130);
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setWindowIcon(pictures::icon(Picture::Program));
  // Comes first, as the bind steps use the pointers it fills.
  buildControls();
  bindControls();
  bindPlaybackView();
  bindVolumeView();
}

TForm1::~TForm1() {
  // The medium closes with the playback controller, which goes right after this window.
  AudioMixer1.setControlChangeHandler(nullptr);
  // The callback captures this window; left in place, a later change of the tray would call into a
  // destroyed object.
  context.trayIcons.onAvailabilityChanged = nullptr;
}

namespace {
QToolButton* makeSpeedButton(QWidget* parent, const char* name, int x, Picture picture, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);  // flat
  button->setGeometry(x, 0, 22, 22);
  button->setIcon(pictures::icon(picture));
  button->setIconSize(QSize(20, 20));
  // A click leaves the keyboard focus where it was, so the volume bar goes on receiving its keys.
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  return button;
}
}  // namespace

void TForm1::buildControls() {
  SpeedButton8 = makeSpeedButton(this, "SpeedButton8", 0, Picture::Play, QStringLiteral("Воспроизведение"));
  SpeedButton9 = makeSpeedButton(this, "SpeedButton9", 22, Picture::Pause, QStringLiteral("Пауза"));
  SpeedButton10 = makeSpeedButton(this, "SpeedButton10", 44, Picture::Stop, QStringLiteral("СТОП"));
  SpeedButton4 = makeSpeedButton(this, "SpeedButton4", 71, Picture::Previous, QStringLiteral("Предыдущее"));
  SpeedButton6 = makeSpeedButton(this, "SpeedButton6", 93, Picture::StepBack, QStringLiteral("Отмотать назад"));
  SpeedButton7 = makeSpeedButton(this, "SpeedButton7", 118, Picture::StepForward, QStringLiteral("Подмотать вперед"));
  SpeedButton5 = makeSpeedButton(this, "SpeedButton5", 137, Picture::Next, QStringLiteral("Следующее"));
  SpeedButton1 = makeSpeedButton(this, "SpeedButton1", 162, Picture::Loop,
                                 QStringLiteral("\"Бесконечное\" воспроизведение по кругу"));
  SpeedButton1->setCheckable(true);
  // The single-mode hint comes only from the language tables.
  SpeedButton12 = makeSpeedButton(this, "SpeedButton12", 186, Picture::Single, QString());
  SpeedButton12->setCheckable(true);
  SpeedButton2 = makeSpeedButton(this, "SpeedButton2", 214, Picture::Playlist, QStringLiteral("Открыть/закрыть PLAYLIST"));
  SpeedButton11 = makeSpeedButton(this, "SpeedButton11", 236, Picture::Options, QStringLiteral("Настройки"));
  SpeedButton3 = makeSpeedButton(this, "SpeedButton3", 260, Picture::About, QStringLiteral("О программе"));

  TrackBar1 = new PositionBar(this);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setOrientation(Qt::Horizontal);
  TrackBar1->setRange(0, 1000);
  TrackBar1->setTickPosition(QSlider::NoTicks);
  TrackBar1->setFocusPolicy(Qt::NoFocus);
  TrackBar1->setGeometry(-2, 23, 290, 13);

  TrackBar2 = new VolumeBar(this);
  TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
  TrackBar2->setRange(0, 65535);
  TrackBar2->setSingleStep(1);
  TrackBar2->setPageStep(2);
  TrackBar2->setTickPosition(QSlider::NoTicks);
  // Position 0 at the top: the top is loudest.
  TrackBar2->setInvertedAppearance(true);
  // Matches the keys to the flipped picture: Qt's own handling of Up now lowers the value, which
  // moves the handle towards the top.
  TrackBar2->setInvertedControls(true);
  TrackBar2->setGeometry(285, -2, 15, 64);
  // While the bar is disabled it cannot take the focus, so event() gives the first focus to
  // ComboBox1 instead.
  TrackBar2->setEnabled(false);
  TrackBar2->setFocusPolicy(Qt::StrongFocus);
  const QString volumeHint = QStringLiteral("Громкость - пока лишь для mp3, wma, avi, vma и wav файлов");
  TrackBar2->setToolTip(volumeHint);
  TrackBar2->setAccessibleName(volumeHint);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setGeometry(0, 36, 283, 18);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(4, 38, 275, 14);
  // The label can show a file name, and one that looks like markup must appear as typed.
  Label1->setTextFormat(Qt::PlainText);

  // Below the client area: never seen, but in the tab order after the volume bar.
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  for (QComboBox* box : {ComboBox1, ComboBox2}) {
    box->view();  // the window of its list takes the application font, as before
    // setEditable(true) creates the line edit, so this object has to exist before that call and
    // last through it. It ends with each pass of the loop.
    const fonts::LineEditFont layout(this);
    box->setEditable(true);
  }
  ComboBox1->setGeometry(36, 80, 145, 21);
  ComboBox2->setGeometry(212, 80, 145, 21);
  setTabOrder(TrackBar2, ComboBox1);
  setTabOrder(ComboBox1, ComboBox2);

  buildTrayIcons();
}

// Creates the four icons and the one menu they share. The menu is a child of the window and is
// deleted with it. Hints are set here only for stop and next. The click callbacks follow in
// bindControls, so this has to run before it.
void TForm1::buildTrayIcons() {
  TrayIconFactory& trays = context.trayIcons;
  RxTrayIcon1 = trays.create(pictures::icon(Picture::TrayPlay));
  RxTrayIcon2 = trays.create(pictures::icon(Picture::TrayPause));
  RxTrayIcon3 = trays.create(pictures::icon(Picture::TrayStop));
  RxTrayIcon4 = trays.create(pictures::icon(Picture::TrayNext));
  RxTrayIcon3->setHint(QStringLiteral("Стоп"));
  RxTrayIcon4->setHint(QStringLiteral("Следующее"));

  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(QStringLiteral("Восстановить"));
  N2 = PopupMenu1->addAction(QStringLiteral("Закрыть"));
  for (TrayIcon* icon : {RxTrayIcon1.get(), RxTrayIcon2.get(), RxTrayIcon3.get(), RxTrayIcon4.get()})
    icon->setMenu(PopupMenu1);
}

void TForm1::bindControls() {
  ErrorReport& e = context.errors;
  connect(SpeedButton8, &QToolButton::clicked, this, e.slot([this] { SpeedButton8Click(); }));
  connect(SpeedButton9, &QToolButton::clicked, this, e.slot([this] { SpeedButton9Click(); }));
  connect(SpeedButton10, &QToolButton::clicked, this, e.slot([this] { SpeedButton10Click(); }));
  connect(SpeedButton4, &QToolButton::clicked, this, e.slot([this] { SpeedButton4Click(); }));
  connect(SpeedButton6, &QToolButton::clicked, this, e.slot([this] { SpeedButton6Click(); }));
  connect(SpeedButton7, &QToolButton::clicked, this, e.slot([this] { SpeedButton7Click(); }));
  connect(SpeedButton5, &QToolButton::clicked, this, e.slot([this] { SpeedButton5Click(); }));
  connect(SpeedButton2, &QToolButton::clicked, this, e.slot([this] { SpeedButton2Click(); }));
  connect(SpeedButton11, &QToolButton::clicked, this, e.slot([this] { SpeedButton11Click(); }));
  connect(SpeedButton3, &QToolButton::clicked, this, e.slot([this] { SpeedButton3Click(); }));
  connect(N1, &QAction::triggered, this, e.slot([this] { N1Click(); }));
  connect(N2, &QAction::triggered, this, e.slot([this] { N2Click(); }));

  RxTrayIcon1->onClick = [this] { context.errors.run([this] { RxTrayIcon1Click(); }); };
  RxTrayIcon4->onClick = [this] { context.errors.run([this] { RxTrayIcon1Click(); }); };
  RxTrayIcon2->onClick = [this] { context.errors.run([this] { RxTrayIcon2Click(); }); };
  RxTrayIcon3->onClick = [this] { context.errors.run([this] { RxTrayIcon3Click(); }); };
  RxTrayIcon1->onDoubleClick = [this] { context.errors.run([this] { RxTrayIcon1DblClick(); }); };
  RxTrayIcon2->onDoubleClick = [this] { context.errors.run([this] { RxTrayIcon2DblClick(); }); };
  RxTrayIcon3->onDoubleClick = [this] { context.errors.run([this] { RxTrayIcon3DblClick(); }); };
  RxTrayIcon4->onDoubleClick = [this] { context.errors.run([this] { RxTrayIcon4DblClick(); }); };
  context.trayIcons.onAvailabilityChanged = [this] {
    context.errors.run([this] { TrayAvailabilityChanged(); });
  };
}

// Returns false when the arguments went to a running instance; the caller then ends the program
// without showing a window. The association check comes before that test, so it runs even for a
// start that is handed over.
bool TForm1::FormCreate() {
  ErrorReport& e = context.errors;
  // A failure in one step is reported and never keeps the later steps from running.
  e.run([this] { CheckFileAssociation(); });
  // Starts as true, so if the instance check itself fails, the program goes on as the first
  // instance.
  bool firstInstance = true;
  e.run([&] { firstInstance = CheckSingleInstance(); });
  if (!firstInstance) return false;
  e.run([this] { SetAppDir(); });
  e.run([this] { SetUpMixer(); });
  // Sets StartMode, which the first FormShow needs to decide about the playlist.
  e.run([this] { StartFromCommandLine(); });
  return true;
}

// Leaves AppDir with exactly one slash at its end: "/opt/q/quorin" gives "/opt/q/", while
// "/quorin" gives "/", which already has it.
void TForm1::SetAppDir() {
  AppDir = QFileInfo(context.programPath).absolutePath();
  if (!AppDir.endsWith(QLatin1Char('/'))) AppDir += QLatin1Char('/');
}

// Runs on each show the program asks for, except the one inside SetStayOnTopStyle. A start with a
// media file keeps the playlist hidden and puts the argument in the label; otherwise the playlist
// is shown, unless start work is still waiting.
void TForm1::FormShow() {
  if (!windows.playlist) return;
  if (StartMode == StartMode::Media) {
    windows.playlist->hide();
    // Kept in step with hide(), so the next press of the playlist button opens the window.
    PlaylistShown = 0;
    Label1->setText(firstArgument());
  } else if (!context.startWorkWaits()) {  // else the start's last step shows it
    windows.playlist->show();
    windows.playlist->raise();
  }
}

// Goes by PlaylistShown, not by the window's real visibility. Code that shows or hides the
// playlist elsewhere must update it, or the next press appears to do nothing.
void TForm1::SpeedButton2Click() {
  if (PlaylistShown == 0) {
    windows.playlist->show();
    PlaylistShown = 1;
  } else {
    windows.playlist->hide();
    PlaylistShown = 0;
  }
}

void TForm1::SetStayOnTopStyle(bool onTop) {
  // Changing the flag hides the window and shows it again, so an unchanged setting returns early
  // and avoids the flicker.
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool wasVisible = isVisible();
  // The show() below is one the program asks for, so without this mark showEvent would run
  // FormShow and change the playlist window too.
  restyling_ = true;
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);  // hides the window
  // A window that was already hidden stays hidden and only takes the new flag.
  if (wasVisible) show();
  restyling_ = false;
}

void TForm1::SpeedButton11Click() {
  // A dialog the window manager minimised comes back too.
  windows.options->setWindowState(windows.options->windowState() & ~Qt::WindowMinimized);
  // show() does nothing for a dialog that is already open, so raise() brings it to the front and
  // activateWindow() asks for the keyboard.
  windows.options->show();
  windows.options->raise();
  windows.options->activateWindow();
}

// Returns only when the box is closed. The same box is used each time, so its picture is painted
// once.
void TForm1::SpeedButton3Click() { windows.about->exec(); }

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only shows the program asks for; the window manager's re-mapping is no show.
  if (!event->spontaneous() && !restyling_) context.errors.run([this] { FormShow(); });
}

// Places the focus at the first activation only; later ones leave it where the user had it.
bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !focusPlaced_) {
    focusPlaced_ = true;
    if (TrackBar2->isEnabled()) TrackBar2->setFocus(Qt::ActiveWindowFocusReason);
    else ComboBox1->setFocus(Qt::ActiveWindowFocusReason);
  }
  return QWidget::event(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Stays true if FormClose throws, so a failure while closing is reported and the window still
  // closes. Only an explicit false keeps it open.
  bool accepted = true;
  context.errors.run([&] { accepted = FormClose(); });
  if (!accepted) {
    event->ignore();
    return;
  }
  event->accept();
  // The application is set not to quit with its last window, so closing this one does not end the
  // event loop; endRun does.
  if (context.endRun) context.endRun();
}

// Carries a change of this window's state over to the others. Minimising tries the tray first, and
// only when MinimizeToTray returns false are the windows minimised together. A change that leaves
// the window not minimised calls RestoreTogether, even if it was not minimised before.
void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  context.errors.run([this] {
    if (!(windowState() & Qt::WindowMinimized)) RestoreTogether();
    else if (!MinimizeToTray()) MinimizeTogether();
  });
}
