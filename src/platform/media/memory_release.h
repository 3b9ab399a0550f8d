// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gives freed heap memory back to the system. The C library keeps what a big
// list freed for later use, so without this a list of 65,535 entries replaced
// by a small one would go on counting in the resident memory.

namespace memory {
void releaseFreedMemory();

// One malloc arena for the whole process. libmpv starts fresh decoder and
// output threads for every file, and glibc gives new threads arenas of their
// own that keep what they freed: over hundreds of video switches that grew
// the resident set by megabytes per hundred without any leak. Takes effect
// only for threads started afterwards: called before any thread runs.
void capMallocArenas();
}  // namespace memory
