// The scene object of a placed creature: one whole model or a body of part models with its
// armour, robe, helmet or head, cloak, weapons, wings and tail, coloured through the ten
// palette layers and set idling.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "objects/baseitems.h"
#include "objects/creatureinstance.h"
#include "objects/creatureinstancemodel_internal.h"
#include "objects/iteminstance.h"
#include "objects/ruletables.h"
#include "services/krtoptions.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace creature_model_internal {

Gob* EngineObject(const char* modelName) { return VeyObjectCreate(modelName, "", nullptr); }

// The body, robe, helmet, cloak, wings and tail are all created through this pointer, so assigning
// another maker replaces the engine for them. Weapons are not: they come from the item's own
// BuildModel.
ObjectMaker MakeObject = &EngineObject;

// Writes layers 2 to 7 only, so the creature's skin, hair and tattoo layers 0, 1, 8 and 9 survive.
// An item without colours changes nothing, and the layers keep what the item before it wrote.
void FillItemLayers(const TKRItem& item, uint16_t (&layers)[kLayerCount]) {
    if (!item.Colors) return;
    // The item's colours: leather 1, leather 2, cloth 1, cloth 2, metal 1, metal 2.
    const uint8_t* c = item.Colors.get();
    // Each material adds its own base to the colour byte. Metal colour 5 becomes 0x205, and the
    // largest byte, 255, gives 0x2FF, which is still below the next base. Both colours of a
    // material share one base.
    layers[2] = static_cast<uint16_t>(0x200 + c[4]);
    layers[3] = static_cast<uint16_t>(0x200 + c[5]);
    layers[4] = static_cast<uint16_t>(0x400 + c[2]);
    layers[5] = static_cast<uint16_t>(0x400 + c[3]);
    layers[6] = static_cast<uint16_t>(0x500 + c[0]);
    layers[7] = static_cast<uint16_t>(0x500 + c[1]);
}

}  // namespace creature_model_internal

namespace {

using creature_model_internal::FillItemLayers;
using creature_model_internal::kLayerCount;

// The longest resource name in characters, without the terminating zero.
constexpr int kResRefLength = 16;
constexpr uint16_t kResTypePlt = 6;
constexpr uint16_t kResTypeMdl = 2002;
constexpr const char* kEnvironmentMap = "Chrome1";
// Appearance rows up to this one look their part textures up under the human race letter.
constexpr int kLastHumanTextureRow = 568;
// Phenotypes from this one on have textures of their own naming rule.
constexpr int kFirstLargePhenotype = 10;
constexpr uint8_t kLeftForearmWield = 7;
// Sizes the hidden-part table and bounds the part loop. The robe, part 18, is the last index.
constexpr int kMaxBodyParts = 19;

// Bounded formatting cut at the length of a resref.
__attribute__((format(printf, 1, 2))) CExoString ResRefName(const char* format, ...) {
    // One byte more than a resref for the terminator. A longer result is cut, not refused: of 20
    // characters the first 16 remain. Only a negative return, a formatting error, gives an empty
    // name.
    char buffer[kResRefLength + 1];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (written < 0) return CExoString();
    return CExoString(buffer);
}

// The name with one character replaced; names shorter than that keep their length.
CExoString WithChar(const CExoString& name, int index, char character) {
    // The index counts from 0 and must not be negative. In a part name such as "pfe0_chest012",
    // index 2 is the race letter and index 3 the first digit of the phenotype.
    std::string text(name.Text());
    if (index < static_cast<int>(text.size())) text[static_cast<size_t>(index)] = character;
    return CExoString(text.c_str());
}

// The step through unsigned char is required, because tolower is undefined for negative values
// other than EOF and char may be signed.
char LowerLetter(char letter) { return static_cast<char>(std::tolower(static_cast<unsigned char>(letter))); }

bool UseEnvironmentMapping() { return KRTOptions && KRTOptions->UseEnvironmentMapping; }

bool ResourceExists(const CExoString& name, uint16_t type) {
    // Without a resource manager nothing exists, so the name choices below fall through to their
    // last alternative.
    return g_pExoResMan && !name.IsEmpty() && g_pExoResMan->Exists(CResRef(name), type);
}

void AppendName(CExoStringList* names, const CExoString& name) {
    // A null list means the caller does not want the names.
    if (!names) return;
    auto copy = std::make_unique<CExoString>(name);
    names->Add(copy);
}

// A cell that names a model or a part of a name: unreadable, empty and over-long cells name
// nothing.
bool ReadNameCell(const C2DA* table, int row, int column, CExoString& value) {
    // The length test matters because ResRefName would cut a longer text into a different name. On
    // false, `value` may still hold the rejected text, so it must not be used.
    return ReadTableString(table, row, column, value) && !value.IsEmpty() && value.GetLength() <= kResRefLength;
}
bool ReadNameCell(const C2DA* table, int row, const char* column, CExoString& value) {
    return ReadTableString(table, row, CExoString(column), value) && !value.IsEmpty() &&
           value.GetLength() <= kResRefLength;
}

bool ReadAppearanceText(int row, const char* column, CExoString& value) {
    return ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, row, CExoString(column), value);
}

