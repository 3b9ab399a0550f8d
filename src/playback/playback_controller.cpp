// The playback controller: which entry plays, and the transport commands.
#include "app/main_window.h"

void TForm1::PlayCurrentEntry() {}
void TForm1::StopPlayback() {}
void TForm1::PlayNextEntry() {}
void TForm1::SpeedButton8Click() {}
void TForm1::SpeedButton9Click() {}
void TForm1::SpeedButton10Click() {}
void TForm1::SpeedButton4Click() {}
void TForm1::SpeedButton5Click() {}
void TForm1::RxTrayIcon1Click() {}
void TForm1::RxTrayIcon2Click() {}
void TForm1::RxTrayIcon3Click() {}

#include "playlist/playlist_window.h"

void TForm2::ListBox1DblClick() {}
void TForm2::ListBox2DblClick() {}
