// Closing the main window ends the program.
#include "app/main_window.h"

bool TForm1::FormClose() { return true; }
