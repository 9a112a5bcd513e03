// The preview of a creature blueprint: the appearance's whole model, or a body of part models
// named from the gender, race and phenotype letters, coloured through the creature's (or its
// chest armour's) colours, with robe, head or helmet, weapons, wings and tail, idling.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "objects/baseitems.h"
#include "objects/creaturetemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placedbase.h"
#include "objects/ruletables.h"
#include "services/krtoptions.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

constexpr uint16_t kResTypePlt = 6;
constexpr uint16_t kResTypeMdl = 2002;
constexpr uint16_t kResTypeUti = 2025;
constexpr uint16_t kResTypeBti = 2024;
constexpr size_t kMaxNameLength = 16;
// Size of the colour table given to ReplacePartTexture. An entry is a colour index plus 0x100
// times its palette, so 0x205 is colour 5 of palette 2.
constexpr int kColourEntries = 10;
constexpr int kHelmetSlot = 0;
constexpr int kChestSlot = 1;
constexpr int kRightHandSlot = 4;
constexpr int kLeftHandSlot = 5;
constexpr int kRobePart = 18;
// Only a chest item of this model type supplies body parts; other chest items can still supply
// colours.
constexpr int kArmourModelType = 3;
constexpr intptr_t kCreatureUserTag = 1;
constexpr const char* kEnvironmentMap = "Chrome1";

bool UseEnvironmentMapping() { return KRTOptions && KRTOptions->UseEnvironmentMapping; }

// Without a resource manager nothing exists, so the texture rules take their fallback and weapons
// are skipped.
bool Exists(const std::string& name, uint16_t type) {
    return g_pExoResMan && g_pExoResMan->Exists(CResRef(name.c_str()), type);
}

// Names are resrefs: whatever a rule builds is cut at 16 characters and lower-cased, so the
// cells "M" and "H" give the body "pmh0".
std::string Cut(std::string name) {
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// A cell that names a resource: readable, not empty and no longer than a resref.
bool ReadName(const C2DA* table, int row, int column, std::string& name) {
    CExoString cell;
    // A cell that is too long is refused, not cut, because a shortened name would be a different
    // resource. The output is written only on success.
    if (!ReadTableString(table, row, column, cell) || cell.IsEmpty() ||
        static_cast<size_t>(cell.GetLength()) > kMaxNameLength)
        return false;
    name = cell.Text();
    return true;
}

bool ReadName(const C2DA* table, int row, const char* column, std::string& name) {
    CExoString cell;
    if (!ReadTableString(table, row, CExoString(column), cell) || cell.IsEmpty() ||
        static_cast<size_t>(cell.GetLength()) > kMaxNameLength)
        return false;
    name = cell.Text();
    return true;
}

const C2DA* AppearanceTable() { return g_pTwoDimArrays ? g_pTwoDimArrays->AppearanceTable : nullptr; }

// The appearance row's float, `fallback` when the cell cannot be read.
float AppearanceScale(int row, const char* column, float fallback) {
    float value = 0.0f;
    return ReadTableFloat(AppearanceTable(), row, CExoString(column), value) ? value : fallback;
}

// The resref of an equipment slot, "" when the slot holds none.
std::string EquippedResRef(const TKRContainer& container, int slot) {
    if (!container.Equipment || slot < 0 || static_cast<size_t>(slot) >= container.Equipment->size()) return "";
    const KRInventoryObjectRef* entry = (*container.Equipment)[static_cast<size_t>(slot)].get();
    if (entry == nullptr || !entry->ResRef || entry->ResRef->IsEmpty()) return "";
    // Sixteen characters and the terminator.
    char name[kMaxNameLength + 1];
    entry->ResRef->CopyToBuffer(name);
    return name;
}

// The item blueprint of that resref, or null when it does not load.
std::unique_ptr<TKRItemTemplate> LoadItem(const std::string& resRef) {
    if (resRef.empty()) return nullptr;
    auto item = std::make_unique<TKRItemTemplate>();
    if (!item->Load(resRef.c_str(), -1)) return nullptr;
    return item;
}

// Entries 2 to 7 from an item's colours: metal, cloth, leather (stored leather 1, leather 2,
// cloth 1, cloth 2, metal 1, metal 2).
void TakeItemColours(const TKRItem& item, uint16_t (&colours)[kColourEntries]) {
    // Leaving early keeps what the table already holds, such as the creature's own colours in
    // entries 2 and 3.
    if (!item.HasColors()) return;
    const uint8_t* c = item.Colors.get();
    // The stored order is the reverse of the table's order, material by material: a cloth 1 of 7
    // sits in c[2] and becomes 0x407 in entry 4.
    colours[2] = static_cast<uint16_t>(c[4] + 0x200);
    colours[3] = static_cast<uint16_t>(c[5] + 0x200);
    colours[4] = static_cast<uint16_t>(c[2] + 0x400);
    colours[5] = static_cast<uint16_t>(c[3] + 0x400);
    colours[6] = static_cast<uint16_t>(c[0] + 0x500);
    colours[7] = static_cast<uint16_t>(c[1] + 0x500);
}

// Attaches the object to the creature at the node, to die with it; an object that cannot
// be attached would belong to nobody, so it is deleted. True when attached.
bool AttachOrDelete(Gob* object, Gob* creature, const char* node) {
    // The object is gone after a false result, so a caller must not touch it again.
    if (object->AttachTo(creature, node, 0)) {
        object->DieWithoutParent();
        return true;
    }
    delete object;
    return false;
}

Gob* Create(const std::string& name) { return VeyObjectCreate(name.c_str(), nullptr, nullptr); }

}  // namespace

