#pragma once
// Gives freed heap memory back to the system. The C library keeps what a big
// list freed for later use, so without this a list of 65,535 entries replaced
// by a small one would go on counting in the resident memory.

namespace memory {
void releaseFreedMemory();
}  // namespace memory
