// The playback controller: which entry plays, and the transport commands.
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <climits>

#include "app/main_window.h"
#include "app/quorin_app.h"
#include "platform/errors.h"
#include "platform/file_presence.h"
#include "platform/media_device.h"
#include "playback/end_margin.h"
#include "playback/playback_log.h"
#include "playlist/list_box.h"
#include "playlist/playlist_window.h"

namespace {

bool loopMode(const TForm1& f) { return f.SpeedButton1->isChecked(); }

// Selecting a line puts the caret on it too, as a list box's own selection
// does. The lists share the selection; each has its own caret.
void selectOnly(TForm2& list, int i) {
  list.ListBox1->selectRows({i});
  for (ListBox* box : {list.ListBox1, list.ListBox2}) box->setItemIndex(i);
}

// The steps of taking up the entry at CurrentIndex. False when its file is
// missing: the caller goes on to the next entry.
bool takeUpEntry(TForm1& f) {
  TForm2& list = *f.app.Form2;
  const QString path = list.ListBox1->item(f.CurrentIndex);
  f.EndMargin = end_margin::forPath(path);
  f.setPlayState(PlayState::EntryTakenUp);
  const int count = list.entryCount();
  list.SetCounterFromCaret(list.ListBox1);
  const QString counter = list.Label1->text();  // the tray icon shows it too
  const QString description = list.ListBox2->item(f.CurrentIndex);
  f.Label1->setText(description);
  f.Label1->setToolTip(description);
  f.setInPlay(TForm1::InPlay::Entry);
  if (!f.app.services.files.isPresent(path)) return false;

  f.MediaPlayer1.setAutoRewind(false);
  // Opening and starting fail silently; what was done stays done.
  try {
    {
      // The window stays live while the device opens; commands from outside
      // wait until the open is done, so none of them re-enters it.
      OutsideCommands::Hold hold(f.app.outside);
      f.MediaPlayer1.open(path);
    }
    f.TrackBar1->setMaximum(int(std::clamp<int64_t>(f.MediaPlayer1.length(), 0, INT_MAX)));
    f.TrackBar1->setValue(0);
    f.Timer1->start();
    f.StartTicks = 0;
    f.RxTrayIcon1->setHint(description);
    f.RxTrayIcon2->setHint(counter);
    if (f.CurrentIndex + 1 < count)
      f.RxTrayIcon4->setHint(QStringLiteral("Next - ") + list.ListBox2->item(f.CurrentIndex + 1));
    else if (loopMode(f))
      f.RxTrayIcon4->setHint(list.ListBox2->item(0));
    else
      f.RxTrayIcon4->setHint(QStringLiteral("The end of list"));
    f.MediaPlayer1.play();
    f.PlaceVideoWindow(path);
  } catch (const QuorinError& e) {
    qCInfo(lcPlayback) << "taking up" << path << "stopped:" << e.text();
  }
  return true;
}

// Nothing more to play: the timer stops and the title strip and bar are cleared.
void endOfList(TForm1& f) {
  f.Timer1->stop();
  f.Label1->clear();
  f.TrackBar1->setValue(0);
}

// PlayNextEntry up to the entry it takes up. True when CurrentIndex now names
// the entry to take up.
bool moveToNextEntry(TForm1& f) {
  f.StopPlayback();
  TForm2& list = *f.app.Form2;
  const int count = list.entryCount();
  if (count == 0) return false;
  const std::vector<int> selected = list.ListBox1->selectedRows();
  if (!selected.empty()) f.setCurrentIndex(selected.back());
  if (f.CurrentIndex < count - 1) {
    selectOnly(list, f.CurrentIndex + 1);
    f.setCurrentIndex(f.CurrentIndex + 1);
    return true;
  }
  if (f.CurrentIndex == count - 1) {
    if (!loopMode(f)) {
      endOfList(f);
      return false;
    }
    selectOnly(list, 0);
    f.setCurrentIndex(0);
    return true;
  }
  return false;  // beyond the last entry
}

}  // namespace

void TForm1::PlayCurrentEntry() {
  // Missing files are skipped in a loop, not by nested calls, so that a long
  // run of them cannot exhaust the stack. After the first skip the entries
  // follow one by one; in loop mode, coming back to the first of them means a
  // whole round held nothing to play, and the search ends there.
  int roundStart = -1;
  while (!takeUpEntry(*this)) {
    if (!moveToNextEntry(*this)) return;
    if (roundStart < 0) {
      roundStart = CurrentIndex;
    } else if (CurrentIndex == roundStart) {
      endOfList(*this);
      return;
    }
  }
}

void TForm1::StopPlayback() {
  Label1->clear();  // the hint stays
  if (app.Form2->entryCount() == 0) return;
  if (PlayState == PlayState::EntryTakenUp) {
    SpeedButton10->setEnabled(false);
    struct Reenable {
      QToolButton* button;
      ~Reenable() { button->setEnabled(true); }
    } reenable{SpeedButton10};
    MediaPlayer1.close();
    TrackBar1->setValue(0);
    Timer1->stop();
    // Greyed for the rest of the run; it still shows the position.
    TrackBar1->setEnabled(false);
  }
  setPlayState(PlayState::Idle);
}

void TForm1::PlayNextEntry() {
  if (moveToNextEntry(*this)) PlayCurrentEntry();
}

void TForm1::SpeedButton8Click() {
  StopPlayback();
  ListBox* paths = app.Form2->ListBox1;
  if (paths->count() == 0) return;
  const std::vector<int> selected = paths->selectedRows();
  if (!selected.empty()) setCurrentIndex(selected.front());
  PlayCurrentEntry();
}

void TForm1::SpeedButton9Click() {
  if (PlayState == PlayState::EntryTakenUp) MediaPlayer1.pauseToggle();
}

void TForm1::SpeedButton10Click() { StopPlayback(); }

void TForm1::SpeedButton4Click() {
  StopPlayback();
  // No wrap to the last entry, in loop mode neither.
  if (CurrentIndex == 0) return;
  TForm2& list = *app.Form2;
  // Other selected entries keep their selection.
  list.ListBox1->setSelected(CurrentIndex - 1, true);
  for (ListBox* box : {list.ListBox1, list.ListBox2}) box->setItemIndex(CurrentIndex - 1);
  list.ListBox1->setSelected(CurrentIndex, false);
  setCurrentIndex(CurrentIndex - 1);
  PlayCurrentEntry();
}

void TForm1::SpeedButton5Click() {
  StopPlayback();
  PlayNextEntry();
}

void TForm1::RxTrayIcon1Click() {
  StopPlayback();
  if (app.Form2->entryCount() > 0) PlayNextEntry();
}

void TForm1::RxTrayIcon2Click() {
  if (app.Form2->entryCount() > 0 && PlayState == PlayState::EntryTakenUp) MediaPlayer1.pauseToggle();
}

void TForm1::RxTrayIcon3Click() { StopPlayback(); }

void TForm2::ListBox1DblClick() {
  TForm1& main = *app.Form1;
  main.StopPlayback();
  // The caret is on the line under the pointer; the selection is left alone.
  main.setCurrentIndex(ListBox1->itemIndex());
  main.PlayCurrentEntry();
}

void TForm2::ListBox2DblClick() {
  TForm1& main = *app.Form1;
  main.StopPlayback();
  main.setCurrentIndex(ListBox2->itemIndex());
  main.PlayCurrentEntry();
}
