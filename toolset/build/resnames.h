// The names the resource browser lists: the names of one type from one
// location, narrowed by a name-filter pattern and, in open mode, by the typed
// text. Free of the user interface, so it runs and is tested headless.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CExoResMan;
class CExoStringList;
class CRes;

// Location codes of the browser's radio buttons.
enum TResLocation : int32_t {
    kResLocationModule = 1,
    kResLocationHakPaks = 2,
    kResLocationAll = 7,
};

// Where the names come from; the browser's source is the resource manager.
class TResNameSource {
public:
    virtual ~TResNameSource() = default;
    // Rescans the module's work folder so that files written since are seen.
    virtual void RescanWorkFolder() = 0;
    // The names of `type` at `location` in the source's order; null when there is no list.
    virtual std::unique_ptr<CExoStringList> ListNames(uint16_t type, TResLocation location) = 0;
};

// The resource manager's lists. The module location lists the source that
// holds `*moduleResource`, read at each call; null there gives no list.
class TResManNameSource : public TResNameSource {
public:
    TResManNameSource(CExoResMan& resMan, CRes* const* moduleResource) : resMan_(resMan), moduleResource_(moduleResource) {}
    void RescanWorkFolder() override;
    std::unique_ptr<CExoStringList> ListNames(uint16_t type, TResLocation location) override;

private:
    CExoResMan& resMan_;             // not owned
    CRes* const* moduleResource_;    // not owned; the pointer may change between calls
};

struct TResNameQuery {
    uint16_t type = 0;
    TResLocation location = kResLocationModule;
    std::string pattern;  // a name must begin with it; empty for no filter
    std::string typed;    // in open mode a name must contain it; empty for no narrowing
    bool openMode = true;
};

// How often the collection lets the user interface breathe.
inline constexpr int kResNamePumpInterval = 100;

// The beginnings that a pattern also admits: for "kr_" or "plc_" and a stem,
// "x0_", "x1_" and "x2_" followed by the stem; none for any other pattern.
std::vector<std::string> AlternativePrefixes(const std::string& pattern);

// The name without leading and trailing blanks and control characters.
std::string TrimResName(const std::string& name);

// True when `name` (already trimmed) passes the pattern (a prefix test, also
// against the alternatives) and, with open mode and typed text, contains the
// typed text. Both tests are case-sensitive.
bool ResNamePasses(const std::string& name, const std::string& pattern, const std::vector<std::string>& alternatives,
                   const std::string& typed, bool openMode);

// Filters `names` in order; `pump` (may be empty) runs at name 0, 100, 200 ...
std::vector<std::string> FilterResNames(const std::vector<std::string>& names, const TResNameQuery& query,
                                        const std::function<void()>& pump);

// Rescans the work folder, lists the names of the query's location and filters them.
std::vector<std::string> CollectResNames(TResNameSource& source, const TResNameQuery& query,
                                         const std::function<void()>& pump);

// The strings of a resource manager list; empty for null.
std::vector<std::string> NamesOfList(const CExoStringList* list);
