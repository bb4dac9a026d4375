#pragma once
#include <iterator>
#include <utility>

// A stable insertion sort for the brains' short lists (four behaviours, a ring's fighters): the
// same order as std::stable_sort, without the scratch buffer that one allocates on every call.
template <typename It, typename Less>
void StableSortSmall(It first, It last, Less less) {
    if (first == last) return;
    for (It i = std::next(first); i != last; ++i) {
        auto value = std::move(*i);
        It j = i;
        while (j != first) {
            It prev = std::prev(j);
            if (!less(value, *prev)) break;
            *j = std::move(*prev);
            j = prev;
        }
        *j = std::move(value);
    }
}