// A scale cell; the fallback when the cell cannot be read.
float ReadAppearanceScale(int row, const char* column, float fallback) {
    float value = 0.0f;
    return ReadTableFloat(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, row, CExoString(column), value)
               ? value
               : fallback;
}

// A row number from a 32-bit field; rows past the int range are past every table.
int TableRow(uint32_t row) {
    // 2147483647 passes unchanged, while 2147483648 gives -1 instead of relying on a narrowing
    // conversion.
    return row > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(row);
}

// The match is case-sensitive: a lower-case "p" in a model type does not count as "P".
bool Contains(const CExoString& text, char letter) { return !text.IsEmpty() && std::strchr(text.Text(), letter); }

const CKRBaseItem* BaseItemRow(int32_t row) { return g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(row) : nullptr; }

// The placed item an equipment slot holds, or null.
TKRItemInstance* EquippedItem(const TKRContainer& container, int slot) {
    // Covers a container without equipment and a slot past its end; an empty slot is caught below.
    // The pointer returned stays owned by the container's entry.
    if (!container.Equipment || slot < 0 || static_cast<size_t>(slot) >= container.Equipment->size()) return nullptr;
    const KRInventoryObjectRef* entry = (*container.Equipment)[static_cast<size_t>(slot)].get();
    return entry ? entry->Instance.get() : nullptr;
}

// Hangs an object made for the body on it. An object that could not be attached belongs to
// nobody and is deleted.
bool HangOnBody(Gob* object, Gob* body, const char* node) {
    // The tag and user data are set before attaching. The user data leads from the part to the
    // body, and the body's own user data leads on to the creature, so a part can be traced back to
    // its creature in two steps.
    object->SetUserTag(TKRCreatureInstance::kAttachedPartTag);
    object->SetUserData(static_cast<CVeyObject*>(body));
    if (!object->AttachTo(body, node, 0)) {
        // After a false return the caller's pointer is dangling. That is why callers add an object
        // to their list or texture it only when this succeeds.
        delete object;
        return false;
    }
    object->DieWithoutParent();
    return true;
}

// The state of one part-based assembly.
struct PartBody {
    // Null until BuildPartBody makes it, and null afterwards when no body model could be made.
    // CreateModel takes the pointer over from here.
    Gob* body = nullptr;
    // 0 stands for an unknown letter. CreateModel does not start the assembly without a gender
    // letter.
    char genderLetter = 0;
    char raceLetter = 0;
    CExoString phenotype;  // in decimal
    CExoString prefix;     // "p", gender letter, race letter, phenotype
    CExoString fallback;   // the prefix of the default phenotype, or empty
    // One array serves armour, helmet and cloak in turn, so the order of the steps matters: each
    // texture gets the item colours written last before it. The body parts must be textured before
    // the helmet's colours are filled in.
    uint16_t layers[kLayerCount] = {};
};


