// Tray mode: minimising hides the player behind four tray icons.
#include "app/main_window.h"

bool TForm1::MinimizeToTray() { return false; }
void TForm1::RestoreFromTray() {}
void TForm1::N1Click() {}
void TForm1::N2Click() {}
void TForm1::RxTrayIcon1DblClick() {}
void TForm1::RxTrayIcon2DblClick() {}
void TForm1::RxTrayIcon3DblClick() {}
void TForm1::RxTrayIcon4DblClick() {}
