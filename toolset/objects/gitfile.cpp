/*
 * Loads and saves the placed objects, audio block and variables of one area through a table of
 * handler pairs, one pair per object list. SetLoadMode fills the table: a full pair turns entries
 * into objects and writes them back, while a pass-through pair has no loader and saves by copying
 * from the document read earlier. Load therefore keeps its documents after a partial load, and
 * while they are held the mode cannot change. Instance and comment lists are looked up under the
 * same label and handed to the handlers together.
 */
#include "objects/gitfile.h"

#include <string>

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/gitfilelists_internal.h"
#include "objects/placedbase.h"
#include "plat/rtl/sysutils.h"

namespace {

// A row's index ties it to the value arrays in ReadAreaProperties and WriteAreaProperties: index 8
// is MusicDelay in both. A row inserted or moved has to be matched in each of them.
struct AreaPropertyField {
    const char* label;
    int32_t defaultValue;
};

// The "AreaProperties" fields in their written order, with the value a missing field takes.
constexpr AreaPropertyField kAreaPropertyFields[] = {
    {"AmbientSndDay", 0}, {"AmbientSndNight", 0}, {"AmbientSndDayVol", 127}, {"AmbientSndNitVol", 127},
    {"EnvAudio", 0},      {"MusicBattle", 0},     {"MusicDay", 0},           {"MusicNight", 0},
    {"MusicDelay", 0},
};

std::string TextOf(const CExoString& text) { return std::string(text.Text()); }

}  // namespace

TGITFile::TGITFile(TInstanceViewerLink* viewer, Scene* scene)
    : OwnerScene(scene), Viewer(viewer), Variables(std::make_unique<TKRScriptVariableTable>()) {
    // This is the value for a file with no area properties read. Once an "AreaProperties" struct
    // is read, a missing MusicDelay takes the table's 0 instead.
    Audio.MusicDelay = 5000;
    // Cannot be refused here, as no document is held yet. Without it the handler pairs would stay
    // null and Load would create no objects.
    SetLoadMode(kGitLoadAll);
}

TGITFile::~TGITFile() {
    // The viewer may be going away with the file: the objects dying here are not its to drop.
    Viewer = nullptr;
    Clear();
    // Clear destroys the objects kept for redo but leaves those kept for undo, so they are
    // released here.
    KeptForUndo.clear();
    MoveObjects.reset();
}

void TGITFile::Clear() {
    // GetInstanceList returns null for an unknown kind and the result is used unchecked, so this
    // list may name only kinds it knows.
    for (int32_t kind : {kInstanceCreature, kInstanceDoor, kInstanceEncounter, kInstanceItem, kInstancePlaceable,
                         kInstanceSound, kInstanceStore, kInstanceTrigger, kInstanceWaypoint})
        GetInstanceList(kind)->clear();
    DeletePendingInstances();
    // Dropping this document also lets SetLoadMode work again, since that is the one it tests.
    LoadedGit.reset();
    LoadedGic.reset();
    AreaResRef = CResRef();
    Variables->Clear();
}

// ---- Load modes --------------------------------------------------------------

bool TGITFile::SetLoadMode(int32_t mode) {
    // The held documents belong to the mode they were read in. If a passed-through list were
    // switched to a full pair now, Save would write it from its empty object list and its entries
    // would be lost.
    if (LoadedGit) return false;
    LoadMode = mode;
    switch (mode) {
        case kGitLoadAll:
            for (int32_t code : {kGitCreaturesFull, kGitDoorsFull, kGitEncountersFull, kGitItemsFull,
                                 kGitPlaceablesFull, kGitSoundsFull, kGitStoresFull, kGitTriggersFull,
                                 kGitWaypointsFull})
                SetListHandlers(code);
            FullLoad = 1;
            break;
        case kGitLoadDoorsAndTriggers:
            for (int32_t code : {kGitCreaturesPass, kGitDoorsFull, kGitEncountersPass, kGitItemsPass,
                                 kGitPlaceablesPass, kGitSoundsPass, kGitStoresPass, kGitTriggersFull})
                SetListHandlers(code);
            // No list code stands for waypoints without models, so this pair is set by hand. The
            // saver is the same as for a full load.
            Handlers[kSlotWaypoint] = {&TGITFile::LoadWaypointInstancesWithoutModels, &TGITFile::SaveWaypointInstances};
            FullLoad = 0;
            break;
        case kGitLoadEncounters:
            for (int32_t code : {kGitCreaturesPass, kGitDoorsPass, kGitEncountersFull, kGitItemsPass,
                                 kGitPlaceablesPass, kGitSoundsPass, kGitStoresPass, kGitTriggersPass,
                                 kGitWaypointsPass})
                SetListHandlers(code);
            FullLoad = 0;
            break;
        default:
            // A single-list code replaces one pair and leaves the others as they were. After mode
            // 1, for instance, code 13 makes encounters load as objects too while FullLoad stays
            // 0; LoadMode then holds 13.
            SetListHandlers(mode);
            break;
    }
    return true;
}

