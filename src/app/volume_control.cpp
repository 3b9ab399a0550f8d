// Creation step 4 and the volume bar: the system mixer behind TrackBar2.
#include "app/main_window.h"

void TForm1::SetUpMixer() {}
void TForm1::ComboBox1Change() {}
void TForm1::ComboBox2Change() {}
void TForm1::AudioMixer1ControlChange() {}
void TForm1::TrackBar2Change() {}
