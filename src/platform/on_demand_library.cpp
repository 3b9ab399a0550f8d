#include "platform/on_demand_library.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <dlfcn.h>

#include "platform/library_dependencies.h"

bool OnDemandLibrary::load() {
  std::call_once(opened_, [this] {
    // Piece by piece, so a window being made meanwhile never waits long for
    // a library of its own; a thread that needs the library meanwhile waits here.
    openDependenciesOneByOne(soname_);
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
  });
  return handle_ != nullptr;
}

void* OnDemandLibrary::symbol(const char* name) {
  if (!load()) return nullptr;
  return ::dlsym(handle_, name);
}

OnDemandLibrary& mpvLibrary() {
  static OnDemandLibrary library(QUORIN_MPV_SONAME);
  return library;
}

OnDemandLibrary& fluidSynthLibrary() {
  static OnDemandLibrary library(QUORIN_FLUIDSYNTH_SONAME);
  return library;
}

void preloadMediaLibraries(std::function<void()> loaded) {
  static std::once_flag started;
  std::call_once(started, [&loaded] {
    QThreadPool::globalInstance()->start([loaded = std::move(loaded)] {
      // FluidSynth is left to the first MIDI file: its own load takes a few
      // milliseconds, and the dependencies it shares with libmpv are in by then.
      mpvLibrary().load();
      if (loaded) QMetaObject::invokeMethod(QCoreApplication::instance(), loaded, Qt::QueuedConnection);
    });
  });
}
