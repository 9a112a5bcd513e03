// Natural weapons and the creature hide from creature templates: items added to slots 14 to
// 17 or merged into the ones there, and changed ones of a blueprint saved as new blueprints.
#include <cctype>

#include "creature/creaturelistfiles.h"
#include "creature/creaturelistfiles_internal.h"
#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "objects/baseitems.h"
#include "objects/creature.h"
#include "objects/itemproperties.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/resrefrules.h"

using namespace creaturerules;

namespace {

constexpr int kFirstWeaponSlot = 14;
constexpr int kWeaponSlots = 3;
constexpr int kHideSlot = 17;
// Index is slot minus 14 for weapons and hide alike, so the hide in slot 17 comes after weapon
// indexes 0 to 2.
constexpr int kHideIndex = 3;
constexpr uint16_t kUti = TKRItemTemplate::kTypeUt;
constexpr uint16_t kBti = TKRItemTemplate::kTypeBt;

const char kPromptCaption[] = "Enter ResRef";
const char kPromptText[] = "A new was item created. Please enter a ResRef for it.";

// The typed text is written back to value even when the dialog is cancelled, so the caller has to
// look at the result before using it.
bool PlatformPrompt(const CExoString& caption, const CExoString& prompt, CExoString& value) {
    plat::ui::UString text = plat::rtl::ToUString(value.Text());
    const bool ok = plat::ui::InputQuery(plat::rtl::ToUString(caption.Text()), plat::rtl::ToUString(prompt.Text()), text);
    value = CExoString(plat::rtl::ToAnsi(text).c_str());
    return ok;
}

// Letters, digits and underscores of the typed text, lower-cased, at most 16.
CExoString FilterResRefText(const CExoString& typed) {
    std::string kept;
    // The limit counts kept characters, not typed ones: "My Claw-2" becomes "myclaw2". The
    // unsigned char keeps bytes above 127 from reaching isalnum as negative numbers, and the test
    // against 128 drops letters that a locale might accept.
    for (int i = 0; i < typed.GetLength() && kept.size() < static_cast<size_t>(CResRef::kMaxLength); ++i) {
        const unsigned char c = typed[i];
        if (std::isalnum(c) != 0 && c < 128) kept.push_back(static_cast<char>(std::tolower(c)));
        else if (c == '_') kept.push_back('_');
    }
    return CExoString(kept.c_str());
}

// A name is taken if either resource type holds it. Without a resource manager nothing exists,
// which lets callers use the manager after a true result.
bool BlueprintExists(const CExoString& name) {
    if (g_pExoResMan == nullptr || name.IsEmpty()) return false;
    return g_pExoResMan->Exists(CResRef(name), kUti) || g_pExoResMan->Exists(CResRef(name), kBti);
}

// Compares the WeaponType of the base items, not the base items themselves, so two different base
// items of one weapon type match. An unknown base item matches nothing.
bool SameWeaponType(const TKRItem* a, const TKRItem* b) {
    if (g_pBaseItemArray == nullptr || a == nullptr || b == nullptr) return false;
    const CKRBaseItem* first = g_pBaseItemArray->GetBaseItem(a->BaseItem);
    const CKRBaseItem* second = g_pBaseItemArray->GetBaseItem(b->BaseItem);
    return first != nullptr && second != nullptr && first->WeaponType == second->WeaponType;
}

// False also covers a missing creature, a missing equipment list and a slot past its end. True
// therefore means that an entry can be written to this slot, and PutNewEquipmentEntry relies on
// that.
bool SlotIsEmpty(const TKRCreature* creature, int slot) {
    if (creature == nullptr || !creature->Equipment || slot < 0 ||
        static_cast<size_t>(slot) >= creature->Equipment->size())
        return false;
    const auto& entry = (*creature->Equipment)[static_cast<size_t>(slot)];
    return !entry || !entry->HasItem();
}

}  // namespace

// When both resource types hold the name, kUti wins. A missing blueprint gives null, and the
// caller owns the result.
std::unique_ptr<TKRItemTemplate> TCreatureListFiles::GetItemTemplateFromResRef(const CExoString& resRef) const {
    if (!BlueprintExists(resRef)) return nullptr;
    auto item = std::make_unique<TKRItemTemplate>();
    const CExoString name = CResRef(resRef).CopyToString();
    item->Load(name.Text(), g_pExoResMan->Exists(CResRef(resRef), kUti) ? kUti : kBti);
    return item;
}

