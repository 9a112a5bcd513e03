// Deleting a module blueprint from the palette pane: its file goes from the work folder, and an
// item or creature first leaves the module's inventories, stores and encounters. A deleted
// blueprint that shadowed a game blueprint of the same resref gives its node back to that one.
#include <memory>

#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "frame/frame.h"
#include "frame/framainpalette.h"
#include "frame/frame_internal.h"
#include "module/ifo.h"
#include "module/module.h"
#include "objects/creaturetemplate.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/placeabletemplate.h"
#include "objects/storetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

// Deletes in a fixed order: refusals, questions, references, the file, and last the tree node.
// miDeleteClick drives this, and a refusal or a No ends it before the blueprint's own file is
// touched. References are removed by loading each blueprint that could hold one, editing it in
// memory and saving it to the work folder; encounters placed in areas are reached through a
// callback. DeleteBlueprintFile does the final part and can also be called without the pane's
// follow-up work.
constexpr uint32_t kStrRefDefaultRefused = 67136;
constexpr uint32_t kStrRefDeleteQuestion = 67138;
constexpr uint32_t kStrRefItemReferences = 67139;
constexpr uint32_t kStrRefCreatureReferences = 67142;
constexpr uint32_t kStrRefConfirmCaption = 58002;
constexpr uint32_t kStrRefErrorCaption = 63838;
constexpr uint16_t kItemType = 2025, kCreatureType = 2027, kPlaceableType = 2044, kStoreType = 2051,
                   kEncounterType = 2040;

CExoString WorkFolder() {
    const std::string folder = ModuleAliasFolder("WORKTEMP");
    return CExoString(folder.c_str());
}

// The folder already ends in a backslash, so the resref is appended directly. The resref must have
// been checked before, as it becomes part of the path unchanged. The extension comes from
// g_pExoBase when there is one, otherwise from the free function.
CExoString BlueprintPath(const CExoString& resRef, uint16_t type) {
    const CExoString extension = g_pExoBase ? g_pExoBase->ExtensionOfType(type) : ExoExtensionOfType(type);
    return WorkFolder() + resRef + CExoString(".") + extension.LowerCase();
}

// Returns the button pressed. The flags choose the buttons and the default one, and a missing text
// is shown as an empty question.
int Ask(TWinControl* owner, uint32_t text, unsigned flags) {
    const CExoString question = GetTlkString(text);
    return ShowMessageBoxHidePreview(owner, question.Text() ? question.Text() : "",
                                     GetTlkString(kStrRefConfirmCaption).Text(), flags);
}

// Goes through the global main window, since this is a free function without a pane to ask. Any
// missing link in the chain gives null.
CRes* ModuleResource() {
    TfrmFrame* frame = frmFrame;
    return frame && frame->Module && frame->Module->ModuleInfo ? frame->Module->ModuleInfo->m_pRes : nullptr;
}

// The resrefs of that type the module's work folder holds.
std::unique_ptr<CExoStringList> ModuleBlueprints(uint16_t type) {
    // Null without a resource manager, which is why the loops over the result test the pointer
    // before they count. The caller owns the list.
    if (g_pExoResMan == nullptr) return nullptr;
    return std::unique_ptr<CExoStringList>(g_pExoResMan->GetResOfTypeInTable(type, ModuleResource()));
}

}  // namespace

// Removes every entry with that resref, not just the first. True means that there was an encounter
// to work on, not that a creature was found in it.
bool RemoveEncounterCreature(const CResRef& resRef, TKREncounter* encounter) {
    if (encounter == nullptr) return false;
    auto& list = encounter->CreatureList;
    // The index moves on only when nothing was erased, because erasing slides the next entry into
    // the same place. In A, X, X, B the second X arrives at index 1 after the first has gone, and
    // is tested there too.
    for (size_t i = 0; i < list.size();) {
        if (list[i] && list[i]->ResRef == resRef)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    return true;
}

// Callback for TGITFile::ProcessGitFiles; userData must point to the CResRef to remove. It reports
// a change for any area with at least one encounter, whether or not the creature was listed there.
bool RemoveCreatureFromAreaEncounters(void* userData, TGITFile* file, CExoStringList*, bool&) {
    const auto* resRef = static_cast<const CResRef*>(userData);
    if (file == nullptr || resRef == nullptr) return false;
    bool changed = false;
    for (const auto& placed : file->EncounterList) {
        if (TKREncounterInstance* encounter = placed ? placed->AsEncounter() : nullptr) {
            RemoveEncounterCreature(*resRef, encounter);
            changed = true;
        }
    }
    return changed;
}

// Handles only containers in blueprint form and returns false for the others and for null. The
// result tells the caller whether the blueprint needs saving.
bool TfraMainPalette::RemoveItemFromContainer(const CResRef& resRef, TKRContainer* container) {
    if (container == nullptr || container->ContainerForm != TKRContainer::kBlueprintForm) return false;
    bool removed = false;
    if (container->Items) {
        InventoryEntryList& items = *container->Items;
        for (size_t i = 0; i < items.size();) {
            // Entries without a resref are passed over, since there is nothing to compare.
            if (items[i] && items[i]->ResRef && *items[i]->ResRef == resRef) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            } else {
                ++i;
            }
        }
    }
    if (container->Equipment) {
        for (auto& slot : *container->Equipment) {
            if (slot && slot->ResRef && *slot->ResRef == resRef) {
                // The slot is emptied, not erased, so the other slots keep their positions.
                slot.reset();
                removed = true;
            }
        }
    }
    return removed;
}

