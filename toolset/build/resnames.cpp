/*
 * Gathers the resource names for one query: CollectResNames has the source rescan its folder,
 * takes the list, turns it into strings and passes them through the filter. A name is trimmed
 * first, then tested against the pattern or its alternatives and, in open mode, against the typed
 * text. The filter calls the pump as it goes, so event handlers may run in the middle of it.
 */
#include "build/resnames.h"

#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"

namespace {

// Blanks and control characters (0..32 and 127) around a name.
bool IsTrimmed(unsigned char c) { return c <= ' ' || c == 127; }

}  // namespace

void TResManNameSource::RescanWorkFolder() { resMan_.RefreshResourceDirectory(CExoString("WORKTEMP:")); }

std::unique_ptr<CExoStringList> TResManNameSource::ListNames(uint16_t type, TResLocation location) {
    switch (location) {
        case kResLocationAll: return std::unique_ptr<CExoStringList>(resMan_.GetResOfType(type, false));
        case kResLocationHakPaks: return std::unique_ptr<CExoStringList>(resMan_.GetResOfType(type, true));
        case kResLocationModule: {
            CRes* module = moduleResource_ ? *moduleResource_ : nullptr;
            if (module == nullptr) return nullptr;
            return std::unique_ptr<CExoStringList>(resMan_.GetResOfTypeInTable(type, module));
        }
    }
    return nullptr;
}

std::vector<std::string> AlternativePrefixes(const std::string& pattern) {
    std::string stem;
    if (pattern.starts_with("kr_"))
        stem = pattern.substr(3);
    else if (pattern.starts_with("plc_"))
        stem = pattern.substr(4);
    else
        return {};
    // "kr_abc" gives "x0_abc", "x1_abc" and "x2_abc"; "kr_" alone leaves an empty stem and gives
    // the bare prefixes.
    return {"x0_" + stem, "x1_" + stem, "x2_" + stem};
}

std::string TrimResName(const std::string& name) {
    // `end` is one past the last kept character and does not drop below `begin`, so a name of
    // blanks alone becomes empty.
    size_t begin = 0, end = name.size();
    while (begin < end && IsTrimmed(static_cast<unsigned char>(name[begin]))) ++begin;
    while (end > begin && IsTrimmed(static_cast<unsigned char>(name[end - 1]))) --end;
    return name.substr(begin, end - begin);
}

bool ResNamePasses(const std::string& name, const std::string& pattern, const std::vector<std::string>& alternatives,
                   const std::string& typed, bool openMode) {
    if (!pattern.empty() && !name.starts_with(pattern)) {
        bool admitted = false;
        for (const std::string& prefix : alternatives)
            if (name.starts_with(prefix)) admitted = true;
        if (!admitted) return false;
    }
    if (openMode && !typed.empty() && name.find(typed) == std::string::npos) return false;
    return true;
}

std::vector<std::string> FilterResNames(const std::vector<std::string>& names, const TResNameQuery& query,
                                        const std::function<void()>& pump) {
    const std::vector<std::string> alternatives = AlternativePrefixes(query.pattern);
    std::vector<std::string> kept;
    // The pump goes by names read, not names kept, so it also runs while nothing matches.
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name = TrimResName(names[i]);
        if (ResNamePasses(name, query.pattern, alternatives, query.typed, query.openMode)) kept.push_back(std::move(name));
        if (i % kResNamePumpInterval == 0 && pump) pump();
    }
    return kept;
}

std::vector<std::string> CollectResNames(TResNameSource& source, const TResNameQuery& query,
                                         const std::function<void()>& pump) {
    // Rescanning comes first, or files written since the last scan could be absent from the list.
    source.RescanWorkFolder();
    std::unique_ptr<CExoStringList> list = source.ListNames(query.type, query.location);
    if (!list) return {};
    return FilterResNames(NamesOfList(list.get()), query, pump);
}

std::vector<std::string> NamesOfList(const CExoStringList* list) {
    std::vector<std::string> names;
    if (list == nullptr) return names;
    names.reserve(static_cast<size_t>(list->GetCount()));
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const CExoString* name = list->GetString(i);
        // A null entry becomes an empty string, so the result has as many strings as the list has
        // entries.
        names.emplace_back(name ? name->Text() : "");
    }
    return names;
}