// The returned pointer is not owned by the caller. For a blueprint it is a template loaded anew on
// each call, so changes made to one copy don't show in the next; for a placed creature it is the
// equipped instance itself.
TKRItem* TCreatureListFiles::GetEquippedItem(int slot) {
    if (Creature == nullptr || !Creature->Equipment || slot < 0 ||
        static_cast<size_t>(slot) >= Creature->Equipment->size())
        return nullptr;
    KRInventoryObjectRef* entry = (*Creature->Equipment)[static_cast<size_t>(slot)].get();
    if (entry == nullptr || !entry->HasItem()) return nullptr;
    if (IsBlueprintForm()) {
        if (!entry->ResRef) return nullptr;
        auto item = GetItemTemplateFromResRef(entry->ResRef->CopyToString());
        if (!item) return nullptr;
        TKRItemTemplate* kept = item.get();
        // KeptItems takes ownership so that the raw pointers in NaturalWeaponItems and
        // NaturalWeaponBlueprints stay valid after this call.
        KeptItems.push_back(std::move(item));
        return kept;
    }
    return entry->Instance.get();
}

// Expects a slot from 14 to 17, because the index into the natural weapon arrays is derived from
// it. An occupied slot is left alone. item may be null, and the two forms treat that differently.
void TCreatureListFiles::PutNewEquipmentEntry(int slot, std::unique_ptr<TKRItemTemplate> item, const CExoString& resRef) {
    if (!SlotIsEmpty(Creature, slot)) return;
    const int index = slot - kFirstWeaponSlot;
    auto entry = std::make_unique<KRInventoryObjectRef>();
    if (IsBlueprintForm()) {
        // A blueprint keeps the bare resref even when that blueprint is missing for now.
        entry->ResRef = std::make_unique<CResRef>(resRef);
        // The raw pointers are taken before item is moved; the move passes on ownership and leaves
        // the object at its address.
        NaturalWeaponItems[index] = item.get();
        NaturalWeaponBlueprints[index] = item.get();
        if (item) KeptItems.push_back(std::move(item));
    } else {
        // An empty placed item would be written into the area as a real item.
        if (!item) return;
        entry->Instance = std::make_unique<TKRItemInstance>(nullptr, item.get());
        // Points at the new instance rather than the template, so a later merge changes what the
        // creature really wears.
        NaturalWeaponItems[index] = entry->Instance.get();
    }
    (*Creature->Equipment)[static_cast<size_t>(slot)] = std::move(entry);
}

// The order matters: equipped items are recorded first because the merges work on those pointers,
// CWALL follows the single weapons so that it reaches the ones just added, and saving comes last
// to cover all the changes.
void TCreatureListFiles::ApplyTemplateWeapons(const CResINI* ini, const CExoString& section) {
    if (Creature == nullptr) return;
    for (int index = 0; index <= kHideIndex; ++index) {
        NaturalWeaponItems[index] = GetEquippedItem(kFirstWeaponSlot + index);
        NaturalWeaponBlueprints[index] = IsBlueprintForm() ? static_cast<TKRItemTemplate*>(NaturalWeaponItems[index]) : nullptr;
    }
    for (const char* key : {"CWSLASH", "CWPIERCE", "CWSLASHPIERCE", "CWBLUDGEON"})
        AddOrMergeNaturalWeapon(IniString(ini, section, key));
    // These keys add weapons without trying to merge, after the keys above have merged into or
    // filled their slots.
    for (const char* key : {"CLAW1", "CLAW2", "CLAW3"}) AddNaturalWeapon(IniString(ini, section, key));

    const CExoString all = IniString(ini, section, "CWALL");
    if (const auto item = all.IsEmpty() ? nullptr : GetItemTemplateFromResRef(all)) {
        // A weapon already changed by an earlier merge still takes these properties.
        for (int index = 0; index < kWeaponSlots; ++index)
            if (MergeItemProperties(NaturalWeaponItems[index], item.get())) NaturalWeaponChanged[index] = true;
    }
    const CExoString qualities = IniString(ini, section, "CQUALITIES");
    if (auto item = qualities.IsEmpty() ? nullptr : GetItemTemplateFromResRef(qualities)) {
        // SlotIsEmpty is also false when the slot can't be used at all, so the list and its size
        // are tested again before the hide counts as present.
        if (!SlotIsEmpty(Creature, kHideSlot) && Creature->Equipment &&
            static_cast<size_t>(kHideSlot) < Creature->Equipment->size()) {
            MergeItemProperties(NaturalWeaponItems[kHideIndex], item.get());
            HideChanged = true;
        } else {
            PutNewEquipmentEntry(kHideSlot, std::move(item), qualities);
        }
    }
    // A placed creature needs no saving, since its instances were changed directly.
    if (IsBlueprintForm()) SaveChangedNaturalWeapons();
}

