// Keys on the volume bar and in the two playlist lists. The handlers look at
// the key alone (modifiers make no difference) and never consume it: the
// focused control handles it in its own way afterwards.
#include <QSlider>

#include "app/main_window.h"
#include "app/quorin_app.h"
#include "playlist/playlist_window.h"

namespace {
constexpr int kVolumeKeyStep = 5000;

// Enter, Esc and Space: the keys both windows share.
bool runTransportKey(TForm1& form, int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: form.SpeedButton8Click(); return true;
    case Qt::Key_Escape: form.SpeedButton10Click(); return true;
    case Qt::Key_Space: form.SpeedButton9Click(); return true;
    default: return false;
  }
}
}  // namespace

void TForm1::TrackBar2KeyDown(int key, Qt::KeyboardModifiers) {
  if (runTransportKey(*this, key)) return;
  switch (key) {
    case Qt::Key_PageUp: SpeedButton4Click(); break;
    case Qt::Key_PageDown: SpeedButton5Click(); break;
    case Qt::Key_Left: StepBack(); break;
    case Qt::Key_Right: StepForward(); break;
    // A smaller position is louder: Up raises the volume. The bar keeps the
    // position within its range.
    case Qt::Key_Up: TrackBar2->setValue(TrackBar2->value() - kVolumeKeyStep); break;
    case Qt::Key_Down: TrackBar2->setValue(TrackBar2->value() + kVolumeKeyStep); break;
    default: break;
  }
}

void TForm2::ListBox1KeyDown(int key, Qt::KeyboardModifiers) { runTransportKey(*app.Form1, key); }
void TForm2::ListBox2KeyDown(int key, Qt::KeyboardModifiers) { runTransportKey(*app.Form1, key); }
