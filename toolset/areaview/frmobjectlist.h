// "Inaccessable Objects": the stay-on-top window of the area viewer that lists placed objects
// in a tree grouped by kind (creatures, items, encounters with their spawn points, placeables,
// waypoints, triggers). A double-click switches the view to object mode, turns that kind's
// display filter on, and selects the object and centres the camera on it, or warns when the
// object has left the area since the list was filled.
#pragma once
#include <vector>

#include "plat/ui/forms.h"
#include "plat/ui/treeview.h"

class TInstanceViewerLink;
class TKRBase;

class TfrmObjectList : public plat::ui::TForm {
    PLAT_CLASS(TfrmObjectList, plat::ui::TForm)
public:
    // `viewer` is the area viewer served, not owned; it may be null.
    TfrmObjectList(plat::rtl::TComponent* owner, TInstanceViewerLink* viewer);

    // Rebuilds the tree from the objects of both lists (either may be null; null entries and
    // kinds not listed are skipped). The caller then shows the window.
    void Fill(const std::vector<TKRBase*>* first, const std::vector<TKRBase*>* second);
    void tvObjectListDblClick(plat::rtl::TObject* sender);

    // Whether `object` is one of the entries of a list of owned objects (by identity); false for
    // a missing list or object.
    template <class List, class Object> static bool ListContains(const List* list, const Object* object) {
        if (list == nullptr || object == nullptr) return false;
        for (const auto& entry : *list)
            if (entry.get() == object) return true;
        return false;
    }

    plat::ui::TTreeView* tvObjectList;

private:
    // The kind nodes, in the order they are created.
    enum KindNode { kCreatures, kItems, kEncounters, kPlaceables, kWaypoints, kTriggers, kKindCount };

    void Clear();
    void AddObjects(const std::vector<TKRBase*>* objects);
    // The encounters node's child holding `encounter`, added when absent.
    plat::ui::TTreeNode* EncounterNode(TKRBase* encounter);

    TInstanceViewerLink* viewer_;                      // not owned
    plat::ui::TTreeNode* kindNodes_[kKindCount] = {};  // owned by the tree
};
