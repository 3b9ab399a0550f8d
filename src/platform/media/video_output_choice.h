// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video output mpv is given when none was chosen: its GPU renderer
// where the X server renders OpenGL in hardware, else the plain X11 output.
// On a server without a GPU (a virtual machine, remote X, Xvfb) mpv's GPU
// output refuses the software renderer only after probing every context for
// about a second, while the first video's sound already plays, and its
// failed window stays over the picture of the X11 output that follows.

#include <QString>

// Asks once per run; later calls give the same answer.
QString defaultVideoOutput();
