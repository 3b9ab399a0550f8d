#pragma once
// A shared library opened the first time one of its functions is called.
// libmpv and FluidSynth pull in a few hundred libraries between them; loading
// them at program start would hold up the first window, so the program calls
// them through forwarding functions of ours that open the library on demand.

#include <functional>
#include <mutex>

class OnDemandLibrary {
 public:
  explicit OnDemandLibrary(const char* soname) : soname_(soname) {}
  // The function's address, or null when the library or the function is missing.
  void* symbol(const char* name);
  // Opens the library now (from any thread); true when it is there.
  bool load();

 private:
  const char* soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
};

OnDemandLibrary& mpvLibrary();
OnDemandLibrary& fluidSynthLibrary();
// Opens both on a thread of their own, libmpv first, so the first play finds
// them loaded; the program calls it when playing becomes likely. `loaded`
// then runs on the main thread, once, as soon as libmpv is open.
void preloadMediaLibraries(std::function<void()> loaded = nullptr);
// The same load, begun while the windows are still to be made (a media file
// named on the command line), pausing briefly between two libraries so the
// windows' own use of the loader is not held up; preloadMediaLibraries hands
// in `loaded` later and ends the pauses.
void startLoadingMediaLibraries();
// Waits for a load that was begun, before the program ends; `abandon` stops
// it at the next library (a start that handed its file over plays nothing).
void finishMediaLibraryLoad(bool abandon);

// Defines `name` with the library's own signature as a call through to the
// library; `fallback` is returned when the library cannot be loaded.
#define QUORIN_FORWARD(library, ret, fallback, name, params, args)               \
  extern "C" ret name params {                                                   \
    using Function = ret(*) params;                                              \
    static const Function function = reinterpret_cast<Function>((library).symbol(#name)); \
    if (!function) return fallback;                                              \
    return function args;                                                        \
  }