// Creates the body first, hangs the parts, robe and helmet or head on it, then adds weapons, wings
// and tail and starts the idle animation on the collected objects. The caller receives the
// creature object; attached objects are set to die with it, so the list needs to own nothing.
Gob* TKRCreatureTemplate::BuildModel() {
    List<CVeyObject*> objects;
    const C2DA* appearance = AppearanceTable();
    CExoString race, modelType;
    // Both cells are required, and they are read before any engine object exists, so this return
    // has nothing to release.
    if (!ReadTableString(appearance, Appearance, CExoString("RACE"), race) ||
        !ReadTableString(appearance, Appearance, CExoString("MODELTYPE"), modelType))
        return nullptr;
    const std::string raceText = race.Text();
    const std::string letters = modelType.Text();
    Gob* creature = nullptr;

    // Only the exact text "P" builds a body from parts. Any other value takes RACE as the name of
    // a whole model.
    if (letters == "P") {
        std::unique_ptr<C2DA> partNames = std::make_unique<C2DA>(CResRef("CAPART"));
        const bool partsLoaded = partNames->Load();

        CExoString genderCell;
        // Gender 1 reads row 1 and every other value reads row 0, so an unusual gender still gets
        // a letter.
        ReadTableString(g_pTwoDimArrays ? g_pTwoDimArrays->GenderTable : nullptr, Gender == 1 ? 1 : 0,
                        CExoString("GENDER"), genderCell);
        char phenotype[4];
        std::snprintf(phenotype, sizeof(phenotype), "%u", static_cast<unsigned>(Phenotype));
        std::string baseName = "p";
        // The positions matter: with both letters present, index 2 is the race letter and index 3
        // the phenotype digit, and the fallbacks below overwrite those two characters in place.
        if (!genderCell.IsEmpty()) baseName += genderCell.Text()[0];
        if (!raceText.empty()) baseName += raceText[0];
        baseName += phenotype[0];
        baseName = Cut(baseName);

        // Colours: skin, hair and tattoos, or the chest item's metal, cloth and leather.
        uint16_t colours[kColourEntries] = {};
        // Entries 2 and 3 start as the creature's own colours in palette 6 and give way to metal
        // when the chest item has colours. Entries 4 to 7 stay 0 without such an item. A hair
        // colour of 3 is stored as 0x103.
        const uint8_t* own = HasColors() ? Colors.get() : nullptr;
        colours[0] = static_cast<uint16_t>(own ? own[0] : 0);
        colours[1] = static_cast<uint16_t>((own ? own[1] : 0) + 0x100);
        colours[2] = static_cast<uint16_t>((own ? own[2] : 0) + 0x600);
        colours[3] = static_cast<uint16_t>((own ? own[3] : 0) + 0x600);
        std::unique_ptr<TKRItemTemplate> item = LoadItem(EquippedResRef(*this, kChestSlot));
        if (item) TakeItemColours(*item, colours);
        // Borrowed from item, so it is valid only as long as item keeps the chest blueprint.
        const TKRItemTemplate* armour = item && item->ModelType == kArmourModelType ? item.get() : nullptr;

        creature = Create(baseName);
        // A missing "pmh2" is replaced by "pmh0". Only the body object falls back: baseName keeps
        // its digit, so the part models are still asked for under the original phenotype.
        if (!creature && Phenotype != 0 && baseName.size() >= 4) {
            std::string fallback = baseName;
            fallback[3] = '0';
            creature = Create(fallback);
        }
        if (creature) {
            uint8_t hidden[TKRItem::kArmorParts] = {};
            // A robe can cover other parts. Those marked 1 are skipped in the loop, so they are
            // not drawn beneath it.
            if (armour && armour->Part(kRobePart) != 0)
                GetRobeHiddenParts(armour->Part(kRobePart), hidden, partsLoaded ? partNames.get() : nullptr, nullptr);
            for (int i = 0; i < kBodyParts; ++i) {
                if (hidden[i] == 1) continue;
                std::string partName, nodeName;
                // Column 1 is the part's piece of the model name and column 2 the node it hangs
                // on. A row lacking either is passed over.
                if (!ReadName(partNames.get(), i, 1, partName) || !ReadName(partNames.get(), i, 2, nodeName)) continue;
                const uint8_t ownPart = BodyParts && i < BodyPartCount ? BodyParts[i] : 0;
                // Armour part numbers 0 to 2 leave the creature's own part in place: armour 2 over
                // own part 1 shows 1, armour 5 shows 5. A final 0 means there is nothing to
                // attach.
                const int number = armour && armour->Part(i) > 2 ? armour->Part(i) : ownPart;
                if (number == 0) continue;
                char built[64];
                // A part named "chest" with number 5 on body "pmh0" gives "pmh0_chest005".
                std::snprintf(built, sizeof(built), "%s_%s%03d", baseName.c_str(), partName.c_str(), number);
                const std::string model = Cut(built);
                std::string texture = model;
                if (texture.size() >= 4) {
                    // Body part textures are looked up under race letter h whatever the race:
                    // model "pme2_chest005" tries "pmh2_chest005", then settles for
                    // "pmh0_chest005" without testing that it exists.
                    texture[2] = 'h';
                    if (!Exists(texture, kResTypePlt)) texture[3] = '0';
                }
                if (i == kRobePart) {
                    // The robe is an object of its own, unlike the other parts, which are attached
                    // as models to the body. It therefore has to join the list to be animated, and
                    // it needs its own environment map.
                    Gob* robe = Create(model);
                    if (!robe || !AttachOrDelete(robe, creature, nodeName.c_str())) continue;
                    objects.Add(robe);
                    if (UseEnvironmentMapping()) robe->SetEnvironmentTexture(kEnvironmentMap);
                    robe->ReplacePartTexture(model.c_str(), texture.c_str(), kColourEntries, colours);
                } else {
                    creature->AttachModel(model.c_str(), nodeName.c_str());
                    creature->ReplacePartTexture(model.c_str(), texture.c_str(), kColourEntries, colours);
                }
            }

            const std::string helmetResRef = EquippedResRef(*this, kHelmetSlot);
            // A filled helmet slot takes the place of the head, which is not attached even when
            // the helmet blueprint does not load.
            if (!helmetResRef.empty()) {
                // Cleared first because it points into the chest item, which the next assignment
                // frees.
                armour = nullptr;
                item = LoadItem(helmetResRef);
                const CKRBaseItem* row = item && g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(item->BaseItem) : nullptr;
                if (row) {
                    // The table still holds the chest item's colours here, so a helmet without
                    // colours of its own is drawn in those.
                    TakeItemColours(*item, colours);
                    char built[64];
                    // The item class and the item's first part number name the model: class "helm"
                    // and part 12 give "helm_012".
                    std::snprintf(built, sizeof(built), "%s_%03d", row->ItemClass.Text(), item->Part(0));
                    const std::string helmetName = Cut(built);
                    // An empty cell reads as 0: the helmet is then shown at no size, as the game does.
                    float scale = 0.0f;
                    ReadTableFloat(appearance, Appearance, CExoString(Gender == 1 ? "HELMET_SCALE_F" : "HELMET_SCALE_M"),
                                   scale);
                    if (Gob* helmet = Create(helmetName)) {
                        helmet->SetModelFactor(scale, 0);
                        // The texture is replaced only once the helmet is attached, since a failed
                        // attachment has already deleted it.
                        if (AttachOrDelete(helmet, creature, "head_g")) {
                            helmet->ReplacePartTexture(helmetName.c_str(), helmetName.c_str(), kColourEntries, colours);
                            if (UseEnvironmentMapping()) helmet->SetEnvironmentTexture(kEnvironmentMap);
                        }
                    }
                }
            } else if (AppearanceHead != 0) {
                char built[64];
                // Cut lower-cases the upper-case piece, so head 4 on "pmh0" becomes
                // "pmh0_head004".
                std::snprintf(built, sizeof(built), "%s_HEAD%03d", baseName.c_str(), AppearanceHead);
                const std::string head = Cut(built);
                creature->AttachModel(head.c_str(), "head_g");
                std::string texture = head;
                // Unlike the body parts, a head keeps its race letter: "pme2_head004" falls back
                // to "pme0_head004".
                if (texture.size() >= 4 && !Exists(texture, kResTypePlt)) texture[3] = '0';
                creature->ReplacePartTexture(head.c_str(), texture.c_str(), kColourEntries, colours);
            }
            if (UseEnvironmentMapping()) creature->SetEnvironmentTexture(kEnvironmentMap);
        }
    } else {
        // A name too long for a resref is refused instead of cut, which leaves the creature null
        // and skips everything below.
        if (raceText.size() <= kMaxNameLength) creature = Create(raceText);
        std::string map;
        if (creature && ReadName(appearance, Appearance, "ENVMAP", map)) {
            // The cell word "default" stands for the shared map. The comparison is case-sensitive,
            // and any other text is used as the map's name.
            if (map == "default") map = kEnvironmentMap;
            if (UseEnvironmentMapping()) creature->SetEnvironmentTexture(map.c_str());
        }
    }

    if (creature) {
        // A letter anywhere in the model type counts here, unlike the exact test above. "FT" gets
        // weapons and a tail but no wings; a P brings all three.
        const bool partBased = letters.find('P') != std::string::npos;
        if (partBased || letters.find_first_of("FL") != std::string::npos) AttachWeapons(creature);
        if (partBased || letters.find('W') != std::string::npos) AttachWings(creature, &objects);
        if (partBased || letters.find('T') != std::string::npos) AttachTail(creature, &objects);
        // The body goes to the front, ahead of the robe, wings and tail collected so far, and must
        // be in the list before the animations are played on it.
        objects.InsertAt(0, creature);
        PlayAnimationOnAll(objects, "pause1", 1.0f, 1, 0.0f);
        PlayAnimationOnAll(objects, "cpause1", 1.0f, 1, 0.0f);
        UpdateAllObjects(objects, 0.9f);
        creature->SetUserTag(kCreatureUserTag);
    }
    return creature;
}

