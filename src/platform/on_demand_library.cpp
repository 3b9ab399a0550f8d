#include "platform/on_demand_library.h"

#include <QThreadPool>
#include <dlfcn.h>

bool OnDemandLibrary::load() {
  std::call_once(opened_, [this] { handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL); });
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

void preloadMediaLibraries() {
  static std::once_flag started;
  std::call_once(started, [] {
    QThreadPool::globalInstance()->start([] {
      mpvLibrary().load();
      fluidSynthLibrary().load();
    });
  });
}
