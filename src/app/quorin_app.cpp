// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/quorin_app.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "app/about_box.h"
#include "app/main_window.h"
#include "app/media_warm_up.h"
#include "app/mixer_volume.h"
#include "app/mpris_state.h"
#include "app/session_end.h"
#include "app/window_accessible.h"
#include "platform/error_guard.h"
#include "playback/playback_controller.h"
#include "playlist/entry_dialog.h"
#include "playlist/playing_mark.h"
#include "playlist/playlist_window.h"
#include "playlist/recovery_copy.h"
#include "settings/language_tables.h"
#include "settings/options_dialog.h"
#include "settings/qt_translations.h"

namespace {
// How long the start waits for the window system to put the main window on
// the screen before it goes on all the same (a window manager may hold it back).
constexpr int kExposureWaitMs = 500;

// Runs `then` once, soon after `window` is first exposed, or after the wait.
class FirstExposure : public QObject {
 public:
  FirstExposure(QObject* owner, QWindow* window, std::function<void()> then)
      : QObject(owner), then_(std::move(then)) {
    if (window) window->installEventFilter(this);
    QTimer::singleShot(kExposureWaitMs, this, [this] { fire(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
      // After the exposure's own painting has gone out.
      QTimer::singleShot(0, this, [this] { fire(); });
    return false;
  }

 private:
  void fire() {
    if (!then_) return;
    auto then = std::move(then_);
    then_ = nullptr;
    deleteLater();
    then();
  }
  std::function<void()> then_;
};
}  // namespace

QuorinApp::QuorinApp(Services& appServices, QStringList startArguments)
    : services(appServices),
      arguments(std::move(startArguments)),
      playback_(std::make_unique<PlaybackController>(services.media, services.files, services.sleeper)),
      volume_(std::make_unique<VolumeControl>(services.mixer)) {
  // Commands from outside wait for the end of an open, so none re-enters it.
  playback_->setOpenGuard([this](const std::function<void()>& open) {
    OutsideCommands::Hold hold(outside);
    open();
  });
}

QuorinApp::~QuorinApp() {
  // The main window goes first, and the medium with the controller.
  form1_.reset();
  Form1 = nullptr;
  playback_.reset();
  aboutBox_.reset();
  form2_.reset();
  form3_.reset();
  form5_.reset();
}

bool QuorinApp::createWindows() {
  installWindowAccessible();
  // The texts start in Russian, and Qt's own with them, until a language is
  // applied: the first question of the start (the association) is asked
  // before the settings are read.
  qt_translations::follow(language::Russian);
  form1_ = std::make_unique<TForm1>(MainWindowContext{
      services.dialogs, services.errors, services.files, services.trayIcons, services.mixer, *playback_, *volume_,
      settings, outside, services.instance, services.association, services.programPath, arguments,
      [this] { return startPending(); }, [this](std::function<void()> work) { afterFirstShow(std::move(work)); },
      endRun});
  Form1 = form1_.get();
  if (!Form1->FormCreate()) return false;
  // A media file named on the command line plays at once: its device gets
  // ready (for a file libmpv plays, its libraries load) while the other
  // windows are made, once this instance is known to be the first (a start
  // that hands its file over loads nothing).
  if (services.prepareMedia && Form1->StartMode == StartMode::Media) services.prepareMedia(firstArgument());

  form5_ = std::make_unique<TForm5>(
      OptionsDialogContext{services.dialogs, services.errors, settings, services.settingsFiles, services.settingsFolder},
      *Form1);
  Form5 = form5_.get();
  Form1->windows.options = Form5;

  form3_ = std::make_unique<TForm3>(EntryDialogContext{services.dialogs, services.errors, settings});
  Form3 = form3_.get();

  form2_ = std::make_unique<TForm2>(PlaylistWindowContext{services.dialogs, services.errors, services.sleeper,
                                                           services.files, settings, outside, *playback_, *Form3});
  Form2 = form2_.get();
  Form1->windows.playlist = Form2;
  Form5->setPlaylistWindow(Form2);
  Form3->setPlaylistWindow(Form2);
  playback_->setPlaylist(Form2);
  QObject::connect(Form2, &TForm2::closedByUser, Form1, [this] { Form1->PlaylistShown = 0; });
  Form2->FormCreate(PlaylistStart{
      Form1->StartMode, firstArgument(), [this](const QFont& font) { Form5->runStartFont = font; },
      [this] { Form5->keepStoredRecord = true; }, [this] { return Form5->ReadSettingsFile(); },
      [this] { Form5->ApplySettings(); }, [this](std::function<void()> work) { afterFirstShow(std::move(work)); }});
  markEntryInPlay(*Form2, *playback_);

  aboutBox_ = std::make_unique<TAboutBox>(services.errors, services.urls);
  AboutBox = aboutBox_.get();
  Form1->windows.about = AboutBox;
  AboutBox->FormCreate();

  if (services.prepareMedia && Form1->StartMode != StartMode::Media)
    prepareMediaWhenPlayIsLikely(*Form1, *Form2, *playback_, services.prepareMedia);
  nameUnlabelledControls(*Form1, *Form2, *Form3, *Form5);
  // The buttons' hints are their only labels: shown over any window, active or not.
  for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form5, Form3, Form2, AboutBox})
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
  // A list kept at the last session's end is offered once the start list is in.
  if (recovery_copy::exists(services.recoveryFolder))
    afterFirstShow([this] { session_end::offerRecoveryCopy(sessionWork()); });
  return true;
}

session_end::Work QuorinApp::sessionWork() {
  return {*Form2, *Form5, settings, services.dialogs, services.errors, services.recoveryFolder};
}

MprisTarget QuorinApp::mprisTarget() { return {*playback_, *volume_, *Form2, *Form1, outside, services.errors}; }

void QuorinApp::afterFirstShow(std::function<void()> work) { startWork_.push_back(std::move(work)); }

void QuorinApp::showMainWindow() {
  // The main window's show brings up the playlist window as well; while
  // start work waits, the playlist window comes after that work.
  Form1->show();
  if (!startPending() || finishQueued_) return;
  finishQueued_ = true;
  new FirstExposure(Form1, Form1->windowHandle(), [this] { finishStart(); });
}

void QuorinApp::finishStart() {
  std::vector<std::function<void()>> work;
  work.swap(startWork_);
  for (const auto& step : work) services.errors.run(step);
  // What the main window's show held back: the playlist window, with its list.
  if (Form1 && Form1->isVisible()) services.errors.run([this] { Form1->FormShow(); });
}
