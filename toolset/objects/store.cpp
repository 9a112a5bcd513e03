/*
 * Reads, writes, copies and compares the data that store blueprints and placed stores have in
 * common. The plain fields go through ReadGFF and WriteGFF, while the stock is handled by separate
 * page calls that walk "StoreList" and pass each page to the container method for its form. A
 * complete load or save therefore takes two calls, and for a blueprint the fields must be read
 * first because the pages are given its resref.
 */
#include "objects/store.h"

#include "exobase/resgff.h"
#include "module/scriptvariables.h"

namespace {

// The old values are dropped before the list is looked up, so a file without the list leaves the
// vector empty. Elements with no "BaseItem" or a negative one are skipped: 5, -2, 16 loads as {5,
// 16}.
void ReadBaseItemList(CResGFF& gff, const CResStruct& s, const char* label, std::vector<int32_t>& values) {
    values.clear();
    CResList list;
    if (!gff.GetList(&list, &s, label)) return;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &list, i)) continue;
        bool found = false;
        const int32_t baseItem = gff.GetInt(&element, "BaseItem", found, -1);
        if (found && baseItem >= 0) values.push_back(baseItem);
    }
}

void WriteBaseItemList(CResGFF& gff, const CResStruct& s, const char* label, const std::vector<int32_t>& values) {
    CResList list;
    // The list is added before looking at the values, so an empty vector still writes an empty
    // list.
    if (!gff.AddList(&list, &s, label)) return;
    for (int32_t value : values) {
        CResStruct element;
        if (gff.AddListElement(&element, &list, TKRStore::kBaseItemStructId)) gff.SetInt(&element, value, "BaseItem");
    }
}

// Calls read(page, element) for every "StoreList" element naming one of the five pages.
template <class Read>
void ReadPages(const TKRStore& store, CResGFF& gff, const CResStruct& s, Read read) {
    CResList list;
    if (!gff.GetList(&list, &s, "StoreList")) return;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &list, i)) continue;
        // The struct id picks the page, not the element's place in the list, so files may hold the
        // pages in another order. A page that no element names is not passed to read and keeps its
        // contents.
        if (TKRContainer* page = store.Page(gff.GetStructID(&element))) read(*page, element);
    }
}

template <class Write>
void WritePages(const TKRStore& store, CResGFF& gff, const CResStruct& s, Write write) {
    CResList list;
    if (!gff.AddList(&list, &s, "StoreList")) return;
    for (size_t i = 0; i < TKRStore::kPageCount; ++i) {
        CResStruct element;
        // The element is added before the page pointer is tested, so a missing page still leaves
        // an empty element with its id.
        if (!gff.AddListElement(&element, &list, TKRStore::kPageIds[i])) continue;
        if (store.Pages[i]) write(*store.Pages[i], element);
    }
}

}  // namespace

TKRStore::TKRStore(int32_t pageForm) {
    for (auto& page : Pages) page = std::make_unique<TKRContainer>(TKRContainer::kStorePage, pageForm);
}

TKRStore::~TKRStore() = default;

// A page id is not an index into Pages, so it has to be looked up in kPageIds: id 4 is Pages[1]
// and id 1 is Pages[4]. The method is const but the page it returns can be changed, which
// ReadPages depends on.
TKRContainer* TKRStore::Page(uint32_t pageId) const {
    for (size_t i = 0; i < kPageCount; ++i)
        if (kPageIds[i] == pageId) return Pages[i].get();
    return nullptr;
}

TKRStore& TKRStore::Assign(const TKRStore& source) {
    if (&source == this) return *this;
    TKRObject::Assign(source);
    for (size_t i = 0; i < kPageCount; ++i) {
        TKRContainer* page = Pages[i].get();
        const TKRContainer* from = source.Pages[i].get();
        if (!page || !from) continue;
        // A blueprint page cannot be copied straight into a placed one, because one holds resrefs
        // and the other items, so that pair takes its own route. A placed page assigned to a
        // blueprint page matches neither branch: the stock stays as it was while the prices,
        // scripts and lists below are still copied.
        if (page->ContainerForm == from->ContainerForm) {
            page->Assign(*from);
        } else if (page->ContainerForm == TKRContainer::kPlacedForm &&
                   from->ContainerForm == TKRContainer::kBlueprintForm) {
            page->AssignRandomList(*from);
            page->AssignFromBlueprint(*from);
        }
    }
    MarkUp = source.MarkUp;
    MarkDown = source.MarkDown;
    BlackMarket = source.BlackMarket;
    BM_MarkDown = source.BM_MarkDown;
    IdentifyPrice = source.IdentifyPrice;
    MaxBuyPrice = source.MaxBuyPrice;
    StoreGold = source.StoreGold;
    OnOpenStore = source.OnOpenStore;
    OnStoreClosed = source.OnStoreClosed;
    WillNotBuy = source.WillNotBuy;
    WillOnlyBuy = source.WillOnlyBuy;
    // Assigns the contents through the pointers, so the two stores keep separate tables. Both
    // tables must exist.
    VarTable->Assign(*source.VarTable);
    return *this;
}