// False means that the designer said no, and the caller then gives up the whole deletion. True
// means the pass was made, even if nothing referred to the item.
bool TfraMainPalette::RemoveItemReferences(const CResRef& resRef) {
    if (Ask(this, kStrRefItemReferences, MB_YESNO | MB_ICONWARNING) != IDYES) return false;
    for (const uint16_t type : {kCreatureType, kPlaceableType, kStoreType}) {
        const std::unique_ptr<CExoStringList> names = ModuleBlueprints(type);
        for (int32_t i = 0; names && i < names->GetCount(); ++i) {
            const CExoString* name = names->GetString(i);
            if (name == nullptr || !IsNormalisedResRef(*name) || name->IsEmpty()) continue;
            std::unique_ptr<TKRTemplate> blueprint = NewBlueprintOfType(type);
            // A blueprint that does not load is skipped and its file is not written.
            if (!blueprint || !blueprint->Load(name->Text(), -1)) continue;
            bool changed = false;
            if (TKRCreatureTemplate* creature = blueprint->AsCreature()) {
                changed = RemoveItemFromContainer(resRef, creature);
            } else if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) {
                changed = RemoveItemFromContainer(resRef, placeable);
            } else if (TKRStoreTemplate* store = blueprint->AsStore()) {
                // The item may be on several pages, so the loop goes on after a hit. An absent
                // page is passed as null, which RemoveItemFromContainer accepts.
                for (auto& page : store->Pages)
                    if (RemoveItemFromContainer(resRef, page.get())) changed = true;
            }
            // Only blueprints that lost an entry are written back; the rest keep their files
            // unchanged.
            if (changed) blueprint->SaveToFile(BlueprintPath(*name, type).Text());
        }
    }
    return true;
}

bool TfraMainPalette::RemoveCreatureReferences(const CResRef& resRef) {
    // Tested before the question is asked; an empty resref names no creature to look for.
    if (resRef.IsEmpty()) return false;
    if (Ask(this, kStrRefCreatureReferences, MB_YESNO | MB_ICONWARNING) != IDYES) return false;
    // A modifiable copy, because the callback's user data is a plain void pointer. It has to
    // outlive the call below.
    CResRef wanted = resRef;
    // Encounters already placed in areas are handled first, then the encounter blueprints in the
    // loop that follows.
    TGITFile::ProcessGitFiles(0, nullptr, true, RemoveCreatureFromAreaEncounters, &wanted);
    const std::unique_ptr<CExoStringList> names = ModuleBlueprints(kEncounterType);
    for (int32_t i = 0; names && i < names->GetCount(); ++i) {
        const CExoString* name = names->GetString(i);
        if (name == nullptr || name->IsEmpty() || !IsNormalisedResRef(*name)) continue;
        TKREncounterTemplate encounter;
        if (!encounter.Load(name->Text(), -1)) continue;
        RemoveEncounterCreature(resRef, &encounter);
        encounter.SaveToFile(BlueprintPath(*name, kEncounterType).Text());
    }
    return true;
}