// A full code installs a loader and an object saver; a pass code installs a null loader, which
// Load takes as the sign to skip the list, and a copying saver.
void TGITFile::SetListHandlers(int32_t code) {
    switch (code) {
        case kGitCreaturesFull:
            Handlers[kSlotCreature] = {&TGITFile::LoadCreatureInstances, &TGITFile::SaveCreatureInstances};
            break;
        case kGitCreaturesPass: Handlers[kSlotCreature] = {nullptr, &TGITFile::CopyCreatureInstances}; break;
        case kGitDoorsFull: Handlers[kSlotDoor] = {&TGITFile::LoadDoorInstances, &TGITFile::SaveDoorInstances}; break;
        case kGitDoorsPass: Handlers[kSlotDoor] = {nullptr, &TGITFile::CopyDoorInstances}; break;
        case kGitEncountersFull:
            Handlers[kSlotEncounter] = {&TGITFile::LoadEncounterInstances, &TGITFile::SaveEncounterInstances};
            break;
        case kGitEncountersPass: Handlers[kSlotEncounter] = {nullptr, &TGITFile::CopyEncounterInstances}; break;
        case kGitItemsFull: Handlers[kSlotItem] = {&TGITFile::LoadItemInstances, &TGITFile::SaveItemInstances}; break;
        case kGitItemsPass: Handlers[kSlotItem] = {nullptr, &TGITFile::CopyItemInstances}; break;
        case kGitPlaceablesFull:
            Handlers[kSlotPlaceable] = {&TGITFile::LoadPlaceableInstances, &TGITFile::SavePlaceableInstances};
            break;
        case kGitPlaceablesPass: Handlers[kSlotPlaceable] = {nullptr, &TGITFile::CopyPlaceableInstances}; break;
        case kGitSoundsFull:
            Handlers[kSlotSound] = {&TGITFile::LoadSoundInstances, &TGITFile::SaveSoundInstances};
            break;
        case kGitSoundsPass: Handlers[kSlotSound] = {nullptr, &TGITFile::CopySoundInstances}; break;
        case kGitStoresFull:
            Handlers[kSlotStore] = {&TGITFile::LoadStoreInstances, &TGITFile::SaveStoreInstances};
            break;
        case kGitStoresPass: Handlers[kSlotStore] = {nullptr, &TGITFile::CopyStoreInstances}; break;
        case kGitTriggersFull:
            Handlers[kSlotTrigger] = {&TGITFile::LoadTriggerInstances, &TGITFile::SaveTriggerInstances};
            break;
        case kGitTriggersPass: Handlers[kSlotTrigger] = {nullptr, &TGITFile::CopyTriggerInstances}; break;
        case kGitWaypointsFull:
            Handlers[kSlotWaypoint] = {&TGITFile::LoadWaypointInstancesWithModels, &TGITFile::SaveWaypointInstances};
            break;
        case kGitWaypointsPass: Handlers[kSlotWaypoint] = {nullptr, &TGITFile::CopyWaypointInstances}; break;
        default:
            // An unknown code sets no handler.
            FullLoad = 1;
            break;
    }
}

// ---- Lists -----------------------------------------------------------------------