// The base item lists are compared element by element, so order counts: {5, 16} and {16, 5}
// differ. The stock and the local variables are left to Equals.
bool TKRStore::Compare(const TKRStore& other) const {
    return MarkUp == other.MarkUp && MarkDown == other.MarkDown && BlackMarket == other.BlackMarket &&
           BM_MarkDown == other.BM_MarkDown && IdentifyPrice == other.IdentifyPrice &&
           MaxBuyPrice == other.MaxBuyPrice && StoreGold == other.StoreGold &&
           TemplateResRef == other.TemplateResRef && Tag == other.Tag && ResourceType == other.ResourceType &&
           LocName == other.LocName && Description == other.Description && OnOpenStore == other.OnOpenStore &&
           OnStoreClosed == other.OnStoreClosed && WillNotBuy == other.WillNotBuy && WillOnlyBuy == other.WillOnlyBuy;
}

bool TKRStore::Equals(const TKRStore& other) const {
    if (!Compare(other)) return false;
    for (size_t i = 0; i < kPageCount; ++i)
        if (Pages[i] && other.Pages[i] && !Pages[i]->Equals(*other.Pages[i])) return false;
    return VarTable->Equals(*other.VarTable);
}

// The fallbacks are not the same as the initial values of the members. A file without "MarkUp"
// loads as 0, although a new store starts at 100, and a missing "MarkDown" gives 0 and not 65.
// Comment is not read here; the caller has to load it.
void TKRStore::ReadGFF(CResGFF& gff, const CResStruct& s) {
    bool found = false;
    TemplateResRef = gff.GetResRef(&s, "ResRef", found);
    LocName = gff.GetLocString(&s, "LocName", found, CExoLocString());
    Tag = gff.GetString(&s, "Tag", found);
    MarkUp = gff.GetInt(&s, "MarkUp", found, 0);
    MarkDown = gff.GetInt(&s, "MarkDown", found, 0);
    BlackMarket = gff.GetByte(&s, "BlackMarket", found, 0);
    BM_MarkDown = gff.GetInt(&s, "BM_MarkDown", found, 0);
    IdentifyPrice = gff.GetInt(&s, "IdentifyPrice", found, 100);
    MaxBuyPrice = gff.GetInt(&s, "MaxBuyPrice", found, -1);
    StoreGold = gff.GetInt(&s, "StoreGold", found, -1);
    OnOpenStore = gff.GetResRef(&s, "OnOpenStore", found);
    OnStoreClosed = gff.GetResRef(&s, "OnStoreClosed", found);
    ReadBaseItemList(gff, s, "WillNotBuy", WillNotBuy);
    ReadBaseItemList(gff, s, "WillOnlyBuy", WillOnlyBuy);
    VarTable->ReadGFF(&gff, &s);
}

void TKRStore::WriteGFF(CResGFF& gff, const CResStruct& s) const {
    gff.SetResRef(&s, TemplateResRef, "ResRef");
    gff.SetLocString(&s, LocName, "LocName");
    gff.SetString(&s, Tag, "Tag");
    gff.SetInt(&s, MarkUp, "MarkUp");
    gff.SetInt(&s, MarkDown, "MarkDown");
    // Held as an int but stored as a byte, so only 0 to 255 survive a save and reload.
    gff.SetByte(&s, static_cast<uint8_t>(BlackMarket), "BlackMarket");
    gff.SetInt(&s, BM_MarkDown, "BM_MarkDown");
    gff.SetInt(&s, IdentifyPrice, "IdentifyPrice");
    gff.SetInt(&s, MaxBuyPrice, "MaxBuyPrice");
    gff.SetInt(&s, StoreGold, "StoreGold");
    gff.SetResRef(&s, OnOpenStore, "OnOpenStore");
    gff.SetResRef(&s, OnStoreClosed, "OnStoreClosed");
    WriteBaseItemList(gff, s, "WillNotBuy", WillNotBuy);
    WriteBaseItemList(gff, s, "WillOnlyBuy", WillOnlyBuy);
    VarTable->WriteGFF(&gff, &s);
}

void TKRStore::ReadBlueprintPages(CResGFF& gff, const CResStruct& s) {
    // Needs the TemplateResRef that ReadGFF sets, so call that first; otherwise the pages are read
    // under the resref held before.
    const CResRef owner = TemplateResRef;
    ReadPages(*this, gff, s,
              [&](TKRContainer& page, const CResStruct& element) { page.ReadBlueprintLists(gff, element, owner); });
}

void TKRStore::ReadInstancePages(CResGFF& gff, const CResStruct& s) {
    ReadPages(*this, gff, s, [&](TKRContainer& page, const CResStruct& element) { page.ReadInstanceLists(gff, element); });
}

void TKRStore::WriteBlueprintPages(CResGFF& gff, const CResStruct& s) {
    WritePages(*this, gff, s,
               [&](TKRContainer& page, const CResStruct& element) { page.WriteBlueprintLists(gff, element); });
}

void TKRStore::WriteInstancePages(CResGFF& gff, const CResStruct& s) {
    WritePages(*this, gff, s, [&](TKRContainer& page, const CResStruct& element) { page.WriteInstanceLists(gff, element); });
}
