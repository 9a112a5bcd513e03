// Doors: the situated and door fields read with every legacy form and default,
// written in the stored order, copied and compared; the door tables' model
// lookups; placed doors in the instance and comment structs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "situatedfixture.h"

namespace {

using krtest::SituatedTest;

// Gives the door tests their own suite name; the tables, the scene and the recording of animations
// come from SituatedTest.
class DoorTest : public SituatedTest {};

// A door whose fields all differ from the defaults, to show what a missing field keeps.
void FillDoor(TKRDoor& door) {
    door.Tag = CExoString("HELD");
    door.Faction = 7;
    door.Plot = 1;
    door.Lockable = 0;
    door.OpenLockDC = 21;
    // Row 2 and "po_dwarf_" belong together, so a read that looks the row up from the held resref
    // ends at 2 again.
    door.PortraitId = 2;
    door.Portrait = CResRef("po_dwarf_");
    door.KeyName = CExoString("held_key");
    door.Appearance = krtest::kDoorWood;
    door.HP = 33;
    // Differs from HP on purpose: a read without CurrentHP must take the HP, 33, and not keep this
    // 30.
    door.CurrentHP = 30;
    door.Fort = 9;
    // Script 7 is OnOpen, counting the script fields from OnClosed as 0 in the stored order; 12 is
    // OnClick.
    door.Scripts[7] = CResRef("held_open");
    door.LinkedTo = CExoString("held_link");
    door.LoadScreenID = 4;
    door.GenericType = krtest::kGenericPlank;
    door.OnFailToOpen = CResRef("held_fail");
}

TEST_F(DoorTest, ReadingKeepsHeldValuesWithTheLegacyFallbacks) {
    using Build = std::function<void(CResGFF&, const CResStruct&)>;
    using Check = std::function<void(const TKRDoor&)>;
    // Each case puts fields into an empty struct, lets a filled door read it and then checks the
    // outcome. Fields a case leaves out have to fall back to the values of FillDoor.
    struct Case {
        const char* what;
        Build build;
        Check check;
    };
    const Case cases[] = {
        {"an empty struct keeps every held value; the held portrait gives the row",
         [](CResGFF&, const CResStruct&) {},
         [](const TKRDoor& d) {
             EXPECT_STREQ(d.Tag.Text(), "HELD");
             EXPECT_EQ(d.Faction, 7u);
             EXPECT_EQ(d.Plot, 1);
             EXPECT_EQ(d.Lockable, 0);
             EXPECT_EQ(d.OpenLockDC, 21);
             EXPECT_EQ(d.PortraitId, 2);
             EXPECT_EQ(krtest::NameOf(d.Portrait), "po_dwarf_");
             EXPECT_STREQ(d.KeyName.Text(), "held_key");
             EXPECT_EQ(d.Appearance, krtest::kDoorWood);
             EXPECT_EQ(d.HP, 33);
             EXPECT_EQ(d.CurrentHP, 33);  // from the HP just read
             EXPECT_EQ(d.Fort, 9);
             EXPECT_EQ(krtest::NameOf(d.Scripts[7]), "held_open");
             EXPECT_STREQ(d.LinkedTo.Text(), "held_link");
             EXPECT_EQ(d.LoadScreenID, 4);
             EXPECT_EQ(krtest::NameOf(d.OnFailToOpen), "held_fail");
             // Worked out from the appearance, not stored: the wooden door has a visible model, so
             // its animation state is left at 0.
             EXPECT_EQ(d.HasVisibleModel, 1);
             EXPECT_EQ(d.AnimationState, 0);
         }},
        {"Invulnerable stands in for a missing Plot",
         [](CResGFF& g, const CResStruct& s) { g.SetByte(&s, 0, "Invulnerable"); },
         [](const TKRDoor& d) { EXPECT_EQ(d.Plot, 0); }},
        {"Plot wins over Invulnerable",
         [](CResGFF& g, const CResStruct& s) {
             // The two fields contradict each other and the held value is 1, so a 0 can only have
             // come from Plot.
             g.SetByte(&s, 0, "Plot");
             g.SetByte(&s, 1, "Invulnerable");
         },
         [](const TKRDoor& d) { EXPECT_EQ(d.Plot, 0); }},
        {"a portrait resref gives its row; the held resref stays",
         [](CResGFF& g, const CResStruct& s) { g.SetResRef(&s, CResRef("PO_Elf_"), "Portrait"); },
         [](const TKRDoor& d) {
             // Row 1 is found for "PO_Elf_" although the case differs.
             EXPECT_EQ(d.PortraitId, 1);
             EXPECT_EQ(krtest::NameOf(d.Portrait), "po_dwarf_");  // held, not replaced
         }},
        {"a portrait resref no row names gives 0",
         [](CResGFF& g, const CResStruct& s) { g.SetResRef(&s, CResRef("po_nobody"), "Portrait"); },
         [](const TKRDoor& d) { EXPECT_EQ(d.PortraitId, 0); }},
        {"PortraitId clears the held portrait resref",
         [](CResGFF& g, const CResStruct& s) {
             g.SetWord(&s, 12, "PortraitId");
             g.SetResRef(&s, CResRef("po_elf_"), "Portrait");
         },
         [](const TKRDoor& d) {
             // The number wins when both are stored: 12 is kept as it is, where looking up
             // "po_elf_" would have given 1.
             EXPECT_EQ(d.PortraitId, 12);
             EXPECT_TRUE(d.Portrait.IsEmpty());
         }},
        {"Appearance as a BYTE", [](CResGFF& g, const CResStruct& s) { g.SetByte(&s, 5, "Appearance"); },
         [](const TKRDoor& d) { EXPECT_EQ(d.Appearance, 5u); }},
        {"Appearance as a DWORD", [](CResGFF& g, const CResStruct& s) { g.SetDword(&s, 300, "Appearance"); },
         [](const TKRDoor& d) {
             // 300 does not fit in a byte, so it shows that the DWORD form is read at its full
             // width; it is also past the last row of the table.
             EXPECT_EQ(d.Appearance, 300u);
             // A row beyond the table has no visible model: the door stands open.
             EXPECT_EQ(d.HasVisibleModel, 0);
             EXPECT_EQ(d.AnimationState, 1);
         }},
        {"Appearance of another type keeps the held one",
         [](CResGFF& g, const CResStruct& s) { g.SetWord(&s, 3, "Appearance"); },
         [](const TKRDoor& d) { EXPECT_EQ(d.Appearance, krtest::kDoorWood); }},
        {"CurrentHP defaults to the HP read",
         [](CResGFF& g, const CResStruct& s) { g.SetShort(&s, 12, "HP"); },
         [](const TKRDoor& d) {
             EXPECT_EQ(d.HP, 12);
             // Neither the old 33 nor the held 30: the fallback uses the HP of this same read, so
             // HP has to be read before CurrentHP.
             EXPECT_EQ(d.CurrentHP, 12);
         }},
        {"HP of another type keeps the held one",
         [](CResGFF& g, const CResStruct& s) {
             // Stored as an INT, where the reader takes only a SHORT, so 90 is ignored and 33
             // stays. CurrentHP has the right type and is taken on its own.
             g.SetInt(&s, 90, "HP");
             g.SetShort(&s, 3, "CurrentHP");
         },
         [](const TKRDoor& d) {
             EXPECT_EQ(d.HP, 33);
             EXPECT_EQ(d.CurrentHP, 3);
         }},
        {"the older BYTE GenericType",
         [](CResGFF& g, const CResStruct& s) { g.SetByte(&s, 3, "GenericType"); },
         [](const TKRDoor& d) { EXPECT_EQ(d.GenericType, 3u); }},
        {"GenericType_New wins over GenericType",
         [](CResGFF& g, const CResStruct& s) {
             // 70000 is more than 16 bits can hold, so it would come out changed if the value were
             // narrowed on the way.
             g.SetDword(&s, 70000, "GenericType_New");
             g.SetByte(&s, 3, "GenericType");
         },
         [](const TKRDoor& d) { EXPECT_EQ(d.GenericType, 70000u); }},
        {"a generic door without a visible model opens",
         [](CResGFF& g, const CResStruct& s) {
             // Appearance 0 leaves the model to the generic type, and the curtain row has no
             // visible model. The stored state 0 is therefore overruled and the door stands open,
             // state 1.
             g.SetDword(&s, 0, "Appearance");
             g.SetDword(&s, krtest::kGenericCurtain, "GenericType_New");
             g.SetByte(&s, 0, "AnimationState");
         },
         [](const TKRDoor& d) {
             EXPECT_EQ(d.HasVisibleModel, 0);
             EXPECT_EQ(d.AnimationState, 1);
         }},
        {"Interruptable widened, the link and the scripts",
         [](CResGFF& g, const CResStruct& s) {
             g.SetByte(&s, 0, "Interruptable");
             g.SetByte(&s, 2, "LinkedToFlags");
             g.SetString(&s, CExoString("wp_far"), "LinkedTo");
             g.SetResRef(&s, CResRef("on_click"), "OnClick");
         },
         [](const TKRDoor& d) {
             EXPECT_EQ(d.Interruptable, 0);
             // The stored 2 is the waypoint link, which goes with the waypoint tag in LinkedTo.
             EXPECT_EQ(d.LinkedToFlags, TKRDoor::kLinkWaypoint);
             EXPECT_STREQ(d.LinkedTo.Text(), "wp_far");
             EXPECT_EQ(krtest::NameOf(d.Scripts[12]), "on_click");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "UTD ", "V3.2"));
        c.build(gff, top);
        // A fresh door is filled for every case and read only after the struct is built, so no
        // case can see what another one left behind.
        TKRDoor door;
        FillDoor(door);
        door.ReadGFF(gff, top);
        c.check(door);
    }
}

TEST_F(DoorTest, DefaultsAndTheStoredOrder) {
    TKRDoor door;
    EXPECT_EQ(door.ResourceType, 2042);
    EXPECT_EQ(door.Interruptable, 1);
    EXPECT_EQ(door.Faction, 1u);
    EXPECT_EQ(door.HP, 10);
    EXPECT_EQ(door.Fort, 5);
    EXPECT_EQ(door.TrapOneShot, 1);
    EXPECT_EQ(door.HasVisibleModel, 1);
    // The As... casts give the object itself for its own kind and null for another, so they serve
    // as type checks.
    EXPECT_EQ(door.AsDoor(), &door);
    EXPECT_EQ(door.AsPlaceable(), nullptr);
    door.LocName.StrRef = 77;
    door.LocName.AddString(0, CExoString("Gate"), 0);
    door.Portrait = CResRef("po_elf_");
    // The qualified call resets the situated part alone. That drops the resource type to 0xFFFF,
    // the localized texts and the portrait, but the string reference 77 stays, so setting defaults
    // does not fully clear a name.
    door.TKRSituated::SetDefaults();
    EXPECT_EQ(door.ResourceType, 0xFFFF);
    EXPECT_EQ(door.LocName.StrRef, 77u);
    CExoString text;
    EXPECT_FALSE(door.LocName.GetText(0, text));
    EXPECT_TRUE(door.Portrait.IsEmpty());

    // One variable, so that the VarTable list has something to store when the struct is written.
    door.VarTable->GetList().push_back(new TKRScriptVariable("count", int32_t(3)));
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTD ", "V3.2"));
    door.WriteGFF(gff, top);
    // Fixes which fields are written and in what order: situated fields first, then the scripts
    // and the variables, the link and door fields last. Comment and Portrait are not among them,
    // so neither survives a save and load of this struct.
    const std::vector<std::string> expected = {
        "Tag",         "LocName",        "Description",   "TemplateResRef",  "AutoRemoveKey", "CloseLockDC",
        "Conversation", "Interruptable", "Faction",       "Plot",            "KeyRequired",   "Lockable",
        "Locked",      "OpenLockDC",     "PortraitId",    "TrapDetectable",  "TrapDetectDC",  "TrapDisarmable",
        "DisarmDC",    "TrapFlag",       "TrapOneShot",   "TrapType",        "KeyName",       "AnimationState",
        "Appearance",  "HP",             "CurrentHP",     "Hardness",        "Fort",          "Ref",
        "Will",        "OnClosed",       "OnDamaged",     "OnDeath",         "OnDisarm",      "OnHeartbeat",
        "OnLock",      "OnMeleeAttacked", "OnOpen",       "OnSpellCastAt",   "OnTrapTriggered", "OnUnlock",
        "OnUserDefined", "OnClick",      "VarTable",      "LinkedTo",        "LinkedToFlags", "LoadScreenID",
        "GenericType_New", "OnFailToOpen"};
    EXPECT_EQ(krtest::FieldLabels(gff, top), expected);
    // The stored types, as a reader of the older files expects them.
    const std::pair<const char*, uint32_t> types[] = {
        {"Interruptable", CResGFF::FIELD_BYTE}, {"Faction", CResGFF::FIELD_DWORD},
        {"PortraitId", CResGFF::FIELD_WORD},    {"Appearance", CResGFF::FIELD_DWORD},
        {"HP", CResGFF::FIELD_SHORT},           {"LoadScreenID", CResGFF::FIELD_WORD},
        {"GenericType_New", CResGFF::FIELD_DWORD}, {"VarTable", CResGFF::FIELD_LIST}};
    for (const auto& [label, type] : types) EXPECT_EQ(gff.GetFieldType(&top, label), type) << label;
}

TEST_F(DoorTest, WriteReadWriteGivesTheSameBytes) {
    TKRDoor door;
    FillDoor(door);
    door.Comment = CExoString("note");
    door.VarTable->GetList().push_back(new TKRScriptVariable("count", int32_t(3)));
    // Every script gets a name of its own, s0, s1 and so on, so two scripts stored under each
    // other's label would show up in the comparison.
    for (int i = 0; i < TKRSituated::kScriptCount; ++i) door.Scripts[i] = CResRef(("s" + std::to_string(i)).c_str());
    door.Portrait = CResRef();
    CResGFF first;
    CResStruct top;
    ASSERT_TRUE(first.CreateFile(&top, "UTD ", "V3.2"));
    door.WriteGFF(first, top);
    const std::string bytes = krtest::BytesOf(first, temp.HostPathOf("first.utd"));
    ASSERT_FALSE(bytes.empty());

    TKRDoor back;
    back.ReadGFF(first, top);
    // WriteGFF does not store the comment, yet Compare looks at it, so it has to be carried over
    // by hand.
    back.Comment = door.Comment;
    EXPECT_TRUE(back.Compare(door));
    CResGFF second;
    // The struct variable is reused and refers to the second file from here on. Reading from the
    // first one has to be finished by now.
    ASSERT_TRUE(second.CreateFile(&top, "UTD ", "V3.2"));
    back.WriteGFF(second, top);
    EXPECT_EQ(krtest::BytesOf(second, temp.HostPathOf("second.utd")), bytes);
}

TEST_F(DoorTest, CopyAndCompare) {
    TKRDoor door;
    FillDoor(door);
    // This value comes from the tables and not from a field of the struct; a copy must still carry
    // it over.
    door.HasVisibleModel = 0;
    TKRDoor copy;
    copy.Assign(door);
    EXPECT_TRUE(copy.Compare(door));
    EXPECT_EQ(copy.HasVisibleModel, 0);
    EXPECT_EQ(krtest::NameOf(copy.Portrait), "po_dwarf_");
    // The portrait resref is no part of the comparison; the rest is.
    copy.Portrait = CResRef();
    EXPECT_TRUE(copy.Compare(door));
    // Each entry alters one thing in an otherwise equal copy, and each must be noticed by itself.
    // A failure prints the index of the entry at fault.
    const std::vector<std::function<void(TKRDoor&)>> changes = {
        [](TKRDoor& d) { d.OnFailToOpen = CResRef("other"); },
        [](TKRDoor& d) { d.LinkedTo = CExoString("HELD_LINK"); },  // exact
        [](TKRDoor& d) { d.GenericType = 9; },
        [](TKRDoor& d) { d.Scripts[12] = CResRef("x"); },
        [](TKRDoor& d) { d.CurrentHP = 1; },
        [](TKRDoor& d) { d.VarTable->GetList().push_back(new TKRScriptVariable("v", 1.0f)); },
        [](TKRDoor& d) { d.Comment = CExoString("differs"); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TKRDoor changed;
        changed.Assign(door);
        changes[i](changed);
        EXPECT_FALSE(changed.Compare(door)) << i;
    }
    TKRDoor differentCase;
    differentCase.Assign(door);
    // Resrefs compare without regard to case, unlike the LinkedTo string above, where "HELD_LINK"
    // counts as different.
    differentCase.OnFailToOpen = CResRef("HELD_FAIL");
    EXPECT_TRUE(differentCase.Compare(door));
}

TEST_F(DoorTest, DoorTypeBlueprints) {
    // The row without a model still names its own blueprint. The empty row, a row past the end and
    // a negative one all fall back to "kr_door_normal".
    const std::pair<int, const char*> cases[] = {
        {krtest::kDoorWood, "kr_door_wood"}, {krtest::kDoorNoModel, "kr_door_lost"}, {krtest::kDoorNone, "kr_door_normal"},
        {99, "kr_door_normal"},             {-1, "kr_door_normal"}};
    for (const auto& [row, resRef] : cases) EXPECT_STREQ(GetDoorTypeTemplateResRef(row).Text(), resRef) << row;
    // Without the table even a valid row gives the fallback blueprint, an empty model name and no
    // visible model, and none of these lookups may fail outright.
    RemoveTable("doortypes");
    EXPECT_STREQ(GetDoorTypeTemplateResRef(krtest::kDoorWood).Text(), "kr_door_normal");
    TKRDoor door;
    door.Appearance = krtest::kDoorWood;
    EXPECT_TRUE(door.GetModelName().IsEmpty());
    EXPECT_EQ(TKRDoor::LookupVisibleModel(krtest::kDoorWood, 0), 0);
}

TEST_F(DoorTest, SceneObjectsByAppearanceAndState) {
    // Real scene objects are built below, which needs the engine running.
    StartEngine();
    struct Case {
        uint32_t appearance, genericType;
        uint8_t state;
        // The recorded name and the built object are separate matters: "d_missing" is found in the
        // table and recorded although no object can be made from it, while the rows with "" never
        // give a name at all.
        const char* model;  // the name recorded, "" for none
        bool built;
        const char* newest;  // the animation left running
        // Doors without a visible model, the arch and the curtain, are set to state 1 by the
        // rebuild whatever they had before. An unknown state such as 7 plays "closed" but is kept
        // as 7.
        uint8_t stateAfter;
    };
    const Case cases[] = {
        {krtest::kDoorWood, 0, 0, "d_wood", true, "closed", 0},
        {krtest::kDoorWood, 0, 1, "d_wood", true, "opened1", 1},
        {krtest::kDoorWood, 0, 2, "d_wood", true, "opened2", 2},
        {krtest::kDoorWood, 0, 7, "d_wood", true, "closed", 7},
        {krtest::kDoorArch, 0, 0, "d_arch", true, "trans", 1},
        {krtest::kDoorNone, krtest::kGenericPlank, 0, "g_plank", true, "closed", 0},
        {krtest::kDoorNone, krtest::kGenericCurtain, 2, "g_curtain", true, "trans", 1},
        {krtest::kDoorNoModel, 0, 0, "", false, "", 0},
        {krtest::kDoorMissing, 0, 0, "d_missing", false, "", 0},
        {krtest::kDoorLongName, 0, 0, "", false, "", 0},
        {0xFFFFFFFFu, 0, 0, "", false, "", 0},
        {0x80000000u, 0, 0, "", false, "", 0},
        {krtest::kDoorNone, krtest::kGenericBlank, 0, "", false, "", 0},
        {krtest::kDoorNone, 0xFFFFFFFFu, 0, "", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.appearance << "/" << c.genericType << " state " << int(c.state));
        TKRDoorInstance door;
        // The scene, the appearance and the position have to be set before the rebuild, since the
        // new object takes its place in the scene from them.
        door.OwnerScene = scene.get();
        door.Appearance = c.appearance;
        door.GenericType = c.genericType;
        door.AnimationState = c.state;
        door.SetPosition(1, 2, 3);
        door.RebuildModel();
        Gob* gob = static_cast<Gob*>(door.SceneObject);
        ASSERT_EQ(gob != nullptr, c.built);
        if (c.model[0]) {
            ASSERT_EQ(door.ModelNames->GetCount(), 1);
            EXPECT_STREQ((*door.ModelNames)[0]->Text(), c.model);
        } else {
            EXPECT_EQ(door.ModelNames->GetCount(), 0);
        }
        // The cases that build nothing end here, as the checks below need the object.
        if (!gob) continue;
        EXPECT_EQ(door.AnimationState, c.stateAfter);
        EXPECT_EQ(gob->GetUserTag(), 8);
        // The user data must be the TKRBase pointer, the type a reader of it gets back. The cast
        // matters because a base pointer can have another address than the door itself.
        EXPECT_EQ(gob->GetUserData(), static_cast<TKRBase*>(&door));
        EXPECT_EQ(gob->GetScene(), scene.get());
        EXPECT_EQ(gob->GetPosition(), Vector(1, 2, 3));
        EXPECT_EQ(NewestAnimation(gob), c.newest);
    }
}

TEST_F(DoorTest, AnimationsPlayedByStateAndVisibleModel) {
    StartEngine();
    struct Case {
        uint32_t appearance, genericType;
        uint8_t state;
        std::vector<std::string> played;
    };
    // All starts are listed in order, not just the last one. The state picks the first animation,
    // and a door without a visible model gets "trans" on top, so the arch in state 0 plays
    // "closed" and then "trans".
    const Case cases[] = {{krtest::kDoorWood, 0, 0, {"closed"}},
                          {krtest::kDoorWood, 0, 1, {"opened1"}},
                          {krtest::kDoorWood, 0, 2, {"opened2"}},
                          {krtest::kDoorWood, 0, 3, {"closed"}},
                          {krtest::kDoorArch, 0, 0, {"closed", "trans"}},
                          {krtest::kDoorArch, 0, 1, {"opened1", "trans"}},
                          {krtest::kDoorNone, krtest::kGenericCurtain, 2, {"opened2", "trans"}}};
    // One object serves all cases. PlayDoorState takes the appearance from the door it is given,
    // so the model of the object need not match.
    Gob* gob = VeyObjectCreate("d_wood", "", nullptr);
    ASSERT_NE(gob, nullptr);
    RecordStarts(gob);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.appearance << " state " << int(c.state));
        gob->PlayAnimation("NULL", 1.0f, 0, 0.0f);
        // Cleared after the "NULL" animation was started, so that this start is not counted as one
        // of the case.
        started.clear();
        TKRDoor door;
        door.Appearance = c.appearance;
        door.GenericType = c.genericType;
        door.AnimationState = c.state;
        // The door was neither read nor rebuilt, so its state is still the one set above. That is
        // why the arch in state 0 starts with "closed" here and not with "opened1".
        PlayDoorState(gob, door);
        EXPECT_EQ(started, c.played);
    }
}

