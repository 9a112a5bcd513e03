/*
 * Searches the module's instance files for placed objects that fit the chosen kinds, area,
 * blueprint and tag, and collects the hits in Results. Search empties the old results and passes
 * the filter itself as user data, so that each file comes back through SearchCallback to
 * SearchInstanceFile. There Matches decides and AddResult records. Items are handled apart from
 * the other kinds, because they are also looked for inside creatures, placeables, stores and other
 * items.
 */
#include "frame/findfilter.h"

#include <cstdio>
#include <vector>

#include "frame/contents_internal.h"
#include "objects/container.h"
#include "objects/creatureinstance.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/storeinstance.h"
#include "services/fileservices.h"

namespace {

constexpr uint16_t kInstanceFileType = 2023;
constexpr uint16_t kItemsMask = 0x8;
constexpr int kItemsList = 3;
// The code names the object that was hit or that holds the hit, so the items list can carry all
// four of these.
constexpr int32_t kCreatureResult = 1, kItemResult = 4, kPlaceableResult = 5, kStoreResult = 9;

bool SearchCallback(void* userData, TGITFile* file, CExoStringList*, bool&) {
    return static_cast<TFindFilter*>(userData)->SearchInstanceFile(file);
}

}  // namespace

// Returns 0 for a code that no kind uses.
uint32_t FindResultCaption(int32_t resultCode) {
    for (const TFindKind& kind : kFindKinds)
        if (kind.ResultCode == resultCode) return kind.CaptionStrRef;
    return 0;
}

TFindFilter::TFindFilter() = default;

TFindFilter::~TFindFilter() {
    for (TFindResultList& list : Results) ClearResults(list);
}

void TFindFilter::SetArea(const CResRef& area) {
    Area = area;
    // The bit is what makes a search look at the value; a value stored without it has no effect.
    // The other two setters work the same way.
    Criteria |= kCriterionArea;
}

void TFindFilter::SetTemplate(const CResRef& blueprint) {
    Template = blueprint;
    Criteria |= kCriterionTemplate;
}

void TFindFilter::SetTag(const CExoString& tag) {
    Tag = tag;
    Criteria |= kCriterionTag;
}

bool TFindFilter::Search() {
    for (TFindResultList& list : Results) ClearResults(list);
    Done = 0;
    if ((Criteria & kCriterionArea) != 0 && !Area.IsEmpty()) {
        // One known area means reading a single file instead of going through them all.
        Total = 1;
        TGITFile::ProcessGitFile(Area, kGitLoadAll, nullptr, false, SearchCallback, this);
    } else {
        Total = CountResourcesOfType(kInstanceFileType);
        TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, false, SearchCallback, this);
    }
    return true;
}

bool TFindFilter::SearchInstanceFile(TGITFile* file) {
    if (file == nullptr) return false;
    CResRef area;
    file->GetAreaResRef(area);
    // Stands before the progress count, so files of other areas are not reported.
    if ((Criteria & kCriterionArea) != 0 && !(area == Area)) return false;
    if (OnProgress) {
        // Counts only while someone listens. The third of twelve files is reported as its area
        // name followed by " (3/12)".
        ++Done;
        char counts[48];
        std::snprintf(counts, sizeof counts, " (%d/%d)", static_cast<int>(Done), static_cast<int>(Total));
        OnProgress(CExoString((contents::Ansi(area.CopyToString()) + counts).c_str()));
    }

    for (const TFindKind& kind : kFindKinds) {
        // Items have their own pass below; handling them here too would search the plain item list
        // twice.
        if ((Kinds & kind.Mask) == 0 || kind.Mask == kItemsMask) continue;
        TInstanceList* list = file->GetInstanceList(kind.ListCode);
        if (list == nullptr) continue;
        for (size_t i = 0; i < list->size(); ++i) {
            const TKRObject* data = contents::ObjectDataOf((*list)[i].get());
            // The index is the object's position in the file's list, counted with the entries that
            // do not match.
            if (Matches(data)) AddResult(data, kind.ResultCode, Results[kind.ResultList], static_cast<int32_t>(i), area);
        }
    }

    if ((Kinds & kItemsMask) != 0) {
        TFindResultList& items = Results[kItemsList];
        // Whether any item the container holds, however deep, matches.
        const auto holdsMatch = [this](const TKRContainer& container) {
            std::vector<CollectedItem> found;
            container.CollectItems(found);
            for (const CollectedItem& entry : found)
                if (entry.Instance != nullptr && Matches(entry.Instance)) return true;
            return false;
        };
        // The result is the creature and not the item it carries, and one matching item is enough.
        for (size_t i = 0; i < file->CreatureList.size(); ++i)
            if (TKRCreatureInstance* creature = file->CreatureList[i] ? file->CreatureList[i]->AsCreature() : nullptr)
                if (holdsMatch(*creature)) AddResult(creature, kCreatureResult, items, static_cast<int32_t>(i), area);
        for (size_t i = 0; i < file->PlaceableList.size(); ++i)
            if (TKRPlaceableInstance* placeable =
                    file->PlaceableList[i] ? file->PlaceableList[i]->AsPlaceable() : nullptr)
                if (holdsMatch(*placeable)) AddResult(placeable, kPlaceableResult, items, static_cast<int32_t>(i), area);
        for (size_t i = 0; i < file->ItemList.size(); ++i) {
            TKRItemInstance* item = file->ItemList[i] ? file->ItemList[i]->AsItem() : nullptr;
            if (item == nullptr) continue;
            // An item that matches and also holds a match gives one result, since both tests share
            // one condition.
            if (holdsMatch(*item) || Matches(item)) AddResult(item, kItemResult, items, static_cast<int32_t>(i), area);
        }
        for (size_t i = 0; i < file->StoreList.size(); ++i) {
            TKRStoreInstance* store = file->StoreList[i] ? file->StoreList[i]->AsStore() : nullptr;
            if (store == nullptr) continue;
            bool found = false;
            // Stops at the first page with a match, so a store is listed once however many pages
            // hold one.
            for (uint32_t page = 0; page < TKRStore::kPageCount && !found; ++page)
                if (const TKRContainer* container = store->Page(page)) found = holdsMatch(*container);
            if (found) AddResult(store, kStoreResult, items, static_cast<int32_t>(i), area);
        }
    }
    return false;
}

// Every criterion that is set must hold, and one that is not set lets all pass. With none set, any
// object matches, and a container counts as soon as it holds one item.
bool TFindFilter::Matches(const TKRObject* object) const {
    if (object == nullptr) return false;
    if ((Criteria & kCriterionTemplate) != 0 && !(object->TemplateResRef == Template)) return false;
    // The whole tag is compared, so a part of one finds nothing.
    if ((Criteria & kCriterionTag) != 0 && contents::Ansi(object->Tag) != contents::Ansi(Tag)) return false;
    return true;
}

void TFindFilter::AddResult(const TKRObject* object, int32_t resultCode, TFindResultList& list, int32_t index,
                            const CResRef& area) {
    if (object == nullptr) return;
    // The same object with the same code, area and index is kept only once in a list. The check
    // walks the whole list for each new result.
    for (const std::unique_ptr<TFindObject>& result : list)
        if (result->Object == object && result->ResultKind == resultCode && result->Area == area &&
            result->Index == index)
            return;
    auto result = std::make_unique<TFindObject>();
    result->Area = area;
    result->Template = object->TemplateResRef;
    result->Tag = object->Tag;
    result->Object = object;
    result->ResultKind = resultCode;
    result->Index = index;
    list.push_back(std::move(result));
}

void TFindFilter::ClearResults(TFindResultList& list) { list.clear(); }
