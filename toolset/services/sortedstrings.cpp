/*
 * Looks up and inserts (text, object) pairs in a string list by binary search. The list must
 * already be in CompareEntry's order, which AddSortedString keeps.
 */
#include "services/sortedstrings.h"

#include <cstdint>

#include "plat/rtl/strings.h"

using plat::rtl::TStrings;
using plat::rtl::UString;

namespace {

// Negative when the entry sorts before the wanted pair. The object breaks ties, so one text may
// stand several times with different objects.
int CompareEntry(const TStrings& list, int index, const UString& text, void* object) {
    int order = plat::rtl::AnsiCompareText(list.Get(index), text);
    if (order != 0) return order;
    intptr_t a = reinterpret_cast<intptr_t>(list.GetObject(index)), b = reinterpret_cast<intptr_t>(object);
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int FindSortedString(const TStrings& list, const UString& text, void* object, int& position) {
    if (list.Count() == 0) {
        position = 0;
        return -1;
    }
    int lo = 0, hi = list.Count() - 1, mid = 0, last = 0;
    while (lo <= hi) {
        mid = lo + (hi - lo) / 2;
        last = CompareEntry(list, mid, text, object);
        if (last < 0) lo = mid + 1;
        else if (last > 0) hi = mid - 1;
        else {
            position = mid;
            return mid;
        }
    }
    // The place is beside the last entry probed: for "b" in "a", "c" the search ends on "c" at 1,
    // which is greater, so the position is 1.
    position = last < 0 ? mid + 1 : mid;
    return -1;
}

int AddSortedString(TStrings& list, const UString& text, void* object) {
    int position = 0;
    if (FindSortedString(list, text, object, position) >= 0) return position;
    list.InsertObject(position, text, object);
    return position;
}

// The source may be in any order; the destination must be sorted.
void AppendStrings(TStrings& destination, const TStrings& source) {
    for (int i = 0; i < source.Count(); ++i) AddSortedString(destination, source.Get(i), source.GetObject(i));
}
