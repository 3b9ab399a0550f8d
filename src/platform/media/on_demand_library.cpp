// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/on_demand_library.h"

#include <QCoreApplication>
#include <dlfcn.h>

bool OnDemandLibrary::load() {
  // Each library binds its functions as it asks, as when a program linked to
  // it starts (hardened ones at once): binding every function of libmpv's few
  // hundred libraries at once took an eighth of the load.
  std::call_once(opened_, [this] { handle_ = ::dlopen(soname_, RTLD_LAZY | RTLD_LOCAL); });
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
void postToMainThread(std::function<void()> work) {
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}
}  // namespace

LibraryPreload::~LibraryPreload() {
  if (thread_.joinable()) thread_.join();
}

void LibraryPreload::start(std::function<void()> loaded) {
  std::lock_guard lock(mutex_);
  if (loaded) {
    if (done_) postToMainThread(std::move(loaded));
    else pending_.push_back(std::move(loaded));
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void LibraryPreload::run() {
  library_.load();
  std::lock_guard lock(mutex_);
  done_ = true;
  for (auto& loaded : pending_) postToMainThread(std::move(loaded));
  pending_.clear();
}
