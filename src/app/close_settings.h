#pragma once
// The part of the main window's close that every end of the run shares: the
// scratch list emptied, the font and last playlist put into the settings
// record, the settings file written. Failures are reported, never thrown.

class QuorinApp;

void writeCloseSettings(QuorinApp& app);
