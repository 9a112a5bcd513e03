// The creature dialog's 3-D preview: the whole model of an appearance or a body of part models
// with its armour, robe, helmet or head, cloak, weapons, wings and tail, coloured through the
// colour block, idling, framed by the camera; and the single-part changes of the Appearance page.
//
// Who owns what: the dialog owns the creature object, the wings and tail and, for a blueprint,
// the weapon objects it builds from the item blueprints. The robe, helmet and cloak hang on the
// creature and die with it; the dialog deletes them itself just before the creature so that none
// waits for a scene update to go. A placed creature's weapons are its items' own scene objects.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "creature/creaturepreview.h"
#include "creature/dlgcreatureedit.h"
#include "exobase/c2da.h"
#include "objects/baseitems.h"
#include "objects/container.h"
#include "objects/creatureinstance.h"
#include "objects/item.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/ruletables.h"
#include "panels/veyrapanel.h"
#include "plat/ui/dialogs.h"
#include "services/krtoptions.h"
#include "services/messagequeue.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"

using namespace plat::ui;
namespace cp = creature_preview;

namespace {

// Text id handed to GetTlkString when a whole-model appearance names a model that does not exist.
constexpr uint32_t kMissingModelText = 67075;
// Used for part-based bodies and their robe, helmet and cloak, and for whole models whose ENVMAP
// cell is empty or says "default".
constexpr const char* kEnvironmentMap = "Chrome1";
constexpr float kFirstTick = 0.1f;
// The WeaponWield value that hangs a left-hand item on the "lforearm" node instead of "lhand";
// AttachWeapons does not consult it for the right hand.
constexpr uint8_t kLeftForearmWield = 7;

// A null KRTOptions counts as the option being off, so the preview can be built before the options
// exist.
bool UseEnvironmentMapping() { return KRTOptions && KRTOptions->UseEnvironmentMapping; }
const char* MappingOrNone() { return UseEnvironmentMapping() ? kEnvironmentMap : ""; }

// A null Text() becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string Text(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 may be.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool AppearanceText(int row, const char* column, CExoString& value) {
    return ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, row, CExoString(column), value);
}

// Returns the fallback itself after a failed read, whatever the reader may have left in value. An
// appearance without a readable WEAPONSCALE cell, for instance, gives the 1.0 that AttachWeapons
// passes in.
float AppearanceFloat(int row, const char* column, float fallback) {
    float value = fallback;
    if (!ReadTableFloat(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, row, CExoString(column), value))
        return fallback;
    return value;
}

// The search is case-sensitive, and an empty or null text contains no letter. BuildPreviewModel
// reads model types through it, where the order of the letters does not matter.
bool Contains(const CExoString& text, char letter) { return Text(text).find(letter) != std::string::npos; }

// A 32-bit table row; rows past the int range are past every table.
int TableRow(uint32_t row) { return row > 0x7FFFFFFFu ? -1 : static_cast<int>(row); }

// Null while the base item array is not loaded, so callers test the row before reading from it.
const CKRBaseItem* BaseItemRow(int32_t row) { return g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(row) : nullptr; }

// The letters of part-based names: the gender table's row 1 for gender 1, row 0 otherwise, and
// the appearance's race; lower case, as the resources are named. False when either is missing.
bool NameLetters(int appearance, int gender, char& genderLetter, char& raceLetter) {
    // Both cells are read and checked before either output is written, so on false the caller's
    // letters keep their old values. A column that reads but is empty counts as missing, since its
    // first character is about to be taken.
    CExoString race;
    CExoString genderText;
    if (!AppearanceText(appearance, "RACE", race) || race.IsEmpty()) return false;
    if (!ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::GenderTable, gender == 1 ? 1 : 0, CExoString("GENDER"),
                         genderText) ||
        genderText.IsEmpty())
        return false;
    // A single character of each cell matters: "M" and "Human", for example, give 'm' and 'h'.
    genderLetter = Lower(genderText.Text()[0]);
    raceLetter = Lower(race.Text()[0]);
    return true;
}

// The item of an equipment slot: a placed creature's item itself, or the loaded item blueprint
// a creature blueprint names (freed with this holder).
struct EquippedItem {
    // Points either at Instance or into Blueprint and owns nothing itself. Once Blueprint is
    // reset, an Item that came from it must not be read any more.
    TKRItem* Item = nullptr;
    TKRItemInstance* Instance = nullptr;
    // Moving the holder moves the pointer but not the template it points to, so Item stays valid
    // when Equipped returns the holder by value.
    std::unique_ptr<TKRItemTemplate> Blueprint;
    const CKRBaseItem* Row() const { return Item ? BaseItemRow(Item->BaseItem) : nullptr; }
};