// The texture of a body part model: under the human race letter for the lower appearance
// rows; then, without such a layered texture, by the phenotype's rule.
CExoString PartTextureName(const TKRCreatureInstance& creature, const PartBody& build, const CExoString& modelName,
                           const CExoString& partName, int number) {
    CExoString texture = modelName;
    // For an appearance row up to 568, "pfe0_chest012" is looked up as "pfh0_chest012". Higher
    // rows try the model's own name first.
    if (creature.Appearance <= kLastHumanTextureRow) texture = WithChar(texture, 2, 'h');
    if (ResourceExists(texture, kResTypePlt)) return texture;
    if (creature.Phenotype < kFirstLargePhenotype) {
        texture = WithChar(texture, 2, 'h');
        // The last resort for the lower phenotypes is the human texture of phenotype 0:
        // "pfh2_chest012" becomes "pfh0_chest012". That name is returned without checking that it
        // exists.
        if (!ResourceExists(texture, kResTypePlt)) texture = WithChar(texture, 3, '0');
        return texture;
    }
    // Built afresh because phenotypes from 10 on have at least two digits. Replacing one character
    // would turn "pfh15_chest012" into "pfh05_chest012", while this gives "pfh0_chest012".
    return ResRefName("p%ch0_%s%03d", build.genderLetter, partName.Text(), number);
}

