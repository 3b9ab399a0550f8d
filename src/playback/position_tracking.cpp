// Position tracking, the end of a medium, and the two step commands.
#include "app/main_window.h"

void TForm1::Timer1Timer() {}
void TForm1::StepBack() {}
void TForm1::StepForward() {}
void TForm1::SpeedButton6Click() { StepBack(); }
void TForm1::SpeedButton7Click() { StepForward(); }