TEST_F(DoorTest, ReadADoorWithoutAVisibleModelPlaysOpenedThenTrans) {
    StartEngine();
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
    gff.SetDword(&top, 0, "Appearance");
    gff.SetDword(&top, krtest::kGenericCurtain, "GenericType_New");
    TKRDoorInstance door;
    door.OwnerScene = scene.get();
    door.LoadGIT(&gff, &top, nullptr, nullptr);
    EXPECT_EQ(door.AnimationState, 1);
    Gob* gob = static_cast<Gob*>(door.GetGob());
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(NewestAnimation(gob), "trans");
    // The door's own object was already animated while loading, before anything was recorded. A
    // second object with recording on shows the whole sequence for the state the door now has.
    Gob* probe = VeyObjectCreate("g_curtain", "", nullptr);
    ASSERT_NE(probe, nullptr);
    RecordStarts(probe);
    PlayDoorState(probe, door);
    // Loading had moved the state to 1, hence "opened1" first; the "trans" that follows is the one
    // left running.
    EXPECT_EQ(started, (std::vector<std::string>{"opened1", "trans"}));
}

TEST_F(DoorTest, BearingRoundTripsOverTheWholeCircle) {
    // Two full turns in steps of 15 degrees, from below -pi to well past 2 pi, so that bearings
    // outside the written range are covered on both sides.
    for (int degrees = -180; degrees <= 540; degrees += 15) {
        const float bearing = static_cast<float>(degrees) * 0.017453292f;
        SCOPED_TRACE(degrees);
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
        gff.SetFloat(&top, bearing, "Bearing");
        TKRDoorInstance door;
        door.LoadGIT(&gff, &top, nullptr, nullptr);
        CResGFF out;
        ASSERT_TRUE(out.CreateFile(&top, "GIT ", "V3.2"));
        door.SaveGIT(&out, &top, nullptr, nullptr);
        bool found = false;
        const float written = out.GetFloat(&top, "Bearing", found);
        ASSERT_TRUE(found);
        // Written in -pi to pi, the same heading.
        EXPECT_LE(std::fabs(written), 3.1416f);
        // Takes whole turns out of the difference: 270 degrees is read as 4.7124 and written as
        // -1.5708, which differ by -6.2832, one full turn, leaving 0.
        EXPECT_NEAR(std::remainder(written - bearing, 2.0f * static_cast<float>(M_PI)), 0.0f, 1e-4f);
    }
    // Fixed numbers for a quarter and three quarters of a turn. They pin the sign, which the loop
    // above accepts in either form at half a turn.
    const std::pair<float, float> quarterTurns[] = {{1.5708f, 1.5708f}, {4.7124f, -1.5708f}};
    for (const auto& [in, out] : quarterTurns) {
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
        gff.SetFloat(&top, in, "Bearing");
        TKRDoorInstance door;
        door.LoadGIT(&gff, &top, nullptr, nullptr);
        CResGFF saved;
        ASSERT_TRUE(saved.CreateFile(&top, "GIT ", "V3.2"));
        door.SaveGIT(&saved, &top, nullptr, nullptr);
        bool found = false;
        EXPECT_NEAR(saved.GetFloat(&top, "Bearing", found), out, 1e-4f) << in;
    }
}