// Looks up one slot and tells a placed item from a blueprint. No container, no equipment list, a
// slot outside the list, an empty slot and a blueprint that fails to load all give the same empty
// holder, so callers need to test Item alone. The negative test comes before the cast, which would
// turn -1 into a huge index.
EquippedItem Equipped(const TKRContainer* container, int slot) {
    EquippedItem result;
    if (!container || !container->Equipment || slot < 0 || static_cast<size_t>(slot) >= container->Equipment->size())
        return result;
    const KRInventoryObjectRef* entry = (*container->Equipment)[static_cast<size_t>(slot)].get();
    if (!entry) return result;
    // A live instance wins over a resource name. The holder merely borrows it, while a blueprint
    // is loaded afresh for each lookup and freed with the holder.
    if (entry->Instance) {
        result.Instance = entry->Instance.get();
        result.Item = result.Instance;
    } else if (entry->ResRef) {
        auto blueprint = std::make_unique<TKRItemTemplate>();
        char name[17];
        entry->ResRef->CopyToBuffer(name);
        // On failure the template is freed at the end of this block and the holder stays empty, as
        // for an empty slot.
        if (blueprint->Load(name, -1)) {
            result.Blueprint = std::move(blueprint);
            result.Item = result.Blueprint.get();
        }
    }
    return result;
}

// Attaches a child to the creature at the node, dying with it; a child that cannot hang there
// is deleted and null returned.
Gob* HangOn(Gob* child, Gob* parent, const char* node, bool dies) {
    // Takes over the child: after a failed attach the pointer passed in is gone, so callers must
    // go on with the returned one. That is why they write object = HangOn(object, ...).
    if (!child) return nullptr;
    if (!parent || !child->AttachTo(parent, node, 0)) {
        delete child;
        return nullptr;
    }
    // Wings and tail are hung without this, because the dialog keeps and deletes them itself. For
    // the robe, helmet and cloak it ties their life to the creature's, so they must be deleted
    // before it or not at all.
    if (dies) child->DieWithoutParent();
    return child;
}

// Requests each name in order without looking at the outcome, so one list can serve models that
// name their idle animation differently. The object must not be null.
void PlayIdle(Gob* object, std::initializer_list<const char*> names) {
    for (const char* name : names) object->PlayAnimation(name, 1.0f, 0, 0.0f);
}

}  // namespace

Gob* TdlgCreatureEdit::MakePreviewObject(const CExoString& model) {
    // The name is cut to resource length before the empty test, and an empty result gives null
    // without trying to load anything.
    const CExoString name = cp::CutToResRef(model);
    if (name.IsEmpty()) return nullptr;
    return cp::MakeObject(name.Text());
}

void TdlgCreatureEdit::DestroyPreview() {
    // The robe, helmet and cloak go before the creature, since they die with it and deleting them
    // afterwards would free them twice. The std::ref wrappers make child a reference to the
    // dialog's field, so the assignment clears the field and not a copy.
    for (Gob*& child : {std::ref(FCloakObject), std::ref(FRobeObject), std::ref(FHelmetObject)}) {
        delete child;
        child = nullptr;
    }
    delete FCreatureObject;
    FCreatureObject = nullptr;
    delete FWingsObject;
    FWingsObject = nullptr;
    delete FTailObject;
    FTailObject = nullptr;
    // In instance mode the weapons belong to their items, so the two pointers are forgotten below
    // but the objects are not deleted.
    if (!Form.FInstanceMode) {
        delete FRightHandObject;
        delete FLeftHandObject;
    }
    FRightHandObject = FLeftHandObject = nullptr;
    // The list owns nothing; it is emptied because the objects it names have just been deleted.
    FPreviewObjects.clear();
}

// --- the full build ------------------------------------------------------------------------------

