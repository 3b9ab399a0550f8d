// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/media_warm_up.h"

#include <QEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "playback/playback_controller.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"

namespace {
// Waits for the first sign that the user may be about to play, then passes the likely entry to the
// prepare callback. Event filters on the transport controls and both lists feed one handler; the
// first pointer or key event that finds entries in the list sets a flag and queues the call. The
// watch is a child of the main window, so it lives until it has fired and deleted itself, or until
// that window goes.
class PlayLikelyWatch : public QObject {
 public:
  PlayLikelyWatch(TForm1& main, TForm2& playlist, const PlaybackController& playback,
                  std::function<void(const QString&)> prepare)
      : QObject(&main), playlist_(playlist), playback_(playback), prepare_(std::move(prepare)) {
    TForm1* f = &main;
    for (QObject* control : std::initializer_list<QObject*>{
             f->SpeedButton8, f->SpeedButton9, f->SpeedButton10, f->SpeedButton4, f->SpeedButton6,
             f->SpeedButton7, f->SpeedButton5, f->TrackBar2})
      control->installEventFilter(this);
    for (ListBox* list : {playlist.ListBox1, playlist.ListBox2}) {
      list->installEventFilter(this);            // keys: Enter plays
      list->viewport()->installEventFilter(this);  // the pointer: a double click plays
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    (void)watched;
    const QEvent::Type type = event->type();
    const bool likely = type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
                        type == QEvent::KeyPress;
    // An event over an empty list leaves the flag unset, so a later one still counts. The flag is
    // needed because more events can arrive before the queued call runs, and each would queue
    // another.
    if (likely && !fired_ && playlist_.entryCount() > 0) {
      fired_ = true;
      // After this event's own handling.
      QTimer::singleShot(0, this, [this] {
        prepare_(likelyEntry());
        deleteLater();
      });
    }
    // False passes the event on, so the control still gets its click or key.
    return false;
  }

 private:
  // The entry play takes up: the first selected, else the current one.
  QString likelyEntry() const {
    ListBox* paths = playlist_.ListBox1;
    const std::vector<int> selected = paths->selectedRows();
    int i = selected.empty() ? playback_.CurrentIndex() : selected.front();
    // With nothing selected and a current index of -1, or of 5 in a list of 3, this falls back to
    // row 0.
    if (i < 0 || i >= paths->count()) i = 0;
    return paths->item(i);
  }

  TForm2& playlist_;
  const PlaybackController& playback_;
  std::function<void(const QString&)> prepare_;
  bool fired_ = false;
};
}  // namespace

void prepareMediaWhenPlayIsLikely(TForm1& main, TForm2& playlist, const PlaybackController& playback,
                                  std::function<void(const QString& file)> prepare) {
  new PlayLikelyWatch(main, playlist, playback, std::move(prepare));
}
