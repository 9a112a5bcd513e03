/*
 * Turns the wizard's choices into an item blueprint. BuildWizardItem takes the steps in order: a
 * free resref, the names and tag, the base item's fields, part numbers, magic, charges, cost and
 * the optional save, and it stops at the first step that fails. Resource checks and the save go
 * through the ItemWizardResources callbacks, which ProgramItemWizardResources binds to the global
 * resource manager. The blueprint is filled in place, so after a failure it keeps what the earlier
 * steps wrote.
 */
#include "item/itemwizardbuild.h"

#include <cstdio>
#include <string>

#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "item/itemrandom.h"
#include "item/itemwizardmagic.h"
#include "objects/baseitems.h"
#include "objects/itemtemplate.h"
#include "plat/sys/file.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

namespace {

// Part numbers are stored in a uint8_t, so no search may go beyond 255.
constexpr int kLastPartNumber = 255;
constexpr int kArmorStartNumber = 4;
constexpr int kRobePart = 18;
constexpr int32_t kCloakRow = 80;
// The base item row that always carries property 12 of subtype 37.
constexpr int32_t kFixedPropertyRow = 111;
constexpr uint8_t kWizardCharges = 50;
constexpr int kReservedPrefixLength = 3;

// Base item rows whose spell property keeps the charges at 0.
bool KeepsNoCharges(int32_t row) { return row == 54 || row == 75 || row == 49; }

// Left keeps the start of the name, so an overlong one loses the digits of its number first.
CResRef CutResRef(const char* name) { return CResRef(CExoString(name).Left(CResRef::kMaxLength)); }

CResRef CloakModelResRef(const CExoString& itemClass, int model) {
    char name[48];
    std::snprintf(name, sizeof name, "pmh0_%s_%03d", itemClass.Text() ? itemClass.Text() : "", model);
    return CutResRef(name);
}

CResRef ArmorPartResRef(const CExoString& modelName, int number) {
    char name[48];
    std::snprintf(name, sizeof name, "PMH0_%s%03d", modelName.Text() ? modelName.Text() : "", number);
    return CutResRef(name);
}

// Raises the part number until the resource the name gives exists; false past 255.
bool SearchPart(uint8_t& part, const std::function<CResRef(int)>& name, uint16_t type,
                const ItemWizardResources& resources) {
    // The search starts at the part's present value, so whatever the caller preset is the lower
    // bound. The counter is an int because a uint8_t would wrap after 255 and never end the loop.
    // On failure the part keeps its old value.
    for (int number = part; number <= kLastPartNumber; ++number) {
        if (resources.Exists(name(number), type)) {
            part = static_cast<uint8_t>(number);
            return true;
        }
    }
    return false;
}

// For a cloak the part number is a row of CloakModel, not the model itself; the row's MODEL cell
// supplies the number in the resref. If row 3 holds model 12 and the class is "cloak",
// pmh0_cloak_012 is looked up, and when it exists Parts[0] becomes 3.
bool SearchCloak(TKRItem& item, const CKRBaseItem& base, const ItemWizardResources& resources) {
    C2DA models{CResRef("CloakModel")};
    models.Load();
    const CExoString modelColumn("MODEL");
    int32_t model = 0;
    int number = item.Parts[0];
    // A first row without a model still names the first cloak.
    CResRef name = CloakModelResRef(base.ItemClass, models.GetInteger(number, modelColumn, model) ? model : 1);
    while (!resources.Exists(name, kItemWizardMdl)) {
        if (++number > kLastPartNumber) return false;
        // Only the starting row may lack a model; a later row without one ends the search as a
        // failure.
        if (!models.GetInteger(number, modelColumn, model)) return false;
        name = CloakModelResRef(base.ItemClass, model);
    }
    item.Parts[0] = static_cast<uint8_t>(number);
    return true;
}

bool SearchArmor(TKRItem& item, const ItemWizardResources& resources) {
    C2DA parts{CResRef("CAPART")};
    parts.Load();
    // These are starting points only: SearchPart then raises each part separately, the robe part
    // from 0 and the others from 4.
    for (int i = 0; i < item.PartCount; ++i) item.Parts[i] = i == kRobePart ? 0 : kArmorStartNumber;
    for (int i = 0; i < item.PartCount; ++i) {
        CExoString model;
        // Row i of CAPART names part i, so the table's row order has to match the order of Parts.
        parts.GetString(i, CExoString("MDLNAME"), model);
        const auto name = [&model](int number) { return ArmorPartResRef(model, number); };
        if (!SearchPart(item.Parts[i], name, kItemWizardMdl, resources)) return false;
    }
    return true;
}

}  // namespace

ItemWizardResources ProgramItemWizardResources() {
    ItemWizardResources resources;
    resources.Exists = [](const CResRef& name, uint16_t type) {
        // Without a resource manager nothing exists, so a part search runs to its end and fails.
        return g_pExoResMan != nullptr && g_pExoResMan->Exists(name, type);
    };
    resources.MakeUnique = [](const CResRef& name, CResRef& unique) {
        return g_pExoResMan != nullptr && g_pExoResMan->MakeUniqueResRef(name, kItemWizardUti, unique);
    };
    resources.Save = [](TKRItemTemplate& blueprint, const CResRef& resRef) {
        CExoString folder;
        if (g_pExoBase && g_pExoBase->Aliases) folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
        if (folder.IsEmpty()) return false;
        const char last = folder.Text()[folder.GetLength() - 1];
        if (last != '\\' && last != '/') folder = folder + CExoString("\\");
        // The extension as the resource system names it, so that the platform layer finds an
        // existing file of the other spelling and the blueprint never lives under two names.
        const std::string path = std::string((folder + ResRefToString(resRef)).Text()) + ".uti";
        const bool existed = plat::sys::FileExists(path);
        const bool written = blueprint.SaveToFile(path.c_str());
        // Only a file that this call created is deleted after a failed write; one that was there
        // before stays.
        if (!written && !existed && plat::sys::FileExists(path)) plat::sys::DeleteFile(path);
        // Done after failure as well as success, since either may have changed the folder's
        // contents.
        if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        return written && plat::sys::FileExists(path);
    };
    return resources;
}