void TdlgCreatureEdit::BuildPreviewModel(bool resetCamera) {
    // Rebuilds the preview from the form in four steps: remove the old body with its robe, helmet
    // and cloak; assemble the new one from parts or as a whole model; drop wings, tail and weapons
    // that this build did not ask for; then put the result in the scene, start the idle animations
    // and, on request, place the camera. Wings, tail and weapons survive the first step, and their
    // Attach methods replace them.
    TMousePtr hourglass(crHourGlass);
    // The pose of the old creature, given back to the new one unless the camera is reset, so that
    // a change of equipment does not undo a turn of the model. With no old creature these defaults
    // mean the origin and no rotation.
    Vector savedPosition(0.0f, 0.0f, 0.0f);
    Quaternion savedOrientation(1.0f, 0.0f, 0.0f, 0.0f);
    if (FCreatureObject) {
        savedPosition = FCreatureObject->GetPosition();
        savedOrientation = FCreatureObject->GetOrientation();
        FCreatureObject->AddToScene(nullptr);
        for (Gob*& child : {std::ref(FCloakObject), std::ref(FRobeObject), std::ref(FHelmetObject)}) {
            delete child;
            child = nullptr;
        }
        delete FCreatureObject;
        FCreatureObject = nullptr;
    } else if (FRobeObject) {
        delete FRobeObject;
        FRobeObject = nullptr;
    }
    FPreviewObjects.clear();
    // AttachWings, AttachTail and AttachWeapons set their bits here. It must be cleared before
    // assembly, or the cleanup further down would take an earlier build's attachments for current
    // ones.
    FAttachedThisBuild = 0;

    const int appearance = Form.FAppearance;
    CExoString race;
    CExoString modelType;
    // Both cells are needed. If either is missing no creature is built, and the cleanup below
    // still removes the old wings, tail and weapons.
    const bool known = AppearanceText(appearance, "RACE", race) && AppearanceText(appearance, "MODELTYPE", modelType);
    if (known) {
        // Part assembly needs the type to be exactly "P". Any other type, even one that contains a
        // P among other letters, goes to the whole-model branch.
        if (modelType == "P") {
            // --- part-based assembly ---
            char genderLetter = 0;
            char raceLetter = 0;
            // One row per body part: column 1 holds the stem of the model name and column 2 the
            // node the part hangs on.
            C2DA parts{CResRef("CAPART")};
            parts.Load();
            if (NameLetters(appearance, Form.FGender, genderLetter, raceLetter)) {
                const CExoString prefix = cp::ModelPrefix(genderLetter, raceLetter, Form.FPhenotype, true);
                EquippedItem armour = Equipped(Form.FContainer.get(), TKRCreatureInstance::kArmourSlot);
                uint16_t block[cp::kColorBlockSize];
                cp::FillColorBlock(Form.FHasColors ? Form.FColors : nullptr, armour.Item, block);
                FCreatureObject = MakePreviewObject(prefix);
                // The base model may fall back to phenotype 0, but prefix keeps the chosen
                // phenotype, so the parts are still looked up under that one first.
                if (!FCreatureObject && Form.FPhenotype != 0) {
                    const CExoString zero = cp::ModelPrefix(genderLetter, raceLetter, 0, true);
                    FCreatureObject = MakePreviewObject(zero);
                }
                // Second prefix to try for parts and heads that the chosen phenotype lacks. It
                // stays empty when the PHENOTYPE table cannot be loaded.
                CExoString fallback;
                {
                    C2DA phenotypes{CResRef("PHENOTYPE")};
                    if (phenotypes.Load())
                        fallback = cp::DefaultPhenotypePrefix(genderLetter, raceLetter, Form.FPhenotype, &phenotypes);
                }
                // Zero means shown. A nonzero robe part on the armour lets GetRobeHiddenParts mark
                // with 1 the parts the robe covers, and the loop below skips those.
                uint8_t hidden[cp::kBodyPartCount] = {};
                if (armour.Item && armour.Item->Part(cp::kRobePart) != 0)
                    GetRobeHiddenParts(armour.Item->Part(cp::kRobePart), hidden, &parts, nullptr);
                if (FCreatureObject) {
                    for (int i = 0; i < cp::kBodyPartCount; ++i) {
                        if (hidden[i] == 1) continue;
                        CExoString stem;
                        CExoString node;
                        ReadTableString(&parts, i, 1, stem);
                        ReadTableString(&parts, i, 2, node);
                        // Parts beyond the creature's own count start from 0; ShownPartNumber then
                        // settles the number from this and the armour. With a count of 18, for
                        // example, index 18 has own number 0 and shows something just when the
                        // armour supplies it.
                        const int own = i < Form.FBodyPartCount ? Form.FBodyParts[i] : 0;
                        const int number = cp::ShownPartNumber(armour.Item, i, own);
                        if (number == 0 || stem.IsEmpty()) continue;
                        // The texture name starts from the model name in the chosen phenotype,
                        // while the model itself may come from the fallback prefix. The two can
                        // therefore differ in their prefix.
                        const CExoString first = cp::CutToResRef(cp::BodyPartModelName(prefix, stem, number));
                        const CExoString texture = cp::CutToResRef(
                            cp::BuildPartTextureName(first, appearance, Form.FPhenotype, genderLetter, stem, number));
                        const CExoString model =
                            cp::CutToResRef(cp::PartModelWithFallback(prefix, fallback, stem, number));
                        // The robe becomes an object of its own instead of a model attached to the
                        // body, so it must be listed in FPreviewObjects to receive the idle
                        // animation. FRobeObject ends up null if the robe cannot be made or hung.
                        if (i == cp::kRobePart) {
                            Gob* robe = HangOn(MakePreviewObject(model), FCreatureObject, node.Text(), true);
                            if (robe) {
                                FPreviewObjects.push_back(robe);
                                robe->SetEnvironmentTexture(MappingOrNone());
                                robe->ReplacePartTexture(model.Text(), texture.Text(), cp::kColorBlockSize, block);
                            }
                            FRobeObject = robe;
                        } else {
                            FCreatureObject->AttachModel(model.Text(), node.Text());
                            FCreatureObject->ReplacePartTexture(model.Text(), texture.Text(), cp::kColorBlockSize,
                                                                block);
                        }
                    }
                }
                // From here armour.Item may point to a freed blueprint. The head code below
                // therefore looks the armour up again.
                armour.Blueprint.reset();

                // Head or helmet. A helmet whose object cannot be made leaves the head showing.
                EquippedItem helmet = Equipped(Form.FContainer.get(), TKRCreatureInstance::kHelmetSlot);
                Gob* helmetObject = nullptr;
                if (helmet.Item && FCreatureObject) {
                    // Overwrites colours in the block shared with the body parts, which is why the
                    // head branch fills it anew before use.
                    cp::SetItemColors(helmet.Item, block);
                    const CKRBaseItem* row = helmet.Row();
                    if (row && !row->ItemClass.IsEmpty()) {
                        char name[48];
                        // The number is padded to three digits: an item class "abc" with part 5
                        // gives "abc_005".
                        std::snprintf(name, sizeof name, "%s_%03d", row->ItemClass.Text(), helmet.Item->Part(0));
                        const CExoString model = cp::CutToResRef(CExoString(name));
                        const float scale =
                            AppearanceFloat(appearance, Form.FGender == 1 ? "HELMET_SCALE_F" : "HELMET_SCALE_M", 0.0f);
                        helmetObject = MakePreviewObject(model);
                        if (helmetObject) helmetObject->SetModelFactor(scale, 0);
                        // Replaces the pointer with null when the creature has no usable "head_g"
                        // node, which sends the code on to the head branch.
                        helmetObject = HangOn(helmetObject, FCreatureObject, "head_g", true);
                        if (helmetObject) {
                            helmetObject->ReplacePartTexture(model.Text(), model.Text(), cp::kColorBlockSize, block);
                            helmetObject->SetEnvironmentTexture(MappingOrNone());
                        }
                    }
                }
                helmet.Blueprint.reset();
                FHelmetObject = helmetObject;
                if (helmetObject) {
                    // While a helmet shows, the head cannot be chosen; ChangeHead refuses as well
                    // when FHelmetObject is set.
                    cbHead->SetEnabled(false);
                } else if (FCreatureObject && Form.FHead != 0) {
                    // Starts again from the creature's own colours, because the block may still
                    // hold those of a helmet that could not be shown. The armour's colours are
                    // then laid over them.
                    cp::FillColorBlock(Form.FHasColors ? Form.FColors : nullptr, nullptr, block);
                    EquippedItem chest = Equipped(Form.FContainer.get(), TKRCreatureInstance::kArmourSlot);
                    cp::SetItemColors(chest.Item, block);
                    const CExoString model = cp::CutToResRef(cp::HeadModelWithFallback(prefix, fallback, Form.FHead));
                    if (cp::ResourceExists(model, cp::kModelType)) {
                        FCreatureObject->AttachModel(model.Text(), "head_g");
                        FCreatureObject->ReplacePartTexture(model.Text(),
                                                            cp::CutToResRef(cp::HeadTextureName(model)).Text(),
                                                            cp::kColorBlockSize, block);
                    }
                    cbHead->SetEnabled(true);
                } else if (helmet.Item || Form.FHead != 0) {
                    cbHead->SetEnabled(true);
                }
                if (FCreatureObject) FCreatureObject->SetEnvironmentTexture(MappingOrNone());
                AttachWeapons();

                // Cloak: only a layered cloak shows; its row decides the wings, tail and shoulders.
                EquippedItem cloak = Equipped(Form.FContainer.get(), TKRCreatureInstance::kCloakSlot);
                if (cloak.Item && cloak.Item->ModelType == 1 && FCreatureObject) {
                    C2DA cloaks{CResRef("CLOAKMODEL")};
                    cloaks.Load();
                    const int row = cloak.Item->Part(0);
                    int32_t modelNumber = 0;
                    const CKRBaseItem* baseItem = cloak.Row();
                    if (baseItem && ReadTableInteger(&cloaks, row, CExoString("MODEL"), modelNumber)) {
                        char name[64];
                        // With gender 'm', race 'h', phenotype 0, item class "cloak" and model
                        // number 3 this gives "pmh0_cloak_003". The texture name below has no such
                        // prefix; texture number 2 gives "cloak_002".
                        std::snprintf(name, sizeof name, "p%c%c%d_%s_%03d", genderLetter, raceLetter, Form.FPhenotype,
                                      baseItem->ItemClass.Text() ? baseItem->ItemClass.Text() : "", modelNumber);
                        const CExoString model = cp::CutToResRef(CExoString(name));
                        // Stays 0 when the TEXTURE cell cannot be read, so the texture name then
                        // ends in "_000".
                        int32_t textureNumber = 0;
                        ReadTableInteger(&cloaks, row, CExoString("TEXTURE"), textureNumber);
                        std::snprintf(name, sizeof name, "%s_%03d",
                                      baseItem->ItemClass.Text() ? baseItem->ItemClass.Text() : "", textureNumber);
                        const CExoString texture = cp::CutToResRef(CExoString(name));
                        if (Gob* object = MakePreviewObject(model)) {
                            object->SetUserTag(TKRCreatureInstance::kAttachedPartTag);
                            object->SetUserData(static_cast<CVeyObject*>(FCreatureObject));
                            object = HangOn(object, FCreatureObject, "root", true);
                            if (object) {
                                FPreviewObjects.push_back(object);
                                cp::SetItemColors(cloak.Item, block);
                                object->ReplacePartTexture(model.Text(), texture.Text(), cp::kColorBlockSize, block);
                                if (UseEnvironmentMapping()) object->SetEnvironmentTexture(kEnvironmentMap);
                            }
                            FCloakObject = object;
                        }
                    }
                    const auto flag = [&](const char* column, int32_t& value) {
                        return ReadTableInteger(&cloaks, row, CExoString(column), value);
                    };
                    // One variable serves all four columns; the && keeps a failed read from
                    // testing the value left by the column before. Wings and tail need a readable
                    // 0: if the cell is missing they are not attached, and the cleanup below
                    // deletes any that an earlier build left.
                    int32_t value = 0;
                    if (flag("HIDEWING", value) && value == 0) AttachWings();
                    if (flag("HIDETAIL", value) && value == 0) AttachTail();
                    if (flag("HIDESHOL", value) && value == 1) FCreatureObject->DetachModel("lshoulder_g");
                    if (flag("HIDESHOR", value) && value == 1) FCreatureObject->DetachModel("rshoulder_g");
                } else {
                    // Without a layered cloak nothing can hide the wings or tail, so both are
                    // attached according to their own rows.
                    AttachWings();
                    AttachTail();
                }
            }
        } else {
            // --- whole-model assembly ---
            const CExoString model = cp::CutToResRef(race);
            if (!cp::ResourceExists(model, cp::kModelType)) {
                // Back to the appearance before the change; a creature loaded with a missing model
                // keeps its own (there is nothing before it to go back to).
                const uint16_t previous = FPreviousAppearance;
                if (previous != Form.FAppearance) {
                    // The form takes the old appearance first; the list selection, the phenotype
                    // switch, the enabled controls and the part lists are then brought into line
                    // with it before the form is shown again.
                    Form.SetAppearanceBodyParts(previous);
                    Form.Appearance.SelectObject(previous);
                    Form.PhenotypeEnabled = Form.PartBased();
                    EnableAppearanceControls(Form.PartBased());
                    FillBodyPartLists();
                    ShowForm();
                }
                ShowMessageBox(this, GetTlkString(kMissingModelText).Text(), GetTlkString(kRefusalCaption).Text(),
                               MB_OK, nullptr);
            } else {
                FCreatureObject = MakePreviewObject(model);
            }
            CExoString environment;
            if (FCreatureObject && AppearanceText(appearance, "ENVMAP", environment)) {
                // An empty cell and "default" both mean the standard map; any other text is used
                // as the map's name. With the option off, an empty name is passed instead.
                if (environment.IsEmpty() || environment == "default") environment = kEnvironmentMap;
                FCreatureObject->SetEnvironmentTexture(UseEnvironmentMapping() ? environment.Text() : "");
            }
            FHelmetObject = nullptr;
            // The letters are tested independently: "FW" gets weapons and wings but no tail, "T" a
            // tail alone, and "S" none of them.
            if (Contains(modelType, 'F') || Contains(modelType, 'L')) AttachWeapons();
            if (Contains(modelType, 'W')) AttachWings();
            if (Contains(modelType, 'T')) AttachTail();
        }
    }

    // What an earlier build attached and this one did not goes, so nothing stale stays.
    if (!(FAttachedThisBuild & kWingsAttached)) {
        delete FWingsObject;
        FWingsObject = nullptr;
    }
    if (!(FAttachedThisBuild & kTailAttached)) {
        delete FTailObject;
        FTailObject = nullptr;
    }
    if (!(FAttachedThisBuild & kWeaponsAttached)) {
        if (Form.FInstanceMode) {
            // The items keep their objects; they only leave the preview's scene.
            for (const int slot : {TKRCreatureInstance::kRightHandSlot, TKRCreatureInstance::kLeftHandSlot}) {
                EquippedItem item = Equipped(Form.FContainer.get(), slot);
                CVeyObject* held = item.Instance ? item.Instance->SceneObject : nullptr;
                // The comparison limits this to objects the preview itself put in a hand; another
                // object the item may have is left in its scene.
                if (held && (held == FRightHandObject || held == FLeftHandObject)) held->AddToScene(nullptr);
            }
        } else {
            delete FRightHandObject;
            delete FLeftHandObject;
        }
        FRightHandObject = FLeftHandObject = nullptr;
    }

    if (FCreatureObject) {
        // The creature goes to the front of the list, before the robe, cloak, wings and tail
        // gathered during assembly. The helmet and weapons are not listed, so the loops below
        // start no idle animation on them.
        FPreviewObjects.insert(FPreviewObjects.begin(), FCreatureObject);
        FCreatureObject->AddToScene(vpCreature->GetScene());
        if (!resetCamera) {
            FCreatureObject->SetPosition(savedPosition);
            FCreatureObject->SetOrientation(savedOrientation);
        }
        // Reached with both letters only by whole models, since the part-based type is "P" alone.
        if (Contains(modelType, 'P') && Contains(modelType, 'F')) {
            for (Gob* object : FPreviewObjects) PlayIdle(object, {"creadyl"});
        } else {
            for (Gob* object : FPreviewObjects) PlayIdle(object, {"pause1", "cpause1"});
        }
        // The first tick poses the model for its bounding sphere. A camera about to be placed
        // stands where the panel was made (inside the creature): that frame is not shown, the
        // first one shown is drawn from where the camera frames the whole creature.
        const bool autoSwap = vpCreature->AutoSwap;
        // AutoSwap is put back right after the tick, so later frames are shown as before. Without
        // a camera reset the tick is shown normally.
        if (resetCamera) vpCreature->AutoSwap = false;
        vpCreature->VeyraAnimate(kFirstTick);
        vpCreature->AutoSwap = autoSwap;
        // Must be read after the tick above, since the sphere depends on the pose the animation
        // has given the model.
        Vector centre;
        float radius = 0.0f;
        FCreatureObject->GetBoundingSphere(&centre, &radius);
        if (resetCamera) {
            if (Camera* camera = vpCreature->GetCamera()) {
                const Quaternion orientation = cp::FramingOrientation();
                camera->SetOrientation(orientation);
                // At least 1, so that a panel without height cannot cause a division by zero in
                // the aspect ratio. A panel of 400 by 300 gives about 1.33.
                const int height = std::max(vpCreature->ClientHeight(), 1);
                camera->SetPosition(cp::FramingPosition(orientation, centre, radius, camera->GetFieldOfView(),
                                                        static_cast<float>(vpCreature->ClientWidth()) / height));
            }
            // Draws the newly framed view without advancing the animation, and is skipped when the
            // panel was not swapping frames by itself.
            if (autoSwap) vpCreature->VeyraAnimate(0.0f);
        }
    }
    // Runs even when no creature was built, so that a removed model also disappears from the
    // panel.
    Repaint();
}

