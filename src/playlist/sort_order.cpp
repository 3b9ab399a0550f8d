#include "playlist/sort_order.h"

#include <QCollator>
#include <algorithm>
#include <numeric>
#include <thread>

namespace {

// Sort keys cost most of a sort of a long list: each thread makes the keys of
// one slice with a collator of its own and sorts that slice; the sorted
// slices are then merged, left slice first, so that equal keys keep their order.
template <class Key, class MakeMaker, class Less>
std::vector<int> stableOrder(const QStringList& lines, MakeMaker makeMaker, Less less) {
  const int n = int(lines.size());
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  if (n < 2) return order;
  const int hardware = int(std::thread::hardware_concurrency());
  const int slices = n < 4096 ? 1 : std::clamp(hardware, 1, 8);
  const int width = (n + slices - 1) / slices;

  std::vector<std::vector<Key>> keys(slices);
  auto sortSlice = [&](int s) {
    const int begin = s * width;
    const int end = std::min(n, begin + width);
    if (begin >= end) return;
    auto makeKey = makeMaker();
    std::vector<Key>& own = keys[s];
    own.reserve(end - begin);
    for (int i = begin; i < end; ++i) own.push_back(makeKey(lines.at(i)));
    std::stable_sort(order.begin() + begin, order.begin() + end,
                     [&](int a, int b) { return less(own[a - begin], own[b - begin]); });
  };
  std::vector<std::thread> workers;
  for (int s = 1; s < slices; ++s) workers.emplace_back(sortSlice, s);
  sortSlice(0);
  for (std::thread& worker : workers) worker.join();

  auto keyOf = [&](int i) -> const Key& { return keys[i / width][i % width]; };
  auto byKey = [&](int a, int b) { return less(keyOf(a), keyOf(b)); };
  std::vector<int> merged(n);
  for (int run = width; run < n; run *= 2) {
    for (int low = 0; low < n; low += 2 * run) {
      const int middle = std::min(n, low + run);
      const int high = std::min(n, low + 2 * run);
      std::merge(order.begin() + low, order.begin() + middle, order.begin() + middle, order.begin() + high,
                 merged.begin() + low, byKey);
    }
    order.swap(merged);
  }
  return order;
}

}  // namespace

std::vector<int> sortOrder(const QStringList& lines) {
  const QLocale locale;
  if (locale.language() == QLocale::C) {
    // Code order of the case-folded text. (QCollator's sort keys would count
    // case in this locale.)
    return stableOrder<QString>(
        lines, [] { return [](const QString& s) { return s.toCaseFolded(); }; },
        [](const QString& a, const QString& b) { return a < b; });
  }
  return stableOrder<QCollatorSortKey>(
      lines,
      [&locale] {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return [collator](const QString& s) { return collator.sortKey(s); };
      },
      [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
}
