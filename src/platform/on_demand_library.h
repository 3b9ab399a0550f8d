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
// Opens libmpv on a worker thread, so the first play finds it loaded; the
// program calls it when playing becomes likely. `loaded` then runs on the
// main thread, once, with it open. FluidSynth opens with the first MIDI file.
void preloadMediaLibraries(std::function<void()> loaded = nullptr);
// While on, the load pauses 50 us between two libraries: the windows are
// being made beside it and need the loader now and then.
void setMediaLoadYielding(bool on);
// Stops a load still running at its next library and waits for it; the
// program calls it as it ends.
void stopMediaLibraryLoad();

// Defines `name` with the library's own signature as a call through to the
// library; `fallback` is returned when the library cannot be loaded.
#define QUORIN_FORWARD(library, ret, fallback, name, params, args)               \
  extern "C" ret name params {                                                   \
    using Function = ret(*) params;                                              \
    static const Function function = reinterpret_cast<Function>((library).symbol(#name)); \
    if (!function) return fallback;                                              \
    return function args;                                                        \
  }