// The result tells whether the slot took the item, and changed whether that altered the weapon. A
// weapon of the same type that already has equal or better properties gives true with changed
// false, which still ends the search for a slot.
bool TCreatureListFiles::MergeIntoNaturalWeapon(TKRItem* item, int slot, bool& changed) {
    changed = false;
    TKRItem* weapon = NaturalWeaponItems[slot - kFirstWeaponSlot];
    if (weapon == nullptr || !SameWeaponType(weapon, item)) return false;
    changed = MergeItemProperties(weapon, item);
    return true;
}

void TCreatureListFiles::AddOrMergeNaturalWeapon(const CExoString& resRef) {
    if (resRef.IsEmpty()) return;
    auto item = GetItemTemplateFromResRef(resRef);
    if (!item) return;
    int freeSlot = -1;
    // Every slot is tried for a merge before a free one is used. Running downwards leaves the
    // lowest empty slot in freeSlot: with 14 occupied by another type and 15 and 16 empty, it
    // becomes 16, then 15.
    for (int slot = kFirstWeaponSlot + kWeaponSlots - 1; slot >= kFirstWeaponSlot; --slot) {
        bool changed = false;
        if (MergeIntoNaturalWeapon(item.get(), slot, changed)) {
            // Saved as a new blueprint later, like a merge of every weapon.
            if (changed) NaturalWeaponChanged[slot - kFirstWeaponSlot] = true;
            return;
        }
        if (SlotIsEmpty(Creature, slot)) freeSlot = slot;
    }
    if (freeSlot >= 0) PutNewEquipmentEntry(freeSlot, std::move(item), resRef);
}

// A missing blueprint isn't refused here; PutNewEquipmentEntry keeps its resref on a blueprint and
// drops it on a placed creature.
void TCreatureListFiles::AddNaturalWeapon(const CExoString& resRef) {
    if (resRef.IsEmpty()) return;
    auto item = GetItemTemplateFromResRef(resRef);
    for (int slot = kFirstWeaponSlot; slot < kFirstWeaponSlot + kWeaponSlots; ++slot) {
        if (!SlotIsEmpty(Creature, slot)) continue;
        PutNewEquipmentEntry(slot, std::move(item), resRef);
        return;
    }
}

// A source property matches one in the target when name, subtype, Param1 and its value are equal.
// A match keeps the costlier value, so the two don't stack; a property without a match is added.
// The result is true only if target was altered.
bool TCreatureListFiles::MergeItemProperties(TKRItem* target, const TKRItem* source) {
    if (target == nullptr || source == nullptr || source->Properties.empty()) return false;
    bool changed = false;
    // New properties wait here until the loop ends, so each source property is compared only with
    // those the target had at the start, and two alike in the source are both added.
    std::vector<KRItemPropertyDef> queued;
    for (const KRItemPropertyDef& property : source->Properties) {
        KRItemPropertyDef* match = nullptr;
        for (KRItemPropertyDef& existing : target->Properties) {
            if (existing.PropertyName == property.PropertyName && existing.Subtype == property.Subtype &&
                existing.Param1 == property.Param1 && existing.Param1Value == property.Param1Value) {
                match = &existing;
                break;
            }
        }
        if (match == nullptr) {
            queued.push_back(property);
        } else if (ComparePropertyCost(property, *match) > 0.0f) {
            // Only the cost value moves over. With costs 2.0 in the source and 1.5 in the target
            // the difference is 0.5 and the source value wins; equal costs change nothing.
            match->CostValue = property.CostValue;
            changed = true;
        }
    }
    for (const KRItemPropertyDef& property : queued) target->AppendProperty(property);
    return changed || !queued.empty();
}

