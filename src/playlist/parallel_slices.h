#pragma once
// Work over every entry of a long list, split into slices that run on
// threads of their own: the commands at 65,535 entries stay well under the
// time a user notices.

#include <algorithm>
#include <thread>
#include <vector>

namespace parallel {

// Runs job(0) .. job(count - 1), each on a thread of its own but the first.
template <class Job>
void run(int count, Job job) {
  std::vector<std::thread> workers;
  workers.reserve(count > 0 ? count - 1 : 0);
  for (int i = 1; i < count; ++i) workers.emplace_back(job, i);
  if (count > 0) job(0);
  for (std::thread& worker : workers) worker.join();
}

// How many slices n items are worth: one for short lists, where threads cost
// more than they save.
inline int slicesFor(int n) {
  if (n < 4096) return 1;
  return std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
}

}  // namespace parallel
