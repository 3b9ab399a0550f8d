// Opening libmpv's dependencies one by one, as the program does behind its
// first window: each comes after what it needs, and all of them are loaded
// afterwards, libmpv itself left to its own dlopen.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <string>

#include "platform/library_dependencies.h"

namespace {

bool loaded(const std::string& name) {
  void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

TEST(LibraryDependencies, TheMediaLibrarysDependenciesOpenFirstAndTheLibraryItselfIsLeftToItsCaller) {
  if (loaded(QUORIN_MPV_SONAME)) GTEST_SKIP() << "an earlier test of this process loaded libmpv";
  const std::vector<std::string> order = dependenciesInLoadOrder(QUORIN_MPV_SONAME);
  ASSERT_GT(order.size(), 1u);
  EXPECT_EQ(fileName(order.back()), QUORIN_MPV_SONAME);
  std::set<std::string> distinct(order.begin(), order.end());
  EXPECT_EQ(distinct.size(), order.size());
  // What the process has loaded already is not walked again.
  for (const std::string& path : order) EXPECT_NE(fileName(path), "libc.so.6");

  openDependenciesOneByOne(QUORIN_MPV_SONAME);
  for (size_t i = 0; i + 1 < order.size(); ++i) EXPECT_TRUE(loaded(order[i])) << order[i];
  EXPECT_FALSE(loaded(QUORIN_MPV_SONAME));
  // Nothing is left to walk but the library itself.
  EXPECT_EQ(dependenciesInLoadOrder(QUORIN_MPV_SONAME), std::vector<std::string>{order.back()});
  void* mpv = ::dlopen(QUORIN_MPV_SONAME, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(mpv, nullptr);
}

TEST(LibraryDependencies, ALibraryThatIsNotThereOpensNothing) {
  EXPECT_TRUE(dependenciesInLoadOrder("libquorin-not-there.so.9").empty());
  EXPECT_TRUE(openDependenciesOneByOne("libquorin-not-there.so.9"));
}

// A run that ends while the libraries load stops the load at its next library.
TEST(LibraryDependencies, AStopBetweenTwoLibrariesLeavesTheRestUnopened) {
  const std::vector<std::string> order = dependenciesInLoadOrder(QUORIN_FLUIDSYNTH_SONAME);
  if (order.size() < 4) GTEST_SKIP() << "too few of FluidSynth's libraries are left to open";
  int asked = 0;
  EXPECT_FALSE(openDependenciesOneByOne(QUORIN_FLUIDSYNTH_SONAME, [&] { return ++asked > 2; }));
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(loaded(order[0]));
  EXPECT_TRUE(loaded(order[1]));
  for (size_t i = 2; i < order.size(); ++i) EXPECT_FALSE(loaded(order[i])) << order[i];
}
