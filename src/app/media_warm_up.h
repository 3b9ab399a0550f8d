// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media libraries are big; they load when playing becomes likely, not at
// every start: when the pointer or a key reaches the transport controls or
// the lists while the list has entries (a double click or Enter in a list
// plays, as play does). A start that is never played, even with a long list
// on the screen, never loads them; the pointer reaches a control a good
// while before its click.

#include <QString>
#include <functional>

class PlaybackController;
class TForm1;
class TForm2;

// Watches the main and playlist windows and calls prepare once, at the first such
// moment, with the entry play would take up.
void prepareMediaWhenPlayIsLikely(TForm1& main, TForm2& playlist, const PlaybackController& playback,
                                  std::function<void(const QString& file)> prepare);
