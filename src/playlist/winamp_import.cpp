// Reading a WinAmp .m3u list into the playlist.
#include "playlist/playlist_window.h"

void TForm2::SpeedButton12Click() {}