bool MakeItemWizardResRef(const CExoString& name, const ItemWizardResources& resources, CResRef& resRef) {
    CExoString text = ResRefToString(MakeResRefFromName(name, 0, CExoString("item")));
    bool outsideReserved = true;
    CheckReservedResRef(CResRef(text), outsideReserved, true);
    // A reserved name of five characters keeps its last two. One of three or fewer becomes empty,
    // which forces the MakeUnique branch below.
    if (!outsideReserved) text = text.GetLength() > kReservedPrefixLength ? text.SubString(kReservedPrefixLength) : CExoString();
    resRef = CResRef(text);
    if (text.IsEmpty() || resources.Exists(resRef, kItemWizardUti) || resources.Exists(resRef, kItemWizardBti)) {
        CResRef unique;
        if (!resources.MakeUnique(resRef, unique)) return false;
        resRef = unique;
    }
    return true;
}

bool FindItemWizardParts(TKRItem& item, int32_t baseItemRow, const CKRBaseItem& base,
                         const ItemWizardResources& resources) {
    // An item without parts has nothing to look for, which counts as success.
    if (item.PartCount <= 0 || !item.Parts) return true;
    // Types 0 and 2 are judged by their icons, the rest by their models. The model type is tested
    // before the cloak row, so row 80 reaches SearchCloak only when its type is none of 0, 2 and
    // 3.
    if (item.ModelType == 0 || item.ModelType == 2) {
        for (int i = 0; i < item.PartCount; ++i) {
            const auto name = [&base, i](int number) {
                return base.GetIconResRef(i, static_cast<uint16_t>(number), 'm');
            };
            if (!SearchPart(item.Parts[i], name, kItemWizardTga, resources)) return false;
        }
        return true;
    }
    if (item.ModelType == 3) return SearchArmor(item, resources);
    if (baseItemRow == kCloakRow) return SearchCloak(item, base, resources);
    for (int i = 0; i < item.PartCount; ++i) {
        const auto name = [&base, i](int number) { return base.GetModelResRef(i, static_cast<uint16_t>(number), 'm'); };
        if (!SearchPart(item.Parts[i], name, kItemWizardMdl, resources)) return false;
    }
    return true;
}

ItemWizardResult BuildWizardItem(TKRItemTemplate& blueprint, const ItemWizardChoices& choices,
                                 const ItemWizardResources& resources, TItemRandomSource& random, bool save,
                                 CResRef& resRef) {
    if (!MakeItemWizardResRef(choices.Name, resources, resRef)) return ItemWizardResult::NoUniqueName;
    blueprint.TemplateResRef = resRef;
    blueprint.SetResourceType(kItemWizardUti);

    blueprint.DisplayName = choices.Name;
    blueprint.Tag = MakeTagFromName(choices.Name, 0);
    blueprint.PaletteID = choices.PaletteCategory;
    blueprint.LocName.AddString(EditingLanguage, choices.Name, 0);

    const CKRBaseItem* base = g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(choices.BaseItem) : nullptr;
    // A missing base item row has no result of its own and is reported as NoModelParts.
    if (!base) return ItemWizardResult::NoModelParts;
    blueprint.BaseItem = choices.BaseItem;
    blueprint.Charges = 0;
    blueprint.Stolen = 0;
    blueprint.AddCost = 0;
    blueprint.Plot = 0;
    // Has to come before the colours and the part search, as both go by the blueprint's ModelType.
    blueprint.SetModelType(base->ModelType);
    blueprint.StackSize = base->Stacking;
    int partCount = 0;
    int colorCount = 0;
    if (GetItemModelDataSizes(blueprint.ModelType, partCount, colorCount) && colorCount > 0) {
        // Dropped first, so that EnsureColors does not find the colours of an earlier use of the
        // blueprint.
        blueprint.Colors.reset();
        blueprint.EnsureColors();
    } else {
        blueprint.Colors.reset();
    }

    if (!FindItemWizardParts(blueprint, choices.BaseItem, *base, resources)) return ItemWizardResult::NoModelParts;

    if (choices.Magical) {
        // Follows the choice, not the outcome: an item for which no property could be drawn is
        // still unidentified.
        blueprint.Identified = 0;
        AddItemWizardMagic(blueprint, base->PropColumn, choices.Level, choices.Quality, random);
    } else {
        blueprint.Identified = 1;
    }
    // Has to follow the magic step, which may append the property looked for here.
    if (blueprint.FindProperty15() >= 0 && !KeepsNoCharges(choices.BaseItem)) blueprint.Charges = kWizardCharges;
    if (choices.BaseItem == kFixedPropertyRow) blueprint.AppendProperty(ItemWizardFixedProperty(12, 37));
    // Comes after the last change to properties and charges, so that the cost takes them into
    // account.
    blueprint.CalculateCost();

    if (save && !resources.Save(blueprint, resRef)) return ItemWizardResult::NotWritten;
    return ItemWizardResult::Built;
}
