#pragma once
// Opening a library with a few hundred dependencies in one dlopen holds the
// dynamic loader's lock for the whole of it, and every other thread that opens
// a library (the window system's plugins, the sound mixer's) waits that long.
// Opened one at a time, dependencies first, each step holds the lock briefly.

#include <functional>
#include <string>
#include <vector>

// The files of `soname` and of what it needs and is not loaded yet, found as
// the loader finds them, each after those it needs; `soname`'s own file last.
// Empty when it is loaded already or cannot be found.
std::vector<std::string> dependenciesInLoadOrder(const char* soname);

// Opens the libraries `soname` needs, one by one, dependencies first, as the
// loader would find them. What cannot be found is left to the library's own
// dlopen, which loads whatever is still missing. False when `stop` said so
// between two of them (the rest is then left unopened).
bool openDependenciesOneByOne(const char* soname, const std::function<bool()>& stop = nullptr);
