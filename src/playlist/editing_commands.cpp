// Delete, move up and down, sort, find and font.
#include "playlist/playlist_window.h"

void TForm2::SpeedButton5Click() {}
void TForm2::SpeedButton8Click() {}
void TForm2::SpeedButton6Click() {}
void TForm2::SpeedButton13Click() {}
void TForm2::SpeedButton14Click() {}
void TForm2::Button8MouseDown() {}
void TForm2::Button8MouseUp() {}
void TForm2::Button9MouseDown() {}
void TForm2::Button9MouseUp() {}