// --- wings, tail and weapons ---------------------------------------------------------------------

namespace {

// The wings or tail of a table row: made, mapped, scaled and hung at the node; null when the row
// names no model or it cannot be made or hung.
Gob* MakeAppendage(const C2DA& table, int row, float scale, Gob* creature, const char* node, const CExoString& model) {
    // An empty name is caught before any load is tried. The caller stores the result straight into
    // the dialog's field, so null here clears that field.
    Gob* object = model.IsEmpty() ? nullptr : cp::MakeObject(model.Text());
    if (!object) return nullptr;
    CExoString environment;
    // Cleared after a failed read, so that nothing half-read is taken for a map name.
    if (!ReadTableString(&table, row, CExoString("ENVMAP"), environment)) environment = CExoString();
    object->SetEnvironmentTexture(environment.Text() ? environment.Text() : "");
    object->SetModelFactor(scale, 0);
    // Hung without dying with the creature: the dialog keeps wings and tail across a rebuild and
    // deletes them itself. If the node is missing, HangOn deletes the object and returns null.
    object = HangOn(object, creature, node, false);
    if (object) PlayIdle(object, {"pause1", "cpause1", "creadyl"});
    return object;
}

}  // namespace

namespace {

// AttachTail and AttachWings: the model of the row replaces the old object; a row without a
// model keeps it.
void AttachAppendage(TdlgCreatureEdit& dialog, const char* tableName, uint32_t tableRow, Gob*& object, const char* node,
                     std::vector<Gob*>& idling) {
    Gob* creature = dialog.FCreatureObject;
    // Leaves the old object alone when there is no creature to hang a new one on.
    if (!creature) return;
    const float scale = AppearanceFloat(dialog.Form.FAppearance, "WING_TAIL_SCALE", 1.0f);
    C2DA table{CResRef(tableName)};
    table.Load();
    const int row = TableRow(tableRow);
    CExoString model;
    // A failed read is the one case past the creature test that keeps the old object. Beyond this
    // line it is deleted, whether or not a new one can be made.
    if (!ReadTableString(&table, row, CExoString("MODEL"), model)) return;
    delete object;
    object = MakeAppendage(table, row, scale, creature, node, cp::CutToResRef(model));
    // Listed so that BuildPreviewModel starts its idle animation together with the creature's.
    if (object) idling.push_back(object);
}

// ChangeTail and ChangeWings: a new row replaces the object, row 0 leaves none.
void ChangeAppendage(TdlgCreatureEdit& dialog, const char* tableName, uint32_t& current, uint32_t newRow, Gob*& object,
                     const char* node) {
    C2DA table{CResRef(tableName)};
    table.Load();
    // current is a reference to the form's own field, so the old row must be saved before the next
    // line overwrites it; the test further down needs both.
    const uint32_t old = current;
    current = newRow;
    const int row = TableRow(newRow);
    CExoString model;
    ReadTableString(&table, row, CExoString("MODEL"), model);
    const float scale = AppearanceFloat(dialog.Form.FAppearance, "WING_TAIL_SCALE", 1.0f);
    // Choosing the same row again leaves the object untouched instead of loading it anew.
    if (newRow == old) return;
    delete object;
    object = nullptr;
    // Without a creature the new row is still kept in the form, and a later full build attaches
    // it.
    if (newRow != 0 && dialog.FCreatureObject)
        object = MakeAppendage(table, row, scale, dialog.FCreatureObject, node, cp::CutToResRef(model));
}

}  // namespace