// Each hand is handled on its own: a slot that is empty, has no blueprint or yields no model is
// skipped without affecting the other.
void TKRCreatureTemplate::AttachWeapons(Gob* creature) {
    if (!creature) return;
    const float scale = AppearanceScale(Appearance, "WEAPONSCALE", 1.0f);
    for (const int slot : {kRightHandSlot, kLeftHandSlot}) {
        const std::string resRef = EquippedResRef(*this, slot);
        // Either blueprint type will do, and both are tested before the load is tried.
        if (resRef.empty() || !(Exists(resRef, kResTypeUti) || Exists(resRef, kResTypeBti))) continue;
        std::unique_ptr<TKRItemTemplate> item = LoadItem(resRef);
        if (!item) continue;
        Gob* weapon = item->BuildModel();
        if (!weapon) continue;
        const CKRBaseItem* row = g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(item->BaseItem) : nullptr;
        // The weapon model already exists at this point but has no parent, so it must be deleted
        // before moving on.
        if (!row) {
            delete weapon;
            continue;
        }
        // Melee here means that the base item has a weapon type and is not ranged. Only such
        // weapons are given the item's visual effect.
        const bool melee = row->WeaponType != 0 && row->RangedWeapon == 0;
        // The right hand also leaves out property columns 13 and 14, while the left hand does not
        // test the column.
        if (slot == kRightHandSlot ? melee && row->PropColumn != 13 && row->PropColumn != 14 : melee)
            AttachItemVisualEffect(*item, weapon);
        weapon->SetModelFactor(scale, 0);
        // In the left hand an item with wield value 7 hangs on the forearm, not the hand. The
        // right hand has one node for everything.
        const char* node = slot == kRightHandSlot ? "rhand" : row->WeaponWield == 7 ? "lforearm" : "lhand";
        AttachOrDelete(weapon, creature, node);
    }
}

