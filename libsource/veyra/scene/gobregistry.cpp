/*
 * Keeps the live objects in one list ordered by case-insensitive name, so lookup and insertion
 * share one binary search. An object's name must therefore stay unchanged while it is listed.
 */
#include "veyra/scene/gobregistry.h"

#include <strings.h>

#include "veyra/scene/gob.h"

List<Gob*>& GobRegistry::Objects() {
    static List<Gob*> objects;
    return objects;
}

// Returns a match or, failing that, the insertion point, which may equal the count: with "a" and
// "c" stored, "b" gives 1 and "d" gives 2. Find therefore checks the range and compares again.
int GobRegistry::FindIndex(const char* name) {
    const List<Gob*>& objects = Objects();
    if (name == nullptr) name = "";
    int lo = 0;
    int hi = objects.count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int order = strcasecmp(objects[mid]->name, name);
        if (order > 0)
            hi = mid - 1;
        else if (order < 0)
            lo = mid + 1;
        else
            return mid;
    }
    return lo;
}

Gob* GobRegistry::Find(const char* name) {
    const List<Gob*>& objects = Objects();
    const int index = FindIndex(name);
    if (index < 0 || index >= objects.count) return nullptr;
    Gob* object = objects[index];
    return strcasecmp(object->name, name != nullptr ? name : "") == 0 ? object : nullptr;
}

void GobRegistry::Insert(Gob* object) {
    if (object == nullptr) return;
    // A duplicate name goes in at the match the search found, so equal names stay adjacent.
    Objects().InsertAt(FindIndex(object->name), object);
}

void GobRegistry::Remove(Gob* object) { Objects().Remove(object); }