void TdlgCreatureEdit::AttachTail() {
    if (!FCreatureObject) return;
    // Set before the table is read, so that a tail kept because its row could not be read is not
    // removed by the cleanup in BuildPreviewModel.
    FAttachedThisBuild |= kTailAttached;
    AttachAppendage(*this, "TAILMODEL", Form.FTail, FTailObject, "tail", FPreviewObjects);
}

void TdlgCreatureEdit::AttachWings() {
    if (!FCreatureObject) return;
    FAttachedThisBuild |= kWingsAttached;
    AttachAppendage(*this, "WINGMODEL", Form.FWings, FWingsObject, "wings", FPreviewObjects);
}

void TdlgCreatureEdit::ChangeTail(uint32_t row) {
    // Form.FTail is passed by reference and updated inside, so callers must not store the new row
    // first: old and new would be equal and the model would not change.
    ChangeAppendage(*this, "TAILMODEL", Form.FTail, row, FTailObject, "tail");
}

void TdlgCreatureEdit::ChangeWings(uint32_t row) {
    ChangeAppendage(*this, "WINGMODEL", Form.FWings, row, FWingsObject, "wings");
}

void TdlgCreatureEdit::AttachWeapons() {
    // Fills both hands from the equipment slots. Blueprint weapons of an earlier build are deleted
    // first because the dialog owns them; an item's own object is merely forgotten. Both fields
    // are cleared before the creature test, so neither can keep a deleted weapon.
    const float scale = AppearanceFloat(Form.FAppearance, "WEAPONSCALE", 1.0f);
    if (!Form.FInstanceMode) {
        delete FRightHandObject;
        delete FLeftHandObject;
    }
    FRightHandObject = FLeftHandObject = nullptr;
    if (!FCreatureObject) return;
    FAttachedThisBuild |= kWeaponsAttached;
    for (const int slot : {TKRCreatureInstance::kRightHandSlot, TKRCreatureInstance::kLeftHandSlot}) {
        EquippedItem item = Equipped(Form.FContainer.get(), slot);
        if (!item.Item) continue;
        Gob* weapon = nullptr;
        if (item.Instance) {
            // The model is rebuilt before it is fetched, so the pointer taken on the next line is
            // the current one. It still belongs to the item.
            item.Instance->RebuildModel();
            weapon = static_cast<Gob*>(item.Instance->GetGob());
        } else if (item.Blueprint) {
            // The item blueprint is freed at the end of this pass of the loop, but the weapon made
            // from it stays and becomes the dialog's to delete.
            weapon = item.Blueprint->BuildModel();
        }
        if (!weapon) continue;
        const CKRBaseItem* row = item.Row();
        const bool rightHand = slot == TKRCreatureInstance::kRightHandSlot;
        // Ranged items and items without a weapon type get no effect. PropColumn 13 and 14 are
        // barred in the right hand alone: the same item in the left hand does get the effect.
        if (row && row->WeaponType != 0 && row->RangedWeapon == 0 &&
            (!rightHand || (row->PropColumn != 13 && row->PropColumn != 14)))
            AttachItemVisualEffect(*item.Item, weapon);
        weapon->SetModelFactor(scale, 0);
        // Held as in the game: the turn of an item lying on the ground does not apply in a hand.
        weapon->SetOrientation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        // An item without a base item row can still be held: in the left slot it goes to "lhand".
        const char* node = rightHand ? "rhand" : row && row->WeaponWield == kLeftForearmWield ? "lforearm" : "lhand";
        if (!weapon->AttachTo(FCreatureObject, node, 0)) {
            // A blueprint's weapon that cannot be held is not kept; an item keeps its own.
            if (item.Blueprint) delete weapon;
            continue;
        }
        (rightHand ? FRightHandObject : FLeftHandObject) = weapon;
    }
}