// The body, its nineteen parts with the armour's, the robe and the helmet or the head.
void BuildPartBody(TKRCreatureInstance& creature, PartBody& build, C2DA& parts, CExoStringList* modelNames,
                   List<CVeyObject*>& objects) {
    using creature_model_internal::MakeObject;
    const TKRItemInstance* armour = EquippedItem(creature, TKRCreatureInstance::kArmourSlot);
    if (creature.Colors) {
        // Skin, hair and the two tattoo colours take layers 0, 1, 8 and 9, the ones FillItemLayers
        // leaves alone. Without a colour array they stay 0.
        build.layers[0] = creature.Colors[0];
        build.layers[1] = static_cast<uint16_t>(0x100 + creature.Colors[1]);
        build.layers[8] = static_cast<uint16_t>(0x600 + creature.Colors[2]);
        build.layers[9] = static_cast<uint16_t>(0x600 + creature.Colors[3]);
    }
    if (armour) FillItemLayers(*armour, build.layers);

    CExoString bodyName = build.prefix;
    build.body = MakeObject(bodyName.Text());
    // A phenotype without a body model of its own borrows the body of phenotype 0. Only `bodyName`
    // changes; `build.prefix` keeps the creature's phenotype, so the parts are still looked up
    // under it first.
    if (!build.body && creature.Phenotype != 0) {
        bodyName = ResRefName("p%c%c0", build.genderLetter, build.raceLetter);
        build.body = MakeObject(bodyName.Text());
    }
    if (build.body) AppendName(modelNames, bodyName);

    {
        C2DA phenotypes(CResRef("PHENOTYPE"));
        int32_t defaultPhenotype = 0;
        // The fallback stays empty when the table or cell cannot be read or the default is the
        // creature's own phenotype, and the model lookups then make no second try. Phenotype 2
        // with default 0 turns "pfe2" into the fallback "pfe0".
        if (phenotypes.Load() &&
            phenotypes.GetInteger(creature.Phenotype, CExoString("DefaultPhenoType"), defaultPhenotype) &&
            defaultPhenotype != creature.Phenotype)
            build.fallback = ResRefName("p%c%c%d", build.genderLetter, build.raceLetter, defaultPhenotype);
    }
    Gob* body = build.body;
    if (!body) return;

    // Starts all zero, so without a robe no part is skipped. With one, the parts marked here are
    // left off the body.
    uint8_t hidden[kMaxBodyParts] = {};
    if (armour && armour->Part(TKRCreatureInstance::kRobePart) != 0)
        GetRobeHiddenParts(armour->Part(TKRCreatureInstance::kRobePart), hidden, &parts, nullptr);

    for (int i = 0; i < kMaxBodyParts; ++i) {
        if (hidden[i]) continue;
        // The count is checked along with the pointer, because the array holds only BodyPartCount
        // bytes. A part beyond it counts as 0 and can still come from the armour.
        const int own = creature.BodyParts && i < creature.BodyPartCount ? creature.BodyParts[i] : 0;
        const int worn = armour ? armour->Part(i) : 0;
        if (own == 0 && worn == 0) continue;
        // Armour numbers 0, 1 and 2 leave the creature's own part in place. Own 1 with worn 5
        // gives 5, own 1 with worn 2 gives 1, and own 0 with worn 1 gives 0, so that part is
        // skipped.
        const int number = armour && worn != 0 && worn != 1 && worn != 2 ? worn : own;
        if (number == 0) continue;
        CExoString partName;
        CExoString node;
        // In the part table, row i describes body part i: column 1 is the part's name inside the
        // model name, column 2 the node it hangs on. A part lacking either one is left out.
        if (!ReadNameCell(&parts, i, 1, partName) || !ReadTableString(&parts, i, 2, node) || node.IsEmpty()) continue;
        CExoString modelName = ResRefName("%s_%s%03d", build.prefix.Text(), partName.Text(), number);
        // Chosen before the model name may switch to the fallback phenotype, so the texture search
        // starts from the creature's own phenotype even when the model is borrowed.
        const CExoString texture = PartTextureName(creature, build, modelName, partName, number);
        if (!ResourceExists(modelName, kResTypeMdl) && !build.fallback.IsEmpty())
            modelName = ResRefName("%s_%s%03d", build.fallback.Text(), partName.Text(), number);
        AppendName(modelNames, modelName);
        if (i == TKRCreatureInstance::kRobePart) {
            // The robe is an object of its own, not a part model of the body, so that it can join
            // `objects` and idle alongside the body. It needs its own environment map for the same
            // reason.
            Gob* robe = MakeObject(modelName.Text());
            if (!robe || !HangOnBody(robe, body, node.Text())) continue;
            objects.Add(robe);
            robe->ReplacePartTexture(modelName.Text(), texture.Text(), kLayerCount, build.layers);
            if (UseEnvironmentMapping()) robe->SetEnvironmentTexture(kEnvironmentMap);
        } else {
            // The part has to be attached first, since the texture is then replaced on the body
            // under the part's model name.
            body->AttachModel(modelName.Text(), node.Text());
            body->ReplacePartTexture(modelName.Text(), texture.Text(), kLayerCount, build.layers);
        }
    }

    // An occupied helmet slot takes the place of the head: the head branch below runs only when
    // the slot is empty.
    if (const TKRItemInstance* helmet = EquippedItem(creature, TKRCreatureInstance::kHelmetSlot)) {
        FillItemLayers(*helmet, build.layers);
        const CKRBaseItem* row = BaseItemRow(helmet->BaseItem);
        if (row && !row->ItemClass.IsEmpty()) {
            const CExoString modelName = ResRefName("%s_%03d", row->ItemClass.Text(), helmet->Part(0));
            const float scale = ReadAppearanceScale(creature.Appearance,
                                                    creature.Gender == 1 ? "HELMET_SCALE_F" : "HELMET_SCALE_M", 0.0f);
            AppendName(modelNames, modelName);
            // A helmet whose model cannot be made is left out; the rest of the body stays.
            Gob* object = MakeObject(modelName.Text());
            if (object) {
                object->SetModelFactor(scale, 0);
                // The helmet hangs on the head's node but is not added to `objects`, so
                // CreateModel does not start the idle animations on it.
                if (HangOnBody(object, body, "head_g")) {
                    object->ReplacePartTexture(modelName.Text(), modelName.Text(), kLayerCount, build.layers);
                    if (UseEnvironmentMapping()) object->SetEnvironmentTexture(kEnvironmentMap);
                }
            }
        }
    } else if (creature.AppearanceHead > 0) {
        CExoString modelName = ResRefName("%s_HEAD%03d", build.prefix.Text(), creature.AppearanceHead);
        // As with the parts, the default phenotype's model is tried only when the creature's own
        // is absent and a fallback is known.
        if (!ResourceExists(modelName, kResTypeMdl) && !build.fallback.IsEmpty())
            modelName = ResRefName("%s_HEAD%03d", build.fallback.Text(), creature.AppearanceHead);
        AppendName(modelNames, modelName);
        body->AttachModel(modelName.Text(), "head_g");
        CExoString texture = modelName;
        // Unlike the other parts, the head takes its texture name from the model finally chosen
        // and keeps the race letter. Only the phenotype digit falls back, as from "pfe2_HEAD005"
        // to "pfe0_HEAD005".
        if (!ResourceExists(texture, kResTypePlt)) texture = WithChar(texture, 3, '0');
        body->ReplacePartTexture(modelName.Text(), texture.Text(), kLayerCount, build.layers);
    }
    if (UseEnvironmentMapping()) body->SetEnvironmentTexture(kEnvironmentMap);
}

