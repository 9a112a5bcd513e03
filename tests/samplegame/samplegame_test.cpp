// The built sample game read back through the resource manager, C2DA, CTlkTable and CResGFF:
// every key entry, the precedence of override folder and patch file, the rule tables the
// start-up cache and the object model read, the talk table and the blueprints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/reshelper.h"
#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "support/samplegamefixture.h"

namespace {

using krtest::SampleGameTest;

// These have to be compile-time constants because ReadAs takes the type as a template argument.
constexpr uint16_t kTypeBmp = 1, kTypeTga = 3, kTypeWav = 4, kType2da = 2017;

// Pairs a resource type number with the signature expected at the start of such a file. The
// signature is four characters long, so the trailing space belongs to it.
struct GffKind {
    uint16_t type;
    const char* fileType;
};
constexpr GffKind kGffKinds[] = {
    {2025, "UTI "}, {2027, "UTC "}, {2032, "UTT "}, {2035, "UTS "}, {2040, "UTE "},
    {2042, "UTD "}, {2044, "UTP "}, {2051, "UTM "}, {2055, "UTG "}, {2058, "UTW "},
};

// Takes ownership of the list: the texts are copied out before it is deleted, so the caller must
// not use the pointer again. A null list gives an empty vector, which lets callers pass the result
// of GetResOfType straight in.
std::vector<std::string> Names(CExoStringList* list) {
    std::vector<std::string> names;
    for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) names.push_back(list->GetString(i)->Text());
    delete list;
    return names;
}

// The type is a template parameter because CResHelper wants it at compile time; each instance is
// then a plain function that a table can point to. A resource that cannot be loaded gives an empty
// string.
template <uint16_t Type>
std::string ReadAs(const std::string& name) {
    CResHelper<CRes, Type> holder{CResRef(name.c_str())};
    if (holder.m_pRes->Demand() == nullptr) return "";
    // The copy is made between Demand and Release, while the resource is held. Passing the size
    // keeps zero bytes inside binary files such as TGA.
    std::string bytes(static_cast<const char*>(holder.m_pRes->GetData()), holder.m_pRes->GetSize());
    holder.m_pRes->Release();
    return bytes;
}

// Gives the cell as a std::string of its own, so that comparisons with a literal look at the
// characters, letter case included, and not at pointers.
std::string Cell(const C2DA& table, int row, const char* column) {
    CExoString value;
    table.GetString(row, CExoString(column), value);
    return value.Text();
}

class SampleInstallation : public SampleGameTest {
protected:
    // Not part of the set-up, because the talk table and ini tests do without the key file and the
    // precedence test needs it as its first layer.
    void AddKeyFile() { ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base"))); }
};

// The names come from the resource manager's own listing, so an entry added to the sample later is
// tested without a change here. The minimum counts keep an empty listing from passing unnoticed.
TEST_F(SampleInstallation, KeyFileReachesEveryArchiveEntry) {
    AddKeyFile();
    CExoResMan& resman = services.ResMan();
    // The reader is a function pointer because the loop only knows the type at run time, while
    // ReadAs needs it at compile time.
    struct Media {
        uint16_t type;
        std::string (*read)(const std::string&);
        std::string magic;
        size_t least;  // fewest entries of the type
    };
    // A TGA has no signature at its start, so its magic is empty; the prefix check then compares
    // two empty strings and holds for any content.
    const Media media[] = {
        {kType2da, &ReadAs<kType2da>, "2DA V2.0", 30},
        {kTypeTga, &ReadAs<kTypeTga>, "", 4},
        {kTypeBmp, &ReadAs<kTypeBmp>, "BM", 1},
        {kTypeWav, &ReadAs<kTypeWav>, "RIFF", 2},
    };
    for (const Media& kind : media) {
        const std::vector<std::string> names = Names(resman.GetResOfType(kind.type));
        EXPECT_GE(names.size(), kind.least) << "type " << kind.type;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            uint32_t source = 0;
            ASSERT_TRUE(resman.Exists(CResRef(name.c_str()), kind.type, &source));
            // With only the key file added, each entry must be reported from source 1. The
            // precedence test sees this number change to 2 for a file in the override folder.
            EXPECT_EQ(source, 1u);
            const std::string bytes = kind.read(name);
            // Catches a failed read, which for a TGA the empty magic below would let through.
            ASSERT_FALSE(bytes.empty());
            EXPECT_EQ(bytes.substr(0, kind.magic.size()), kind.magic);
        }
    }
    // Ten kinds with at least one blueprint each only guarantee 10, so the total of 15 asks for
    // more than the bare minimum.
    size_t blueprints = 0;
    for (const GffKind& kind : kGffKinds) {
        const std::vector<std::string> names = Names(resman.GetResOfType(kind.type));
        EXPECT_FALSE(names.empty()) << "no blueprint of type " << kind.type;
        for (const std::string& name : names) {
            // Building the object with both the type and the signature opens the blueprint;
            // IsLoaded then tells whether the file was found and accepted.
            CResGFF gff(kind.type, kind.fileType, CResRef(name.c_str()));
            EXPECT_TRUE(gff.IsLoaded()) << name << " of type " << kind.type;
            ++blueprints;
        }
    }
    EXPECT_GE(blueprints, 15u);
}

