// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether an entry is taken up for playing (whatever the medium is doing).

enum class PlayState {
  Idle = 0,
  EntryTakenUp = 2,  // PlayCurrentEntry took up CurrentIndex; StopPlayback ends it
};
