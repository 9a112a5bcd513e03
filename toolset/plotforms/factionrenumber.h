// Following the faction editor's removals into the module: the map from the faction ids the
// module's objects hold to the ids the saved faction file gives, and the pass that rewrites the
// placed objects and blueprints of the five kinds that carry a faction.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace plat::ui { class TWinControl; }

// The default faction that takes the objects of a removed faction without a parent.
inline constexpr int32_t kOrphanFactionTarget = 2;

class FactionIdMap {
public:
    // Every id maps to itself.
    void Reset(const std::vector<int32_t>& ids);
    // The ids the objects hold (`stored`) and what each has become (`current`), pairwise.
    void Reset(const std::vector<int32_t>& stored, const std::vector<int32_t>& current);
    // The faction with current id `removed` and parent `parent` (current id, -1 none) is gone
    // and the ids above it have moved down by one. Its objects go to the parent, followed again
    // should the parent be removed later; without a parent to kOrphanFactionTarget.
    void RecordRemoval(int32_t removed, int32_t parent);
    // The current id of a stored id; ids the map never knew stay as they are.
    int32_t Map(int32_t stored) const;
    // True when no stored id changes.
    bool IsIdentity() const;

private:
    std::map<int32_t, int32_t> current_;  // stored id -> current id
};

// Rewrites the faction ids of the creatures, encounters, doors, placeables and triggers in
// every area instance file of the work folder and of every loadable blueprint file of these
// kinds in it, under a progress dialog owned by `owner`, then rescans the work folder.
void RenumberModuleFactions(plat::ui::TWinControl* owner, const FactionIdMap& map);