// The steps add up, since nothing is taken away between them. The patch probe goes from key to
// override to patch, which puts the patch file before the folder and the folder before the key.
// The override probe stays at override in the last step.
TEST_F(SampleInstallation, OverrideFolderAndPatchFileComeBeforeTheKey) {
    AddKeyFile();
    CExoResMan& resman = services.ResMan();
    struct Step {
        const char* name;
        bool (*add)(CExoResMan&);
        std::string overrideTable;  // Source cell of each probe table after the step
        std::string patchTable;
        uint32_t swatchSource;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Step. The
    // first step has no function because the key file is already in place.
    const Step steps[] = {
        {"key only", nullptr, "key", "key", 1},
        {"install override folder", [](CExoResMan& r) { return r.AddResourceDirectory(CExoString("OVERRIDEINSTALL:")); },
         "override", "override", 2},
        {"patch file", [](CExoResMan& r) { return r.AddEncapsulatedResourceFile(CExoString("PATCH:samplepatch")); },
         "override", "patch", 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.add) {
            ASSERT_TRUE(step.add(resman));
        }
        // New table objects in each round make sure the cells are read under the mounts of this
        // step and not kept from the one before.
        C2DA overrideTable{CResRef("precedence_ovr")}, patchTable{CResRef("precedence_pat")};
        ASSERT_TRUE(overrideTable.Load());
        ASSERT_TRUE(patchTable.Load());
        EXPECT_EQ(Cell(overrideTable, 0, "Source"), step.overrideTable);
        EXPECT_EQ(Cell(patchTable, 0, "Source"), step.patchTable);
        uint32_t source = 0;
        ASSERT_TRUE(resman.Exists(CResRef("kr_swatch"), kTypeTga, &source));
        EXPECT_EQ(source, step.swatchSource);
    }
    // The override copy of the swatch is a solid colour: its first pixel (BGR) is C04040.
    const std::string swatch = ReadAs<kTypeTga>("kr_swatch");
    ASSERT_GT(swatch.size(), 21u);
    // The pixel data follows the 18-byte TGA header, and the first pixel is stored blue, green,
    // red: 40 40 C0 for the colour C04040.
    EXPECT_EQ(swatch.substr(18, 3), std::string("\x40\x40\xC0", 3));
}

// Works in widening detail: every listed table must parse and have rows and columns, the required
// tables must have exact row counts, and single cells must hold exact texts. A row added to one of
// the required sample tables therefore needs its count changed here too.
TEST_F(SampleInstallation, EveryRuleTableParsesWithTheRowsTheEditorNeeds) {
    AddKeyFile();
    const std::vector<std::string> tables = Names(services.ResMan().GetResOfType(kType2da));
    for (const std::string& name : tables) {
        C2DA table{CResRef(name.c_str())};
        ASSERT_TRUE(table.Load()) << name;
        EXPECT_GT(table.m_nNumRows, 0) << name;
        EXPECT_GT(table.m_nNumColumns, 0) << name;
    }
    // The start-up cache's tables in its loading order, then the base items and the object
    // model's tables, with their row counts.
    struct Table {
        const char* name;
        int rows;
    };
    // Rows are numbered from 0, so a count of 19 for CAPart makes row 18, checked further down as
    // robe, the last one.
    const Table required[] = {
        {"Appearance", 7},     {"GENDER", 5},       {"SURFACEMAT", 12},       {"visualeffects", 1},
        {"CAPart", 19},        {"racialtypes", 8},  {"StateScripts", 1},      {"classes", 13},
        {"CreatureSize", 6},   {"creaturespeed", 8}, {"spells", 12},          {"METAMAGIC", 7},
        {"cls_savthr_fort", 20}, {"cls_savthr_refl", 20}, {"cls_savthr_will", 20}, {"cls_savthr_all", 20},
        {"FractionalCR", 5},   {"Feat", 25},        {"skills", 23},           {"placeables", 6},
        {"BASEITEMS", 82},     {"portraits", 6},    {"doortypes", 6},         {"genericdoors", 3},
        {"waypoint", 3},       {"EncDifficulty", 4}, {"AmbientSound", 8},     {"PHENOTYPE", 3},
        {"CLOAKMODEL", 4},     {"WINGMODEL", 2},    {"TAILMODEL", 2},
    };
    for (const Table& entry : required) {
        C2DA table{CResRef(entry.name)};
        ASSERT_TRUE(table.Load()) << entry.name;
        EXPECT_EQ(table.m_nNumRows, entry.rows) << entry.name;
    }
    // Rows whose meaning the editor fixes by number.
    struct Fixed {
        const char* table;
        int row;
        const char* column;
        const char* value;
    };
    // The comparison is exact, so the saving throw table of classes rows 0 and 4 must keep its
    // different letter case. An empty value means that the cell has to read as an empty text.
    const Fixed fixed[] = {
        {"CAPart", 0, "MDLNAME", "footr"},     {"CAPart", 7, "MDLNAME", "chest"},  {"CAPart", 18, "MDLNAME", "robe"},
        {"GENDER", 0, "GENDER", "M"},          {"GENDER", 4, "GENDER", "N"},        {"racialtypes", 0, "Label", "Dwarf"},
        {"racialtypes", 6, "Label", "Human"},  {"racialtypes", 4, "NameGenTableB", "human"},
        {"racialtypes", 7, "PlayerRace", "0"}, {"classes", 1, "Label", "Bard"},     {"classes", 10, "Label", "Wizard"},
        {"classes", 0, "SavingThrowTable", "CLS_SAVTHR_FORT"}, {"classes", 4, "SavingThrowTable", "cls_savthr_fort"},
        {"classes", 12, "Name", ""},           {"METAMAGIC", 0, "Label", "None"},   {"METAMAGIC", 6, "Label", "Still"},
        {"METAMAGIC", 1, "FeatRequired", "0"}, {"creaturespeed", 0, "Label", "Default"},
        {"creaturespeed", 4, "2DAName", "NORM"}, {"Appearance", 0, "MODELTYPE", "P"},
        {"Appearance", 3, "MODELTYPE", "FWT"}, {"Appearance", 6, "STRING_REF", ""},
        {"BASEITEMS", 4, "ItemClass", "w_cflail"}, {"BASEITEMS", 6, "RotateOnGround", "1"},
        {"BASEITEMS", 16, "ModelType", "3"},   {"BASEITEMS", 46, "ItemClass", "i_wand"},
        {"BASEITEMS", 49, "ItemClass", "i_potion"}, {"BASEITEMS", 57, "BaseAC", "3"},
        {"BASEITEMS", 73, "EquipableSlots", "0x20000"}, {"BASEITEMS", 80, "ItemClass", "cloak"},
        {"doortypes", 1, "TemplateResRef", "kr_door_tsample"}, {"waypoint", 0, "RESREF", "gi_waypoint"},
    };
    for (const Fixed& entry : fixed) {
        C2DA table{CResRef(entry.table)};
        ASSERT_TRUE(table.Load());
        EXPECT_EQ(Cell(table, entry.row, entry.column), entry.value) << entry.table << " row " << entry.row;
    }
    // Every column the base item reader asks for is present.
    C2DA baseItems{CResRef("BASEITEMS")};
    ASSERT_TRUE(baseItems.Load());
    // GetColumnIndex has to give 0 or more, so a missing or misspelt column fails under its own
    // name.
    for (const char* column :
         {"Name", "InvSlotWidth", "InvSlotHeight", "EquipableSlots", "CanRotateIcon", "ModelType", "ItemClass",
          "GenderSpecific", "Part1EnvMap", "Part2EnvMap", "Part3EnvMap", "DefaultModel", "DefaultIcon", "Container",
          "WeaponWield", "WeaponType", "WeaponSize", "RangedWeapon", "PrefAttackDist", "MinRange", "MaxRange",
          "NumDice", "DieToRoll", "CritThreat", "CritHitMult", "Category", "BaseCost", "Stacking", "ItemMultiplier",
          "Description", "InvSoundType", "MaxProps", "MinProps", "PropColumn", "StorePanel", "StorePanelSort",
          "%AnimSlashL", "%AnimSlashR", "%AnimSlashS", "ILRStackSize", "ReqFeat0", "ReqFeat4", "BaseItemStatRef",
          "RotateOnGround", "TenthLBS", "BaseAC", "AC_Enchant", "WeaponMatType", "ArmorCheckPen", "AmmunitionType",
          "QBBehaviour", "ArcaneSpellFailure", "ChargesStarting"})
        EXPECT_GE(baseItems.GetColumnIndex(CExoString(column)), 0) << column;
    // The column holds hexadecimal text, as row 73 above shows with 0x20000, and GetInteger has to
    // turn it into a number: 0x40, or 64, for the cloak in row 80. Starting from 0 means an
    // unwritten result fails.
    int32_t slots = 0;
    EXPECT_TRUE(baseItems.GetInteger(80, CExoString("EquipableSlots"), slots));
    EXPECT_EQ(slots, 0x40);
}

// Three outcomes are told apart: a text, an entry without text that still succeeds with an empty
// string, and a StrRef past the end that fails. The last two rows stand on either side of that
// end, 114162 and 114163.
TEST_F(SampleInstallation, TalkTableIsDenseWithTheEditorsTexts) {
    CTlkTable table;
    ASSERT_TRUE(table.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
    EXPECT_EQ(table.GetLanguageID(), 0u);
    struct Case {
        uint32_t strRef;
        bool result;
        const char* text;
    };
    // The texts are compared whole, with the marks such as %s and %d in their places, so a
    // reworded text must keep the number and order of its marks or be changed here as well.
    const Case cases[] = {
        {67, true, "Cancel"},
        {5197, true, "OK"},
        {63838, true, "Error"},
        {63840, true, "Warning"},
        {63391, true, "Question"},
        {7731, true, "Finish"},
        {84390, true, "Store will ONLY buy the following items"},
        {67239, true, "%d: line %d: %s"},
        {67203, true, "The item blueprint %s.%s in the inventory of %s.%s is missing; the item is left out."},
        {3890, true, "The module uses hak files that could not be found:\n%s"},
        {90060, true, "Barbarian"},
        {90346, true, "Wand"},
        {1, true, ""},          // no text: flags clear
        {112036, true, "Start Movie"},
        {113202, true, "Minor Fire Trap"},
        {113300, true,
         "The area %s was taken out of the module, but none of its files was deleted: the name is not a resource name."},
        {113501, true, "These hak paks could not be attached again: %s"},
        {114007, true,
         "The item could not be made: no free blueprint name is left for \"%s\". Go back and choose another name; "
         "nothing was lost."},
        {114008, true, "In area %s, %s number %d has the appearance %d, which %s.2da does not have."},
        {114009, true,
         "Placed objects stand in the rows or columns the new size removes; they will be deleted with them. Resize "
         "the area all the same?"},
        {114162, true,
         "Delete this plot node? These steps need it done first: %s. They will then need no step done first and can "
         "be done from the start of the plot."},  // the highest StrRef the editor shows
        {114163, false, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strRef);
        TlkString_st result;
        // The preset text shows whether Fetch wrote anything: StrRef 1 must replace it with an
        // empty string, while the failing 114163 must leave it as it is.
        result.Text = CExoString("unchanged");
        EXPECT_EQ(table.Fetch(c.strRef, result), c.result);
        EXPECT_STREQ(result.Text.Text(), c.text);
    }
}

// Texts read where the program shows them: a question shown for areas as well as objects speaks
// of neither alone, helps name the buttons their page has, and one spelling of a word throughout.
TEST_F(SampleInstallation, TalkTableTextsFitWhereTheyAreShown) {
    CTlkTable table;
    ASSERT_TRUE(table.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
    // Text() may give a null pointer for an empty string, and building a std::string from null is
    // undefined, so an empty literal takes its place.
    auto text = [&](uint32_t strRef) {
        TlkString_st result;
        table.Fetch(strRef, result);
        return std::string(result.Text.Text() ? result.Text.Text() : "");
    };
    // Each text must contain the first word and must not contain the second. The search minds
    // letter case, so "Area" would not satisfy "area".
    const struct {
        uint32_t strRef;
        const char* says;
        const char* never;
    } cases[] = {
        {7991, "area", "object"},  // the go-to question on an area node and on a placed object
        {3684, "Delete", "Remove"},  // the plot wizard's extras page: New, Browse and Delete
        {3688, "Save", "Finish"},    // its last page's button is Save
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strRef);
        EXPECT_NE(text(c.strRef).find(c.says), std::string::npos) << text(c.strRef);
        EXPECT_EQ(text(c.strRef).find(c.never), std::string::npos) << text(c.strRef);
    }
    TlkString_st entry;
    // The walk ends at the first StrRef that Fetch refuses, so it covers the whole table only
    // because entries without text still succeed. A gap in the numbering would end it early.
    for (uint32_t strRef = 0; table.Fetch(strRef, entry); ++strRef) {
        const std::string words = entry.Text.Text() ? entry.Text.Text() : "";
        // "Armour" does not contain "Armor", since a u comes before the r, so the wanted spelling
        // passes this search.
        EXPECT_EQ(words.find("Armor"), std::string::npos) << strRef << ": " << words << " (the sample spells it Armour)";
    }
}

// Reads one creature and one item field by field, following the list and struct handles down from
// the top level. The creature wears kr_armour001, so the test also pins a reference from one
// blueprint to another.
TEST_F(SampleInstallation, BlueprintsCarryTheirFieldsAndReferences) {
    AddKeyFile();
    CResGFF creature(2027, "UTC ", CResRef("kr_wayfarer"));
    ASSERT_TRUE(creature.IsLoaded());
    // These handles are used for both blueprints. They only fit the file that filled them, which
    // is why the item fetches its own top-level struct before reading any field.
    CResStruct top, element;
    ASSERT_TRUE(creature.GetTopLevelStruct(&top));
    bool found = false;
    EXPECT_EQ(creature.GetWord(&top, "Appearance_Type", found), 0);
    // An appearance of 0 could also be what a missing field gives, so the flag has to confirm that
    // the field is there.
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(creature.GetFloat(&top, "ChallengeRating", found), 1.0f);
    // All bits set means no talk table reference, so the first name does not depend on dialog.tlk.
    EXPECT_EQ(creature.GetLocString(&top, "FirstName", found).StrRef, 0xFFFFFFFFu);
    CResList equipment;
    ASSERT_TRUE(creature.GetList(&equipment, &top, "Equip_ItemList"));
    ASSERT_TRUE(creature.GetListElement(&element, &equipment, 1));
    // The position in the list and the struct ID are separate numbers: the element at index 1
    // carries ID 2.
    EXPECT_EQ(creature.GetStructID(&element), 2u);
    EXPECT_TRUE(creature.GetResRef(&element, "EquippedRes", found) == "kr_armour001");

    CResGFF item(2025, "UTI ", CResRef("kr_blade001"));
    ASSERT_TRUE(item.IsLoaded());
    ASSERT_TRUE(item.GetTopLevelStruct(&top));
    EXPECT_EQ(item.GetInt(&top, "BaseItem", found), 0);
    EXPECT_STREQ(item.GetString(&top, "Tag", found).Text(), "KR_BLADE001");
    CResList properties;
    ASSERT_TRUE(item.GetList(&properties, &top, "PropertiesList"));
    ASSERT_TRUE(item.GetListElement(&element, &properties, 0));
    EXPECT_EQ(item.GetWord(&element, "PropertyName", found), 6);
    EXPECT_EQ(item.GetByte(&element, "ChanceAppear", found), 100);
}

// Only the presence of these entries is checked, so other lines may stand around them. The patch
// name must match the file that the precedence test adds as PATCH:samplepatch.
TEST_F(SampleInstallation, UserTemplateNamesThePatchFile) {
    EXPECT_NE(krtest::ReadTextFile(user + "/krv.ini").find("Language=en"), std::string::npos);
    EXPECT_NE(krtest::ReadTextFile(user + "/krvpatch.ini").find("PatchFile000=samplepatch"), std::string::npos);
}

}  // namespace
