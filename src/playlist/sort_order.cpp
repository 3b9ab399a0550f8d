// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/sort_order.h"

#include <QCollator>
#include <algorithm>

#include "playlist/parallel_slices.h"

namespace {

// Sort keys cost most of a sort of a long list: each thread makes the keys of
// one slice with a collator of its own and sorts that slice; neighbouring
// sorted runs are then merged, left run first, so that equal keys keep their
// order.
template <class Key, class MakeMaker, class Less>
std::vector<int> stableOrder(int n, const std::function<QString(int)>& text, MakeMaker makeMaker, Less less) {
  struct Item {
    const Key* key;
    int index;
  };
  if (n < 2) return std::vector<int>(n, 0);
  const int slices = parallel::slicesFor(n);
  const int width = (n + slices - 1) / slices;

  std::vector<std::vector<Key>> keys(slices);
  std::vector<Item> items(n);
  auto byKey = [&less](const Item& a, const Item& b) { return less(*a.key, *b.key); };
  parallel::run(slices, [&](int s) {
    const int begin = s * width;
    const int end = std::min(n, begin + width);
    if (begin >= end) return;
    auto makeKey = makeMaker();
    std::vector<Key>& own = keys[s];
    own.reserve(end - begin);  // no reallocation: items point into it
    for (int i = begin; i < end; ++i) {
      own.push_back(makeKey(text(i)));
      items[i] = Item{&own.back(), i};
    }
    std::stable_sort(items.begin() + begin, items.begin() + end, byKey);
  });

  std::vector<Item> merged(n);
  for (int run = width; run < n; run *= 2) {
    const int pairs = (n + 2 * run - 1) / (2 * run);
    parallel::run(pairs, [&](int p) {
      const int low = p * 2 * run;
      const int middle = std::min(n, low + run);
      const int high = std::min(n, low + 2 * run);
      std::merge(items.begin() + low, items.begin() + middle, items.begin() + middle, items.begin() + high,
                 merged.begin() + low, byKey);
    });
    items.swap(merged);
  }
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = items[i].index;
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
