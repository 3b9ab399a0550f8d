// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/sort_order.h"

#include <QCollator>
#include <algorithm>
#include <cstddef>

#include "playlist/parallel_slices.h"

namespace {

// Sort keys cost most of a sort of a long list: each thread makes the keys of
// one slice with a collator of its own and sorts that slice; neighbouring
// sorted runs are then merged, left run first, so that equal keys keep their
// order.
template <class Key, class MakeMaker, class Less>
std::vector<int> stableOrder(int count, const std::function<QString(int)>& text, MakeMaker makeMaker, Less less) {
  struct Item {
    const Key* key;
    int index;
  };
  if (count < 2) return count == 1 ? std::vector<int>{0} : std::vector<int>{};
  // Entries are counted in int (list rows); positions in the vectors are size_t.
  const auto n = static_cast<size_t>(count);
  const int slices = parallel::slicesFor(count);
  const size_t width = (n + static_cast<size_t>(slices) - 1) / static_cast<size_t>(slices);
  auto at = [](auto& v, size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };

  std::vector<std::vector<Key>> keys(static_cast<size_t>(slices));
  std::vector<Item> items(n);
  auto byKey = [&less](const Item& a, const Item& b) { return less(*a.key, *b.key); };
  parallel::run(slices, [&](int s) {
    const size_t begin = static_cast<size_t>(s) * width;
    const size_t end = std::min(n, begin + width);
    if (begin >= end) return;
    auto makeKey = makeMaker();
    std::vector<Key>& own = keys[static_cast<size_t>(s)];
    own.reserve(end - begin);  // no reallocation: items point into it
    for (size_t i = begin; i < end; ++i) {
      const int row = static_cast<int>(i);  // below count, an int
      own.push_back(makeKey(text(row)));
      items[i] = Item{&own.back(), row};
    }
    std::stable_sort(at(items, begin), at(items, end), byKey);
  });

  std::vector<Item> merged(n);
  for (size_t run = width; run < n; run *= 2) {
    const auto pairs = static_cast<int>((n + 2 * run - 1) / (2 * run));  // at most slices
    parallel::run(pairs, [&](int p) {
      const size_t low = static_cast<size_t>(p) * 2 * run;
      const size_t middle = std::min(n, low + run);
      const size_t high = std::min(n, low + 2 * run);
      std::merge(at(items, low), at(items, middle), at(items, middle), at(items, high), at(merged, low), byKey);
    });
    items.swap(merged);
  }
  std::vector<int> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = items[i].index;
  return order;
}

}  // namespace

std::vector<int> sortOrder(int count, const std::function<QString(int)>& text) {
  const QLocale locale;
  if (locale.language() == QLocale::C) {
    // Code order of the case-folded text. (QCollator's sort keys would count
    // case in this locale.)
    return stableOrder<QString>(
        count, text, [] { return [](QString s) { return std::move(s).toCaseFolded(); }; },
        [](const QString& a, const QString& b) { return a < b; });
  }
  return stableOrder<QCollatorSortKey>(
      count, text,
      [&locale] {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return [collator](const QString& s) { return collator.sortKey(s); };
      },
      [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
}

std::vector<int> sortOrder(const QStringList& lines) {
  return sortOrder(int(lines.size()), [&lines](int i) { return lines.at(i); });
}
