// Status and log texts broadcast to registered targets, and the scoped wait cursor.
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/types.h"

namespace plat::rtl { class TObject; class TStrings; }

struct TMessageStringList {
    plat::rtl::TStrings* Strings;  // not owned
    int32_t MaxLines;              // -1: unlimited
};

class TMessageQueue {
public:
    TMessageQueue() = default;
    virtual ~TMessageQueue();
    // A control (or status panel) whose whole text each post replaces. Not owned.
    void AddControl(plat::rtl::TObject* target);
    // A null list is ignored.
    void AddStringList(plat::rtl::TStrings* strings, int32_t maxLines = -1);
    // Each line goes to every string list (trimmed to its MaxLines from the
    // top); the whole text to every control. With showBox, an OK box first.
    void Post(const CExoString& text, bool showBox);

private:
    std::vector<plat::rtl::TObject*> controls_;        // not owned
    std::vector<TMessageStringList*> stringLists_;    // owned records
};

// Shows a cursor for its lifetime; nested objects restore in reverse order.
class TMousePtr {
public:
    explicit TMousePtr(plat::ui::TCursor cursor = plat::ui::crHourGlass);
    ~TMousePtr();
    TMousePtr(const TMousePtr&) = delete;
    TMousePtr& operator=(const TMousePtr&) = delete;

private:
    plat::ui::TCursor SavedCursor;
};
