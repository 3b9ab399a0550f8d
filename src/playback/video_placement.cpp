// Placing the video window after each start.
#include "app/main_window.h"

void TForm1::PlaceVideoWindow(const QString&) {}
