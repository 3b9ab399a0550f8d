// The playlist window's creation: the settings and the start playlist.
#include "playlist/playlist_window.h"

void TForm2::FormCreate() {}
