// Load, save, save as, new list and the two save prompts.
#include "playlist/playlist_window.h"

void TForm2::ReadPlaylistFile(const QString&) {}
void TForm2::WritePlaylistFile(const QString&) {}
void TForm2::AskSaveBeforeLoad() {}
int TForm2::AskSaveChangedList() { return 0; }
void TForm2::SpeedButton1Click() {}
void TForm2::SpeedButton2Click() {}
void TForm2::SpeedButton3Click() {}
void TForm2::SpeedButton9Click() {}
