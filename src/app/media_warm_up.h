#pragma once
// The media libraries are big; they load when playing becomes likely, not at
// every start: when a list with entries is drawn in the playlist window, or
// when the pointer or a key reaches the transport controls while the list has
// entries. An empty start that never plays never loads them.

#include <functional>

class QuorinApp;

// Watches the windows of app and calls prepare once, at the first such moment.
void prepareMediaWhenPlayIsLikely(QuorinApp& app, std::function<void()> prepare);
