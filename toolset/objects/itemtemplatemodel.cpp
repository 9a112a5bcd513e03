// The preview of an item blueprint: its base item's model, three stacked part models, a
// recoloured layered model or a generic armour model, lying as the base item lies on the
// ground.
#include "exobase/exoresman.h"
#include "objects/baseitems.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/itemtemplatemodel_internal.h"
#include "services/krtoptions.h"
#include "veymath/quaternion.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

constexpr uint16_t kResTypeMdl = 2002;
constexpr intptr_t kItemUserTag = 2;
constexpr const char* kEnvironmentMap = "Chrome1";
constexpr int kCompositeParts = 3;

bool ModelExists(const CResRef& name) { return g_pExoResMan && g_pExoResMan->Exists(name, kResTypeMdl); }

Gob* Create(const CResRef& name) { return VeyObjectCreate(name.CopyToString().Text(), nullptr, nullptr); }

bool UseEnvironmentMapping() { return KRTOptions && KRTOptions->UseEnvironmentMapping; }

// The base item's part model of that index, or its default model when the part's is missing.
CResRef PartOrDefault(const CKRBaseItem& row, uint8_t part) {
    // Without a resource manager every model counts as missing, so the default model is chosen.
    const CResRef name = row.GetModelResRef(0, part, 'm');
    return ModelExists(name) ? name : row.DefaultModel;
}

}  // namespace

void LayeredItemColours(const TKRItem& item, uint16_t (&colours)[10]) {
    // The item's colours: leather 1, leather 2, cloth 1, cloth 2, metal 1, metal 2.
    auto colour = [&item](int i) { return static_cast<uint16_t>(item.Colors ? item.Colors[i] : 0); };
    // Entries 2 to 7 are a fixed base plus one item colour, in the order metal, cloth, leather,
    // although the item stores leather first. With Colors[4] = 7, entry 2 is 0x200 + 7 = 0x207. An
    // item without colours gets the bases alone.
    const uint16_t table[10] = {0x000,
                                0x100,
                                static_cast<uint16_t>(colour(4) + 0x200),
                                static_cast<uint16_t>(colour(5) + 0x200),
                                static_cast<uint16_t>(colour(2) + 0x400),
                                static_cast<uint16_t>(colour(3) + 0x400),
                                static_cast<uint16_t>(colour(0) + 0x500),
                                static_cast<uint16_t>(colour(1) + 0x500),
                                0,
                                0};
    for (int i = 0; i < 10; ++i) colours[i] = table[i];
}

// Each branch only has to leave gob set or null; the tag and the ground rotation are applied once
// at the end for all model types.
Gob* TKRItemTemplate::BuildModel() {
    const CKRBaseItem* row = g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(BaseItem) : nullptr;
    if (!row) return nullptr;
    Gob* gob = nullptr;
    if (ModelType == 2) {
        const CResRef first = row->GetModelResRef(0, Part(0), 'm');
        // Without the first part there is no node for the others to hang under, so the default
        // model stands in for the whole item.
        if (!ModelExists(first)) {
            gob = Create(row->DefaultModel);
        } else if ((gob = Create(first)) != nullptr) {
            // The upper parts hang under the node named like the first part's model.
            const CExoString node = first.CopyToString();
            for (int index = 1; index < kCompositeParts; ++index) {
                Gob* part = Create(row->GetModelResRef(index, Part(index), 'm'));
                // A missing upper part is skipped, and the item is still shown with the rest.
                if (!part) continue;
                // Once attached, a part is tied to its parent's life. One that could not be
                // attached has no owner and must be deleted here.
                if (part->AttachTo(gob, node.Text(), 0)) part->DieWithoutParent();
                else delete part;
            }
        }
        if (gob && UseEnvironmentMapping()) gob->SetEnvironmentTexture(kEnvironmentMap);
    } else if (ModelType == 3) {
        const int32_t armorClass = GetArmorClass();
        // Classes up to 1 give gi_armor01, 2 and 3 give gi_armor04, 4 and 5 give gi_armor03, and 6
        // upwards gives gi_armor02. The numbers in the model names do not rise with the class.
        gob = Create(armorClass < 2 ? "gi_armor01" : armorClass < 4 ? "gi_armor04" : armorClass < 6 ? "gi_armor03"
                                                                                                  : "gi_armor02");
        if (gob && UseEnvironmentMapping()) gob->SetEnvironmentTexture(kEnvironmentMap);
    } else if (ModelType == 0) {
        gob = Create(PartOrDefault(*row, Part(0)));
        // Here the base item must ask for the environment map through Part1EnvMap; for the other
        // model types the option alone decides.
        if (gob && row->Part1EnvMap != 0 && UseEnvironmentMapping()) gob->SetEnvironmentTexture(kEnvironmentMap);
    } else {
        uint16_t colours[10];
        LayeredItemColours(*this, colours);
        const CExoString name = PartOrDefault(*row, Part(0)).CopyToString();
        gob = VeyObjectCreate(name.Text(), nullptr, nullptr);
        if (gob) {
            // The name must be that of the model just created, which may be the default one, so it
            // is worked out once and used for both calls. The count of 10 matches the array
            // LayeredItemColours fills.
            gob->ReplacePartTexture(name.Text(), name.Text(), 10, colours);
            if (UseEnvironmentMapping()) gob->SetEnvironmentTexture(kEnvironmentMap);
        }
    }
    if (!gob) return nullptr;
    gob->SetUserTag(kItemUserTag);
    // The ground rotation is combined with the orientation the model already has instead of
    // replacing it.
    gob->SetOrientation(Quaternion::Multiply(GroundRotation(BaseItem), gob->GetOrientation()));
    return gob;
}
