// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/media_warm_up.h"

#include <QEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "app/quorin_app.h"
#include "playback/playback_controller.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"

namespace {
class PlayLikelyWatch : public QObject {
 public:
  PlayLikelyWatch(QuorinApp& app, std::function<void(const QString&)> prepare)
      : QObject(app.Form1), app_(app), prepare_(std::move(prepare)) {
    TForm1* f = app.Form1;
    for (QObject* control : std::initializer_list<QObject*>{
             f->SpeedButton8, f->SpeedButton9, f->SpeedButton10, f->SpeedButton4, f->SpeedButton6,
             f->SpeedButton7, f->SpeedButton5, f->TrackBar2})
      control->installEventFilter(this);
    for (ListBox* list : {app.Form2->ListBox1, app.Form2->ListBox2}) {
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
    if (likely && !fired_ && app_.Form2->entryCount() > 0) {
      fired_ = true;
      // After this event's own handling.
      QTimer::singleShot(0, this, [this] {
        prepare_(likelyEntry());
        deleteLater();
      });
    }
    return false;
  }

 private:
  // The entry play takes up: the first selected, else the current one.
  QString likelyEntry() const {
    ListBox* paths = app_.Form2->ListBox1;
    const std::vector<int> selected = paths->selectedRows();
    int i = selected.empty() ? app_.playback().CurrentIndex() : selected.front();
    if (i < 0 || i >= paths->count()) i = 0;
    return paths->item(i);
  }

  QuorinApp& app_;
  std::function<void(const QString&)> prepare_;
  bool fired_ = false;
};
}  // namespace

void prepareMediaWhenPlayIsLikely(QuorinApp& app, std::function<void(const QString& file)> prepare) {
  new PlayLikelyWatch(app, std::move(prepare));
}