TEST_F(DoorTest, PlacedDoorStructsAndComment) {
    TKRDoorInstance door;
    FillDoor(door);
    door.Comment = CExoString("placed note");
    door.SetPosition(4, 5, 6);
    float transform[kVisualTransformCount] = {2, 2, 2, 0, 0, 0, 0, 0, 0, 1};
    door.SetVisualTransform(transform);
    CResGFF git, gic;
    CResStruct top, gicTop;
    ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
    ASSERT_TRUE(gic.CreateFile(&gicTop, "GIC ", "V3.2"));
    // The comment file is passed but not the struct in it, so nothing may be written there. The
    // second save passes both.
    door.SaveGIT(&git, &top, nullptr, &gic);
    EXPECT_EQ(gic.GetFieldCount(&gicTop), 0u);  // no comment without both comment arguments
    door.SaveGIT(&git, &top, &gicTop, &gic);
    std::vector<std::string> labels = krtest::FieldLabels(git, top);
    ASSERT_GE(labels.size(), 5u);
    // The door fields end with OnFailToOpen; the placement follows in this order.
    const std::vector<std::string> tail(labels.end() - 5, labels.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"X", "Y", "Z", "Bearing", "VisualTransform"}));
    // 0xFFFFFFFF is the type reported for a field that is not there. The comment belongs in the
    // comment file alone, and the held portrait resref is not stored with the placed door.
    EXPECT_EQ(git.GetFieldType(&top, "Comment"), 0xFFFFFFFFu);
    EXPECT_EQ(git.GetFieldType(&top, "Portrait"), 0xFFFFFFFFu);
    bool found = false;
    EXPECT_STREQ(gic.GetString(&gicTop, "Comment", found).Text(), "placed note");

    TKRDoorInstance back;
    back.Comment = CExoString("kept");
    // Without the comment file the load must leave the held comment as it is instead of clearing
    // it.
    back.LoadGIT(&git, &top, &gicTop, nullptr);
    EXPECT_STREQ(back.Comment.Text(), "kept");
    back.LoadGIT(&git, &top, &gicTop, &gic);
    EXPECT_STREQ(back.Comment.Text(), "placed note");
    EXPECT_EQ(back.Position, Vector(4, 5, 6));
    EXPECT_EQ(back.VisualTransform[0], 2.0f);
    back.Portrait = door.Portrait;
    EXPECT_TRUE(back.Compare(door));
}

