// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's windows show themselves to screen readers with their roles:
// the main and playlist windows as windows (frames), the others as dialogs.
// Plain QWidget windows would otherwise read as a "filler".

void installWindowAccessible();

class TForm1;
class TForm2;
class TForm3;
class TForm5;

// Names for the controls a screen reader would meet unnamed: the two lists
// (by the entry dialog's labels for a path and a description), the position
// bar, and the "..." buttons (by their hint or the label above them).
void nameUnlabelledControls(TForm1& main, TForm2& playlist, TForm3& entryDialog, TForm5& options);