TInstanceList* TGITFile::GetInstanceList(int32_t kind) {
    switch (kind) {
        case kInstanceCreature: return &CreatureList;
        case kInstanceItem: return &ItemList;
        case kInstanceEncounter: return &EncounterList;
        case kInstanceTrigger: return &TriggerList;
        case kInstanceWaypoint: return &WaypointList;
        case kInstanceDoor: return &DoorList;
        case kInstancePlaceable: return &PlaceableList;
        case kInstanceStore: return &StoreList;
        case kInstanceSound: return &SoundList;
        default: return nullptr;
    }
}

TInstanceList* TGITFile::GetInstanceListByResType(uint16_t resourceType) {
    switch (resourceType) {
        // Both forms of a blueprint lead to one list: 2040 and 2039, the UTE and BTE types of the
        // encounter template, both give EncounterList.
        case 2024: case 2025: return &ItemList;
        case 2026: case 2027: return &CreatureList;
        case 2031: case 2032: return &TriggerList;
        case 2034: case 2035: return &SoundList;
        case 2039: case 2040: return &EncounterList;
        case 2041: case 2042: return &DoorList;
        case 2043: case 2044: return &PlaceableList;
        case 2050: case 2051: return &StoreList;
        case 2058: return &WaypointList;
        default: return nullptr;
    }
}

// ---- Area properties ---------------------------------------------------------------

void TGITFile::ReadAreaProperties(CResGFF* gff, CResStruct* owner) {
    CResStruct properties;
    // Without the struct the audio block keeps its present values, including the 5000 of a new
    // file.
    if (gff == nullptr || !gff->GetStruct(&properties, owner, "AreaProperties")) return;
    int32_t values[std::size(kAreaPropertyFields)];
    for (size_t i = 0; i < std::size(kAreaPropertyFields); ++i) {
        bool found = false;
        values[i] = gff->GetInt(&properties, kAreaPropertyFields[i].label, found, kAreaPropertyFields[i].defaultValue);
        // Puts the table's default in place whatever the getter returned for a missing or unusable
        // field.
        if (!found) values[i] = kAreaPropertyFields[i].defaultValue;
    }
    Audio.AmbientSndDay = values[0];
    Audio.AmbientSndNight = values[1];
    // Volumes are full integers in the file but bytes in memory, and the mask keeps the low eight
    // bits without clamping: 127 stays 127, while 300 becomes 44.
    Audio.AmbientSndDayVol = static_cast<uint8_t>(values[2] & 0xFF);
    Audio.AmbientSndNitVol = static_cast<uint8_t>(values[3] & 0xFF);
    Audio.EnvAudio = values[4];
    Audio.MusicBattle = values[5];
    Audio.MusicDay = values[6];
    Audio.MusicNight = values[7];
    Audio.MusicDelay = values[8];
}

void TGITFile::WriteAreaProperties(CResGFF* gff, CResStruct* owner) {
    CResStruct properties;
    if (gff == nullptr || !gff->AddStruct(&properties, owner, "AreaProperties", kAreaPropertiesStructId)) return;
    // The order has to follow kAreaPropertyFields, because the loop below pairs value and label by
    // index alone.
    const int32_t values[] = {Audio.AmbientSndDay, Audio.AmbientSndNight, Audio.AmbientSndDayVol,
                              Audio.AmbientSndNitVol, Audio.EnvAudio, Audio.MusicBattle,
                              Audio.MusicDay, Audio.MusicNight, Audio.MusicDelay};
    for (size_t i = 0; i < std::size(kAreaPropertyFields); ++i)
        gff->SetInt(&properties, values[i], kAreaPropertyFields[i].label);
}

// ---- Load and save -----------------------------------------------------------------