TEST_F(DoorTest, ADoorWithoutASceneObjectIsWholeAndSavesAgain) {
    StartEngine();
    krtest::BlueprintBuilder builder("UTD ");
    builder.String("Tag", "LOST_DOOR").Dword("Appearance", krtest::kDoorNoModel).String("Comment", "bp");
    WriteBlueprint(builder, "kr_door_lost", 2042);
    TKRDoorTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_door_lost", -1));
    // The appearance has a row but no model, so the template has nothing to build and gives null.
    EXPECT_EQ(blueprint.BuildModel(), nullptr);

    // A missing model must not stop the constructor: the blueprint data and the position still
    // have to arrive, although there is no scene object.
    TKRDoorInstance door(scene.get(), &blueprint, Quaternion(), Vector(7, 8, 9));
    EXPECT_EQ(door.SceneObject, nullptr);
    EXPECT_EQ(door.GetGob(), nullptr);
    EXPECT_STREQ(door.Tag.Text(), "LOST_DOOR");
    EXPECT_EQ(door.CastTemplate(&blueprint), &blueprint);
    EXPECT_TRUE(door.EqualsBlueprint());
    // A single changed field is enough to make the placed door differ from its blueprint; the
    // change is also carried through the save below.
    door.Locked = 1;
    EXPECT_FALSE(door.EqualsBlueprint());

    CResGFF git;
    CResStruct top;
    ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
    door.SaveGIT(&git, &top, nullptr, nullptr);
    TKRDoorInstance again(scene.get(), nullptr);
    again.LoadGIT(&git, &top, nullptr, nullptr);
    again.RebuildModel();
    EXPECT_EQ(again.SceneObject, nullptr);
    // The save had no comment struct, so the comment "bp" was not written and is copied over
    // before the comparison.
    again.Comment = door.Comment;
    EXPECT_TRUE(again.Compare(door));
    EXPECT_EQ(again.Position, Vector(7, 8, 9));
    CResGFF rewritten;
    // From here the struct refers to the new file, which is fine because the load from the first
    // one is done.
    ASSERT_TRUE(rewritten.CreateFile(&top, "GIT ", "V3.2"));
    again.SaveGIT(&rewritten, &top, nullptr, nullptr);
    // Equal bytes show that a door without a model loses nothing and gains nothing when it is
    // loaded and saved once more.
    EXPECT_EQ(krtest::BytesOf(rewritten, temp.HostPathOf("b.git")), krtest::BytesOf(git, temp.HostPathOf("a.git")));

    // A blueprint that is missing compares against a default door.
    TKRDoorInstance plain;
    plain.TemplateResRef = CResRef("kr_no_such_door");
    EXPECT_TRUE(plain.EqualsBlueprint());
    plain.Locked = 1;
    EXPECT_FALSE(plain.EqualsBlueprint());
}

}  // namespace
