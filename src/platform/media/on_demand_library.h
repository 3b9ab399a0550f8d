// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shared library opened the first time one of its functions is called.
// libmpv and FluidSynth pull in a few hundred libraries between them; loading
// them at program start would hold up the first window, so the program calls
// them through forwarding functions of ours that open the library on demand,
// with one dlopen: the system's loader finds what it needs.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class OnDemandLibrary {
 public:
  explicit OnDemandLibrary(const char* soname) : soname_(soname) {}
  // The function's address, or null when the library or the function is missing.
  void* symbol(const char* name);
  // Opens the library now (from any thread); true when it is there. A thread
  // that needs it while another opens it waits for that.
  bool load();

 private:
  const char* soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
};

OnDemandLibrary& mpvLibrary();
OnDemandLibrary& fluidSynthLibrary();

// Opens a library on a worker thread, so that the first call finds it loaded.
// Its owner ends it before the program ends: no thread may open libraries
// while the program ends, so the end waits for a load still running.
class LibraryPreload {
 public:
  explicit LibraryPreload(OnDemandLibrary& library) : library_(library) {}
  ~LibraryPreload();
  LibraryPreload(const LibraryPreload&) = delete;
  LibraryPreload& operator=(const LibraryPreload&) = delete;

  // Starts the load once; `loaded` then runs on the main thread, once, with
  // the library open (or found missing).
  void start(std::function<void()> loaded = nullptr);

 private:
  void run();

  OnDemandLibrary& library_;
  std::mutex mutex_;
  bool done_ = false;
  std::vector<std::function<void()>> pending_;
  std::thread thread_;
};

// Defines `name` with the library's own signature as a call through to the
// library; `fallback` is returned when the library cannot be loaded.
#define QUORIN_FORWARD(library, ret, fallback, name, params, args)               \
  extern "C" ret name params {                                                   \
    using Function = ret(*) params;                                              \
    static const Function function = reinterpret_cast<Function>((library).symbol(#name)); \
    if (!function) return fallback;                                              \
    return function args;                                                        \
  }
