// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// OpenDialog1 of the playlist window, shared by the load command and the
// WinAmp import: its filter, the entry last chosen, the preset file name and
// the starting folder live in TForm2's OpenDialog* fields.

#include <QString>

class TForm2;

// Shows the dialog; returns the chosen file, or an empty text when cancelled.
QString showPlaylistOpenDialog(TForm2& form);
