// Keys on the volume bar.
#include "app/main_window.h"

void TForm1::TrackBar2KeyDown(int, Qt::KeyboardModifiers) {}

#include "playlist/playlist_window.h"

void TForm2::ListBox1KeyDown(int, Qt::KeyboardModifiers) {}
void TForm2::ListBox2KeyDown(int, Qt::KeyboardModifiers) {}