// --- single changes ------------------------------------------------------------------------------

void TdlgCreatureEdit::ChangeHead(uint8_t head) {
    // Returns before the form is touched, so with a helmet showing the new head number is not
    // stored either.
    if (FHelmetObject) return;
    char genderLetter = 0;
    char raceLetter = 0;
    const bool named = NameLetters(Form.FAppearance, Form.FGender, genderLetter, raceLetter);
    const CExoString prefix = named ? cp::ModelPrefix(genderLetter, raceLetter, Form.FPhenotype, false) : CExoString();
    EquippedItem armour = Equipped(Form.FContainer.get(), TKRCreatureInstance::kArmourSlot);
    uint16_t block[cp::kColorBlockSize];
    cp::FillColorBlock(Form.FHasColors ? Form.FColors : nullptr, armour.Item, block);
    // The old head is found by a name built from Form.FHead, so this has to happen before the new
    // number is stored.
    if (FCreatureObject && named)
        FCreatureObject->DetachModel(cp::CutToResRef(cp::HeadModelName(prefix, Form.FHead)).Text());
    Form.FHead = head;
    // The number is already stored here. Head 0 means no head: the old one has been taken off and
    // nothing replaces it.
    if (!named || head == 0 || !FCreatureObject) return;
    const CExoString model = cp::CutToResRef(cp::HeadModelName(prefix, head));
    // A head whose model does not exist leaves the creature without one, though the form keeps the
    // number.
    if (!cp::ResourceExists(model, cp::kModelType)) return;
    FCreatureObject->AttachModel(model.Text(), "head_g");
    FCreatureObject->ReplacePartTexture(model.Text(), cp::CutToResRef(cp::HeadTextureName(model)).Text(),
                                        cp::kColorBlockSize, block);
}