// The cloak of the cloak model row, then the wings, tail and shoulders the row lets show.
void AttachCloak(TKRCreatureInstance& creature, PartBody& build, const TKRItemInstance& cloak,
                 List<CVeyObject*>& objects, CExoStringList* modelNames) {
    using creature_model_internal::MakeObject;
    Gob* body = build.body;
    // Leaving here also skips the wings and tail, which would have no body to hang on either.
    if (!body) return;
    C2DA table(CResRef("CLOAKMODEL"));
    table.Load();
    // The cloak's part 0 is not a model number but a row of the cloak table, which gives the
    // model, the texture and what the cloak hides.
    const int row = cloak.Part(0);
    const CKRBaseItem* baseItem = BaseItemRow(cloak.BaseItem);
    int32_t model = 0;
    if (baseItem && !baseItem->ItemClass.IsEmpty() && table.GetInteger(row, CExoString("MODEL"), model)) {
        // The model depends on the wearer, the texture only on the item. With item class "cloak",
        // model 3 and texture 2, a "pfe0" body gets the model "pfe0_cloak_003" with the texture
        // "cloak_002".
        const CExoString modelName = ResRefName("p%c%c%s_%s_%03d", build.genderLetter, build.raceLetter,
                                                build.phenotype.Text(), baseItem->ItemClass.Text(), model);
        int32_t texture = 0;
        table.GetInteger(row, CExoString("TEXTURE"), texture);
        const CExoString textureName = ResRefName("%s_%03d", baseItem->ItemClass.Text(), texture);
        Gob* object = MakeObject(modelName.Text());
        if (object && HangOnBody(object, body, "root")) {
            objects.Add(object);
            // Filled just before use, because until now layers 2 to 7 still hold the colours of
            // the armour or helmet.
            FillItemLayers(cloak, build.layers);
            object->ReplacePartTexture(modelName.Text(), textureName.Text(), kLayerCount, build.layers);
            if (UseEnvironmentMapping()) object->SetEnvironmentTexture(kEnvironmentMap);
        }
    }
    // Decided even when no cloak model was attached. The flag goes back to 0 before each read, so
    // that one column's answer cannot carry over to the next when a cell is unreadable.
    int32_t flag = 0;
    table.GetInteger(row, CExoString("HIDEWING"), flag);
    if (flag == 0) creature.AttachWings(body, &objects, modelNames);
    flag = 0;
    table.GetInteger(row, CExoString("HIDETAIL"), flag);
    if (flag == 0) creature.AttachTail(body, &objects, modelNames);
    flag = 0;
    table.GetInteger(row, CExoString("HIDESHOL"), flag);
    // Removes what BuildPartBody hung on the node, so this has to run after it. The tests differ:
    // a shoulder goes only for exactly 1, while the wings and tail stay away for any value but 0.
    if (flag == 1) body->DetachModel("lshoulder_g");
    flag = 0;
    table.GetInteger(row, CExoString("HIDESHOR"), flag);
    if (flag == 1) body->DetachModel("rshoulder_g");
}

// Wings or tail: the model the table's row names, scaled, with the row's environment map.
void AttachAppendage(const TKRCreatureInstance& creature, Gob* body, List<CVeyObject*>* objects,
                     CExoStringList* modelNames, const char* tableName, uint32_t tableRow, const char* node) {
    using creature_model_internal::MakeObject;
    if (!body) return;
    C2DA table{CResRef(tableName)};
    table.Load();
    const float scale = ReadAppearanceScale(creature.Appearance, "WING_TAIL_SCALE", 1.0f);
    const int row = TableRow(tableRow);
    CExoString modelName;
    if (!ReadNameCell(&table, row, "MODEL", modelName)) return;
    Gob* object = MakeObject(modelName.Text());
    // The name is recorded even when the model could not be made, so the list tells which models
    // the creature asks for.
    AppendName(modelNames, modelName);
    if (!object) return;
    CExoString environmentMap;
    if (!ReadTableString(&table, row, CExoString("ENVMAP"), environmentMap)) environmentMap = CExoString();
    // The row's own map is used here whatever the environment mapping option says; an unreadable
    // cell passes an empty name.
    object->SetEnvironmentTexture(environmentMap.Text());
    object->SetModelFactor(scale, 0);
    // The call to HangOnBody must stay on the left of the test, so that the object is attached
    // even when the caller gave no list.
    if (HangOnBody(object, body, node) && objects) objects->Add(object);
}

}  // namespace