// Positive when source costs more. Both values are looked up in the source's cost table, so they
// share one scale. A missing table gives 0, which the merge reads as no gain.
float TCreatureListFiles::ComparePropertyCost(const KRItemPropertyDef& source, const KRItemPropertyDef& target) {
    const auto table = LoadTable(ItemProperties->GetCostTableName(source.CostTable));
    if (!table) return 0.0f;
    float sourceCost = 0.0f, targetCost = 0.0f;
    ReadFloat(table.get(), source.CostValue, "Cost", sourceCost);
    ReadFloat(table.get(), target.CostValue, "Cost", targetCost);
    return sourceCost - targetCost;
}

// Needs the equipment entry to hold a resref and the matching template to be in
// NaturalWeaponBlueprints; other slots are passed over. The entry is then pointed at the saved
// copy, so the blueprint it named before is not overwritten.
void TCreatureListFiles::SaveChangedNaturalWeapons() {
    if (Creature == nullptr || !Creature->Equipment) return;
    for (int index = 0; index <= kHideIndex; ++index) {
        const bool changed = index == kHideIndex ? HideChanged : NaturalWeaponChanged[index];
        const size_t slot = static_cast<size_t>(kFirstWeaponSlot + index);
        if (!changed || NaturalWeaponBlueprints[index] == nullptr || slot >= Creature->Equipment->size()) continue;
        KRInventoryObjectRef* entry = (*Creature->Equipment)[slot].get();
        if (entry == nullptr || !entry->ResRef) continue;
        const CExoString saved = SaveItemAsNewBlueprint(NaturalWeaponBlueprints[index], entry->ResRef->CopyToString());
        *entry->ResRef = CResRef(saved);
    }
}

// Returns the name the equipment should use: the new one after a successful save, otherwise
// oldResRef, so a failure leaves the creature with its earlier item.
CExoString TCreatureListFiles::SaveItemAsNewBlueprint(TKRItemTemplate* blueprint, const CExoString& oldResRef) {
    if (blueprint == nullptr) return oldResRef;
    CResRef unique(oldResRef);
    if (g_pExoResMan != nullptr) g_pExoResMan->MakeUniqueResRef(CResRef(oldResRef), kUti, unique);
    const CExoString proposal = unique.CopyToString();
    CExoString name = proposal;
    if (PromptForResRef) {
        // A hook that is set replaces the platform dialog.
        const ResRefPromptHook& prompt = PromptHook ? PromptHook : ResRefPromptHook(&PlatformPrompt);
        for (;;) {
            // Each round starts from the proposal again, not from the name just refused.
            CExoString typed = proposal;
            const bool accepted = prompt(CExoString(kPromptCaption), CExoString(kPromptText), typed);
            const CExoString filtered = FilterResRefText(typed);
            // Cancel or nothing usable keeps the proposal, which no blueprint holds.
            if (!accepted || filtered.IsEmpty()) {
                name = proposal;
                break;
            }
            name = filtered;
            // A taken name would overwrite another blueprint: ask again.
            if (!BlueprintExists(name) || name == proposal) break;
        }
    }
    // Kept because Load gives the blueprint its new name and type, which have to be undone if the
    // save fails.
    const CResRef previousResRef = blueprint->TemplateResRef;
    const int32_t previousType = blueprint->ResourceType;
    blueprint->Load(name.Text(), kUti);
    CExoString path;
    if (g_pExoBase != nullptr && g_pExoBase->Aliases)
        path = g_pExoBase->Aliases->ResolveFileName(CExoString("WORKTEMP:") + name, kUti);
    // An alias that can't be resolved leaves path empty and is handled like a failed write: name
    // and type are restored and the user is warned.
    if (path.IsEmpty() || !blueprint->SaveToFile(path.Text())) {
        blueprint->TemplateResRef = previousResRef;
        blueprint->ResourceType = previousType;
        WarnResourceFileProblem(nullptr, CResRef(name), kUti, false);
        return oldResRef;
    }
    // Must come before AddItemToPalette, which loads the new blueprint again by its name.
    if (g_pExoResMan != nullptr) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    AddItemToPalette(name);
    return CResRef(name).CopyToString();
}

// Does nothing unless a PaletteHook is set. The blueprint is loaded here just to learn its
// PaletteID for the hook.
void TCreatureListFiles::AddItemToPalette(const CExoString& resRef) {
    if (resRef.IsEmpty() || !PaletteHook) return;
    TKRItemTemplate blueprint;
    blueprint.Load(CResRef(resRef).CopyToString().Text(), -1);
    PaletteHook(CResRef(resRef), blueprint.PaletteID, kCustomItemPalette, kUti);
}