namespace {

// Wings or tail: the row's model, its own environment map (or none, whatever the setting),
// scaled and attached at the node.
void AttachAppendage(Gob* creature, List<CVeyObject*>* objects, const char* tableName, uint32_t row,
                     const char* node, int appearanceRow) {
    if (!creature) return;
    // The scale comes from the creature's appearance row, not from the wing or tail table, so one
    // value serves both.
    const float scale = AppearanceScale(appearanceRow, "WING_TAIL_SCALE", 1.0f);
    std::unique_ptr<C2DA> table = std::make_unique<C2DA>(CResRef(tableName));
    table->Load();
    // Rows beyond what an int can hold are beyond every table.
    const int tableRow = row > 0x7FFFFFFFu ? -1 : static_cast<int>(row);
    std::string model;
    // A row without a usable model name, or the -1 used for an oversized row, ends here before
    // anything is created.
    if (!ReadName(table.get(), tableRow, "MODEL", model)) return;
    Gob* object = Create(model);
    if (!object) return;
    std::string map;
    object->SetEnvironmentTexture(ReadName(table.get(), tableRow, "ENVMAP", map) ? map.c_str() : "");
    object->SetModelFactor(scale, 0);
    // Only an attached object joins the list; one that failed has been deleted, and its pointer
    // would dangle when the list is animated.
    if (AttachOrDelete(object, creature, node) && objects) objects->Add(object);
}

}  // namespace

// Wings and tail differ only in table, row and node. The creature's Wings value is the row in
// WINGMODEL, and the list may be null when the caller does not animate the result.
void TKRCreatureTemplate::AttachWings(Gob* creature, List<CVeyObject*>* objects) {
    AttachAppendage(creature, objects, "WINGMODEL", Wings, "wings", Appearance);
}

// The Tail value is the row in TAILMODEL, and the object hangs on the "tail" node.
void TKRCreatureTemplate::AttachTail(Gob* creature, List<CVeyObject*>* objects) {
    AttachAppendage(creature, objects, "TAILMODEL", Tail, "tail", Appearance);
}