// Chooses between a whole model and a part-based body, hangs the extras on it, then places it in
// the scene and starts the idle. BodyPartCount makes the choice; the letters of MODELTYPE decide
// which extras are tried. The names of the models used are appended to `modelNames`, so a caller
// who rebuilds clears that list first.
CVeyObject* TKRCreatureInstance::CreateModel(CExoStringList* modelNames, CExoStringList* /*extraNames*/) {
    using creature_model_internal::MakeObject;
    CExoString race;
    CExoString modelType;
    const bool hasRace = ReadAppearanceText(Appearance, "RACE", race);
    const bool hasModelType = ReadAppearanceText(Appearance, "MODELTYPE", modelType);
    if (!hasModelType) modelType = CExoString();
    // Containing "P" and being exactly "P" are different cases. SetAppearance makes body parts
    // only for exactly "P", so a type such as "PW" has none: it gets the whole model named by
    // RACE, and its "P" still brings weapons, wings and tail.
    const bool partBased = Contains(modelType, 'P');
    const bool weapons = Contains(modelType, 'F') || Contains(modelType, 'L');
    const bool wings = Contains(modelType, 'W');
    const bool tail = Contains(modelType, 'T');

    Gob* body = nullptr;
    if (hasRace && hasModelType && !(modelType == "P") && race.GetLength() <= kResRefLength) {
        body = MakeObject(race.Text());
        AppendName(modelNames, race);
    }

    // Filled only with objects that were really attached, since HangOnBody has already deleted the
    // others.
    List<CVeyObject*> objects;  // the extra objects that idle with the body; not owned
    if (BodyPartCount > 0) {
        PartBody build;
        // A whole model the appearance also names gives way to the part-based body.
        delete body;
        body = nullptr;
        // Without a race or a gender letter no resource name can be formed. The body then stays
        // null, the attach calls below do nothing, and the result is null.
        if (hasRace && !race.IsEmpty()) {
            C2DA parts(CResRef("CAPART"));
            parts.Load();
            CExoString gender;
            // Gender 1 reads row 1 and any other value reads row 0, so the prefix has only these
            // two forms.
            ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::GenderTable, Gender == 1 ? 1 : 0, CExoString("GENDER"),
                            gender);
            // Resource names are kept in lower case, as the files are named.
            build.genderLetter = gender.IsEmpty() ? 0 : LowerLetter(gender.Text()[0]);
            build.raceLetter = LowerLetter(race.Text()[0]);
            if (build.genderLetter != 0) {
                build.phenotype.Format("%u", static_cast<unsigned>(Phenotype));
                build.prefix = ResRefName("p%c%c%s", build.genderLetter, build.raceLetter, build.phenotype.Text());
                BuildPartBody(*this, build, parts, modelNames, objects);
                body = build.body;
            }
        }
        if (partBased) {
            AttachWeapons(body, &objects, modelNames);
            const TKRItemInstance* cloak = EquippedItem(*this, kCloakSlot);
            // A cloak of this model type leaves wings and tail to AttachCloak, whose table row may
            // hide them. With any other cloak, or none, they are attached directly.
            if (cloak && cloak->ModelType == 1) {
                AttachCloak(*this, build, *cloak, objects, modelNames);
            } else {
                AttachWings(body, &objects, modelNames);
                AttachTail(body, &objects, modelNames);
            }
        } else {
            if (weapons) AttachWeapons(body, &objects, modelNames);
            if (wings) AttachWings(body, &objects, modelNames);
            if (tail) AttachTail(body, &objects, modelNames);
        }
    } else if (partBased) {
        AttachWeapons(body, &objects, modelNames);
        AttachWings(body, &objects, modelNames);
        AttachTail(body, &objects, modelNames);
    } else {
        if (weapons) AttachWeapons(body, &objects, modelNames);
        if (wings) AttachWings(body, &objects, modelNames);
        if (tail) AttachTail(body, &objects, modelNames);
    }

    // The single check for a missing body. The attach functions accept null, so the branches above
    // need no test of their own.
    if (!body) return nullptr;
    body->SetPosition(Position);
    body->SetOrientation(Orientation);
    body->SetVisualTransform(VisualTransform);
    body->AddToScene(OwnerScene);
    body->SetUserTag(kUserTag);
    // The class has two bases, so the address of its TKRBase part can differ from that of other
    // parts. Whoever reads the user data has to cast it back to TKRBase and nothing else.
    body->SetUserData(static_cast<TKRBase*>(this));
    CExoString environmentMap;
    if (ReadAppearanceText(Appearance, "ENVMAP", environmentMap) && UseEnvironmentMapping()) {
        // The cell's "default" is a keyword, not a resource name. For a part-based body this map
        // replaces the one BuildPartBody set.
        if (environmentMap == "default") environmentMap = "chrome1";
        body->SetEnvironmentTexture(environmentMap.Text());
    }
    // The body joins last, when it is known not to be null, so that it and its extras go through
    // the same animations and updates together. The list does not own them, and only the body is
    // returned.
    objects.InsertAt(0, body);
    PlayAnimationOnAll(objects, "pause1", 1.0f, 1, 0.0f);
    PlayAnimationOnAll(objects, "cpause1", 1.0f, 1, 0.0f);
    UpdateAllObjects(objects, 0.9f);
    UpdateAllObjects(objects, 1.0f);
    return body;
}