// Shows the reason itself when it returns false, so callers just stop. An empty name is refused as
// well, since it would leave only an extension for the file name.
bool TfraMainPalette::CheckDeletableName(const CResRef& resRef) {
    // The name comes from a palette file of the module: only a plain resref may make the path.
    const CExoString name(resRef.Text(), resRef.GetLength());
    if (!name.IsEmpty() && IsNormalisedResRef(name)) return true;
    const CExoString text =
        CExoString("The blueprint \"") + name + CExoString("\" cannot be deleted: its name is not a resource name.");
    ShowAppMessageBoxHidePreview(text.Text(), GetTlkString(kStrRefErrorCaption).Text(), MB_OK | MB_ICONWARNING);
    return false;
}

void TfraMainPalette::ClickKindButton(int32_t resourceType) {
    const PaletteKind* kind = PaletteKindOfType(resourceType);
    if (kind == nullptr) return;
    // The distance from the start of kPaletteKinds is the index of the kind and so of its button:
    // a pointer to the third entry gives 2.
    tbPaletteClick(KindButton(static_cast<int>(kind - kPaletteKinds)));
}

// True means that the file is gone and the node is up to date. With fromPane false, the module is
// not marked as modified here and the placement choice stays.
bool TfraMainPalette::DeleteBlueprintFile(TTreeNode* node, bool fromPane) {
    PaletteData* data = NodeData(node);
    TfrmFrame* frame = Frame();
    if (data == nullptr) return false;
    const uint16_t type = static_cast<uint16_t>(data->ResourceType);
    const CExoString name = CExoString(data->ResRef.Text(), data->ResRef.GetLength());
    if (!CheckDeletableName(data->ResRef)) return false;
    const CExoString path = BlueprintPath(name, type);
    const bool deleted = plat::sys::DeleteFile(path.Text());
    // Must come before the Exists test below, so that the answer does not rest on a listing that
    // still holds the deleted file. It also runs when the deletion failed.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    // Marked even if the file could not be deleted, since references in other blueprints may have
    // been rewritten by then.
    if (fromPane && frame) frame->SetModified(1);
    if (!deleted) {
        const CExoString text = CExoString("The blueprint file could not be deleted:\n") + path;
        ShowAppMessageBoxHidePreview(text.Text(), GetTlkString(kStrRefErrorCaption).Text(), MB_OK | MB_ICONWARNING);
        return false;
    }
    const uint16_t defaultType = BlueprintTypeFamily(type);
    // When a game blueprint has the same resref, the node stays in the tree and takes over that
    // type and name. Otherwise it is removed further down.
    if (NodeNameStrRef(node) == 1 && defaultType != 0xFFFF && g_pExoResMan &&
        g_pExoResMan->Exists(data->ResRef, defaultType)) {
        node->SetStateIndex(0);
        data->ResourceType = defaultType;
        // Without a main window to ask for the name, the resref serves as the caption.
        const CExoString caption = frame ? frame->GetDefaultBlueprintName(data->ResRef, defaultType) : name;
        node->SetText(plat::rtl::ToUString(caption.Text() ? caption.Text() : ""));
        return true;
    }
    DeletePaletteNode(node);
    // The blueprint chosen for placing may be the one just deleted, so the choice is cleared.
    if (fromPane && frame) frame->SelectPlacementBlueprint(nullptr);
    return true;
}

void TfraMainPalette::miDeleteClick(TObject*) {
    TTreeView* tree = GetActiveTreeView();
    TTreeNode* node = tree ? tree->Selected() : nullptr;
    const PaletteData* data = NodeData(node);
    if (data == nullptr) return;
    const uint16_t type = static_cast<uint16_t>(data->ResourceType);
    // A type that is its own family marks a default blueprint, which is refused with a message
    // before any question is asked.
    if (BlueprintTypeFamily(type) == type) {
        ShowAppMessageBoxHidePreview(GetTlkString(kStrRefDefaultRefused).Text(),
                                     GetTlkString(kStrRefErrorCaption).Text(), MB_OK | MB_ICONWARNING);
        return;
    }
    // DeleteBlueprintFile makes the same check, but here it stops a bad name before the references
    // in other files are changed.
    if (!CheckDeletableName(data->ResRef)) return;
    if (Ask(this, kStrRefDeleteQuestion, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES) return;
    if (!ConfirmPlotBlueprintDelete(data->ResourceType, data->ResRef)) return;
    // Copied, so that the work on references does not depend on the data held by the node.
    const CResRef resRef = data->ResRef;
    // References go before the file: a No here still leaves the blueprint whole.
    if (type == kItemType && !RemoveItemReferences(resRef)) return;
    if (type == kCreatureType && !RemoveCreatureReferences(resRef)) return;
    DeleteBlueprintFile(node, true);
}
