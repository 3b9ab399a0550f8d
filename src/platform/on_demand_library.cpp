#include "platform/on_demand_library.h"

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <thread>
#include <unistd.h>

#include "platform/library_dependencies.h"

namespace {
// Set as the run ends: a load still running stops between two libraries.
std::atomic<bool> abandoned{false};
// Set while the windows are made beside the load. The loader's lock is not
// fair: a thread that asks for it while another opens library after library
// can wait for the whole load (the main thread's first regular expression
// registers a thread-local destructor, which takes it). A short pause
// between two libraries lets such a thread in.
std::atomic<bool> yielding{false};
constexpr useconds_t kYieldUs = 50;

bool betweenTwoLibraries() {
  if (yielding) ::usleep(kYieldUs);
  return abandoned;
}
}  // namespace

bool OnDemandLibrary::load() {
  std::call_once(opened_, [this] {
    // Piece by piece, so a window being made meanwhile never waits long for
    // a library of its own; a thread that needs the library meanwhile waits here.
    if (openDependenciesOneByOne(soname_, betweenTwoLibraries))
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

namespace {
// The one load of a run, on a thread of its own.
class MediaLoad {
 public:
  void start() {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
    std::thread([this] { run(); }).detach();
  }
  void whenMpvIsIn(std::function<void()> loaded) {
    std::lock_guard lock(mutex_);
    if (!loaded) return;
    if (done_) post(std::move(loaded));
    else pending_.push_back(std::move(loaded));
  }
  void waitUntilDone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !started_ || done_; });
  }

 private:
  void run() {
    // FluidSynth is left to the first MIDI file: its own load takes a few
    // milliseconds, and the dependencies it shares with libmpv are in by then.
    mpvLibrary().load();
    std::lock_guard lock(mutex_);
    done_ = true;
    for (auto& loaded : pending_) post(std::move(loaded));
    pending_.clear();
    changed_.notify_all();
  }
  static void post(std::function<void()> loaded) {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, std::move(loaded), Qt::QueuedConnection);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false, done_ = false;
  std::vector<std::function<void()>> pending_;
};

MediaLoad& mediaLoad() {
  static MediaLoad* load = new MediaLoad;  // its thread may outlive static destruction
  return *load;
}
}  // namespace

void setMediaLoadYielding(bool on) { yielding = on; }

void preloadMediaLibraries(std::function<void()> loaded) {
  mediaLoad().whenMpvIsIn(std::move(loaded));
  mediaLoad().start();
}

void stopMediaLibraryLoad() {
  abandoned = true;
  mediaLoad().waitUntilDone();
}