void TGITFile::Load(const CExoString& areaName) {
    // Clearing first means that a failed load leaves empty lists and an empty resref, not the
    // previous area's. It also frees documents held from an earlier partial load.
    Clear();
    const CResRef name(areaName);
    auto git = std::make_unique<CResGFF>(kInstanceType, "GIT ", name);
    auto gic = std::make_unique<CResGFF>(kCommentType, "GIC ", name);
    // A comment file is optional. From here on a null gic means there are no comments, and the
    // area still loads.
    if (!gic->IsLoaded()) gic.reset();
    CResStruct gitTop;
    if (git->IsLoaded() && git->GetTopLevelStruct(&gitTop)) {
        AreaResRef = name;
        ReadAreaProperties(git.get(), &gitTop);
        Variables->ReadGFF(git.get(), &gitTop);
        CResStruct gicTop;
        // The null test has to come first, as gic may have been reset just above.
        const bool hasGicTop = gic && gic->GetTopLevelStruct(&gicTop);
        for (const git_lists::ListInfo& list : git_lists::kLoadOrder) {
            CResList gitList;
            // A list missing from the instance file is passed over without calling its handler, so
            // its objects stay at none.
            if (!git->GetList(&gitList, &gitTop, list.label)) continue;
            CResList gicList;
            const bool hasGicList = hasGicTop && gic->GetList(&gicList, &gicTop, list.label);
            const uint32_t count = git->GetListCount(&gitList);
            // A null loader leaves the entries in the document for the copying saver. Comment list
            // and comment document are passed both set or both null, so a handler can rely on
            // either test. After a full load the documents die on return, so a loader has to take
            // out what it needs.
            if (LoadHandler handler = Handlers[list.slot].Load)
                (this->*handler)(git.get(), &gitList, hasGicList ? &gicList : nullptr, hasGicList ? gic.get() : nullptr,
                                 count);
        }
    } else {
        // Resetting git matters when the file opened but had no top-level struct: the test below
        // would otherwise keep a document from which nothing was read.
        git.reset();
        gic.reset();
    }
    // A partial load keeps what it read for the lists it passes through; those lists are saved
    // from it until the next Load or Clear.
    if (FullLoad == 0 && git) {
        LoadedGit = std::move(git);
        LoadedGic = std::move(gic);
    }
}

bool TGITFile::Save(const CExoString& path) {
    // The documents written are new ones: the loaded ones stay readable for the pass-through
    // lists, and stay held for the next save.
    auto git = std::make_unique<CResGFF>();
    auto gic = std::make_unique<CResGFF>();
    CResStruct gitTop;
    CResStruct gicTop;
    // Failing here returns before either file is written and leaves AreaResRef as it was.
    if (!git->CreateFile(&gitTop, "GIT ", "V3.2") || !gic->CreateFile(&gicTop, "GIC ", "V3.2")) return false;
    WriteAreaProperties(git.get(), &gitTop);
    Variables->WriteGFF(git.get(), &gitTop);
    for (const git_lists::ListInfo& list : git_lists::kSaveOrder) {
        CResList gitList;
        CResList gicList;
        // Both lists are added before either result is tested, so an empty list still appears in
        // both files under its label.
        const bool added = git->AddList(&gitList, &gitTop, list.label);
        const bool addedComment = gic->AddList(&gicList, &gicTop, list.label);
        // A list that could not be added in both documents gets no entries, and the save goes on
        // with the next one.
        if (!added || !addedComment) continue;
        // Depending on the load mode, this writes the objects or copies the loaded entries.
        if (SaveHandler handler = Handlers[list.slot].Save) (this->*handler)(git.get(), &gitList, &gicList, gic.get());
    }

    // The extensions of the types, in lower case as every file the program creates (an existing
    // file of the name in another case is written in place).
    const std::string instancePath = plat::rtl::ChangeFileExt(TextOf(path), ".git");
    const std::string commentPath = plat::rtl::ChangeFileExt(TextOf(path), ".gic");
    // The instance file goes first: if it fails, the comment file is not touched and the area
    // keeps its name. The result of the comment file below does not affect the return value.
    if (!git->WriteFile(instancePath.c_str())) return false;
    gic->WriteFile(commentPath.c_str());
    const std::string commentName = plat::rtl::ExtractFileName(commentPath);
    // Saving under another name renames the area in memory. The name always ends in the 4
    // characters ".gic" set above, so the subtraction cannot go below zero: "area01.gic" has 10
    // characters and the first 6 give "area01".
    AreaResRef = CResRef(CExoString(commentName.substr(0, commentName.size() - 4).c_str()));
    return true;
}

bool IsSafeAreaFileName(const CExoString& name) {
    const std::string text = TextOf(name);
    if (text.empty()) return false;
    if (text.find_first_of("\\/:") != std::string::npos) return false;
    // Two dots in a row are refused anywhere in the name, so "area..1" fails while "area.1"
    // passes.
    return text.find("..") == std::string::npos;
}