void TdlgCreatureEdit::SetBodyPart(int index, uint8_t number) {
    // An unchanged number ends here, which spares detaching and loading the same part again.
    if (index < 0 || index >= cp::kBodyPartCount || Form.FBodyParts[index] == number) return;
    // The old number is passed on because UpdateBodyPartModel needs it to name the model to
    // remove, and the form no longer holds it by then.
    const uint8_t old = Form.FBodyParts[index];
    Form.FBodyParts[index] = number;
    UpdateBodyPartModel(index, old);
}

void TdlgCreatureEdit::UpdateBodyPartModel(int index, uint8_t oldNumber) {
    // Swaps one part on the existing body without a full build. The form must already hold the new
    // number, and oldNumber must be the one shown before.
    if (index < 0 || index >= cp::kBodyPartCount) return;
    C2DA parts{CResRef("CAPART")};
    parts.Load();
    char genderLetter = 0;
    char raceLetter = 0;
    if (!NameLetters(Form.FAppearance, Form.FGender, genderLetter, raceLetter)) return;
    CExoString stem;
    CExoString node;
    ReadTableString(&parts, index, 1, stem);
    ReadTableString(&parts, index, 2, node);
    const CExoString prefix = cp::ModelPrefix(genderLetter, raceLetter, Form.FPhenotype, false);
    CExoString fallback;
    {
        C2DA phenotypes{CResRef("PHENOTYPE")};
        if (phenotypes.Load())
            fallback = cp::DefaultPhenotypePrefix(genderLetter, raceLetter, Form.FPhenotype, &phenotypes);
    }
    EquippedItem armour = Equipped(Form.FContainer.get(), TKRCreatureInstance::kArmourSlot);
    uint16_t block[cp::kColorBlockSize];
    cp::FillColorBlock(Form.FHasColors ? Form.FColors : nullptr, armour.Item, block);
    // Where the armour supplies this part, the change stays in the form and the model is left as
    // it is. The test must come before the detach, or the armour's part could be disturbed.
    if (cp::ArmourOverrides(armour.Item, index)) return;
    if (!FCreatureObject || stem.IsEmpty()) return;
    FCreatureObject->DetachModel(cp::CutToResRef(cp::BodyPartModelName(prefix, stem, oldNumber)).Text());
    const int number = Form.FBodyParts[index];
    // Number 0 means no part, so after the detach there is nothing to attach.
    if (number == 0) return;
    // As in the full build, the texture name comes from the model name in the chosen phenotype,
    // even when the model on the next lines is found under the fallback prefix.
    const CExoString first = cp::CutToResRef(cp::BodyPartModelName(prefix, stem, number));
    const CExoString texture = cp::CutToResRef(cp::UpdatePartTextureName(first));
    const CExoString model = cp::CutToResRef(cp::PartModelWithFallback(prefix, fallback, stem, number));
    FCreatureObject->AttachModel(model.Text(), node.Text());
    FCreatureObject->ReplacePartTexture(model.Text(), texture.Text(), cp::kColorBlockSize, block);
}
