// Creation step 2: single instance and hand-over.
#include "app/main_window.h"

bool TForm1::CheckSingleInstance() { return true; }

void TForm1::OpenHandedOverFile(const QString&) {}