void TKRCreatureInstance::AttachWeapons(Gob* body, List<CVeyObject*>* /*objects*/, CExoStringList* modelNames) {
    if (!body) return;
    const float scale = ReadAppearanceScale(Appearance, "WEAPONSCALE", 1.0f);
    // Each hand is independent: an empty slot or an item without a model skips that hand alone.
    for (const int slot : {kRightHandSlot, kLeftHandSlot}) {
        TKRItemInstance* item = EquippedItem(*this, slot);
        if (!item) continue;
        Gob* weapon = item->BuildModel(modelNames, 1);
        if (!weapon) continue;
        const CKRBaseItem* row = BaseItemRow(item->BaseItem);
        const bool rightHand = slot == kRightHandSlot;
        // Only a weapon that is not ranged gets the item's visual effect, and an item without a
        // base item row gets none. Property columns 13 and 14 are excluded for the right hand
        // alone: an item with column 13 has the effect in the left hand but not in the right.
        if (row && row->WeaponType != 0 && row->RangedWeapon == 0 &&
            (!rightHand || (row->PropColumn != 13 && row->PropColumn != 14)))
            AttachItemVisualEffect(*item, weapon);
        weapon->SetModelFactor(scale, 0);
        // The wield type matters only on the left: type 7 hangs on the forearm, and everything
        // else, including an item without a base item row, goes in the hand.
        const char* node = rightHand ? "rhand" : row && row->WeaponWield == kLeftForearmWield ? "lforearm" : "lhand";
        // Weapons hang on the body but do not idle with it.
        HangOnBody(weapon, body, node);
    }
}

void TKRCreatureInstance::AttachWings(Gob* body, List<CVeyObject*>* objects, CExoStringList* modelNames) {
    // Wings is unsigned and 32 bits wide; AttachAppendage turns it into a table row and attaches
    // nothing when that row names no model.
    AttachAppendage(*this, body, objects, modelNames, "WINGMODEL", Wings, "wings");
}

void TKRCreatureInstance::AttachTail(Gob* body, List<CVeyObject*>* objects, CExoStringList* modelNames) {
    // Shares the wings' path, including the scale column WING_TAIL_SCALE, and differs only in
    // table, row and node.
    AttachAppendage(*this, body, objects, modelNames, "TAILMODEL", Tail, "tail");
}
