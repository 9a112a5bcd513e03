// The data part common to every object, blueprint opening and the item property compare.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/objectdata.h"
#include "support/objectmodelfixture.h"

namespace {

using krtest::BlueprintBuilder;

// Checks the fields that objects share, the opening of blueprint files and the comparison of item
// properties. Fill supplies one fully set object, from which the compare and copy tests start;
// tables of small changes then show which fields count. The blueprint tests write tiny files
// through WriteDoor and look at which one was opened, what type was recorded and what a failure
// leaves behind. The two constants are the newer and the older door type, in the order in which
// they are searched.
constexpr uint16_t kUTD = 2042;
constexpr uint16_t kBTD = 2041;

// Builds a localised text from combined ids: the id halved is the language, and its remainder is
// the last argument of AddString. Id 3 is language 1 with 1, id 4 is language 2 with 0.
CExoLocString Loc(uint32_t strRef, std::initializer_list<std::pair<int32_t, const char*>> texts) {
    CExoLocString value;
    value.StrRef = strRef;
    for (auto& [id, text] : texts) value.AddString(id / 2, CExoString(text), static_cast<uint8_t>(id % 2));
    return value;
}

// Sets each field that Equals looks at and leaves the variable table alone. Two filled objects are
// therefore equal until a test changes one.
void Fill(TKRObject& object) {
    object.LocName = Loc(12, {{0, "Oak Door"}, {3, "Oak Door (f)"}, {4, "Porte"}});
    object.Description = Loc(34, {{0, "Heavy."}, {6, "Schwer."}});
    object.Comment = "north wing";
    object.TemplateResRef = CResRef("door_oak");
    object.ResourceType = kUTD;
    object.Tag = "DOOR_OAK";
}

TEST(ObjectData, FreshObjectIsEmptyWithTheInvalidTypeAndAVariableTable) {
    TKRObject object;
    EXPECT_EQ(object.ResourceType, 0xFFFF);
    EXPECT_EQ(object.LocName.StrRef, 0xFFFFFFFFu);
    EXPECT_EQ(object.Description.StrRef, 0xFFFFFFFFu);
    EXPECT_TRUE(object.Comment.IsEmpty());
    EXPECT_TRUE(object.Tag.IsEmpty());
    EXPECT_TRUE(object.TemplateResRef.IsEmpty());
    ASSERT_NE(object.VarTable, nullptr);
    EXPECT_EQ(object.VarTable->Count(), 0);
    EXPECT_TRUE(object.Equals(TKRObject()));
}

// Each case changes one thing in the second of two identical objects. Both directions are
// compared, so an Equals that looks at only one side's texts would be caught.
TEST(ObjectData, EqualsComparesEveryFieldButTheVariables) {
    struct Case {
        const char* what;
        std::function<void(TKRObject&)> change;
        bool equal;
    };
    // Resrefs compare without regard to case, tags with it. The text in another language goes to
    // language 2, where Fill put "Porte" under id 4, so a compare that stopped at the first
    // language would miss it.
    const Case cases[] = {
        {"description text", [](TKRObject& o) { o.Description.AddString(0, CExoString("Light.")); }, false},
        {"description strref", [](TKRObject& o) { o.Description.StrRef = 35; }, false},
        {"name text in another language", [](TKRObject& o) { o.LocName.AddString(2, CExoString("Puerta")); }, false},
        {"name strref", [](TKRObject& o) { o.LocName.StrRef = 13; }, false},
        {"resource type", [](TKRObject& o) { o.ResourceType = kBTD; }, false},
        {"template resref", [](TKRObject& o) { o.TemplateResRef = CResRef("door_pine"); }, false},
        {"template resref case only", [](TKRObject& o) { o.TemplateResRef = CResRef("DOOR_Oak"); }, true},
        {"comment", [](TKRObject& o) { o.Comment = "south wing"; }, false},
        {"tag", [](TKRObject& o) { o.Tag = "DOOR_OAK2"; }, false},
        {"tag case", [](TKRObject& o) { o.Tag = "door_oak"; }, false},
        {"variables only",
         [](TKRObject& o) { o.VarTable->GetList().push_back(new TKRScriptVariable("nLocked", int32_t{1})); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh objects for each case keep the changes from piling up.
        TKRObject a, b;
        Fill(a);
        Fill(b);
        c.change(b);
        EXPECT_EQ(a.Equals(b), c.equal);
        EXPECT_EQ(b.Equals(a), c.equal);
    }
}

TEST(ObjectData, EmptyTagEqualsNullTag) {
    TKRObject a, b;
    a.Tag = CExoString();
    b.Tag = CExoString("");
    EXPECT_TRUE(a.Equals(b));
}

TEST(ObjectData, AssignCopiesEveryLanguageAndLeavesTheVariables) {
    TKRObject source, copy;
    Fill(source);
    // Gives the source a variable that the copy must not receive. The objects still compare equal
    // afterwards because Equals ignores variables.
    source.VarTable->GetList().push_back(new TKRScriptVariable("sKey", "brass"));
    copy.Assign(source);
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_TRUE(source.Equals(copy));
    EXPECT_EQ(copy.VarTable->Count(), 0);
    EXPECT_EQ(copy.LocName.StrRef, 12u);
    EXPECT_EQ(copy.Description.StrRef, 34u);
    // Fill gives three name texts and two descriptions; the counts show that none was lost or
    // added.
    ASSERT_EQ(copy.LocName.GetStringCount(), 3);
    ASSERT_EQ(copy.Description.GetStringCount(), 2);
    const std::pair<int32_t, const char*> names[] = {{0, "Oak Door"}, {3, "Oak Door (f)"}, {4, "Porte"}};
    for (auto& [id, text] : names) {
        CExoString got;
        // Splits the id the same way as Loc does.
        ASSERT_TRUE(copy.LocName.GetString(id / 2, got, static_cast<uint8_t>(id % 2)));
        EXPECT_STREQ(got.Text(), text);
    }
    CExoString german;
    // Language 3 is id 6 from Fill, stored with remainder 0.
    ASSERT_TRUE(copy.Description.GetString(3, german));
    EXPECT_STREQ(german.Text(), "Schwer.");
    EXPECT_STREQ(copy.Comment.Text(), "north wing");
    EXPECT_STREQ(copy.TemplateResRef.Text(), "door_oak");
    EXPECT_EQ(copy.ResourceType, kUTD);
    EXPECT_STREQ(copy.Tag.Text(), "DOOR_OAK");
}

class BlueprintOpenTest : public krtest::ObjectModelTest {
protected:
    void WriteDoor(const char* name, uint16_t type, const char* fileType) {
        BlueprintBuilder builder(fileType);
        // The tag repeats the file type, so the text read back tells which of two files with the
        // same name was opened.
        builder.String("Tag", fileType);
        WriteBlueprint(builder, name, type);
    }
};

TEST_F(BlueprintOpenTest, LoadBlueprintGFFPicksAndRecordsTheType) {
    struct Case {
        bool utPresent, btPresent;
        int32_t requested;
        // Separate from the next flag, because a document can be returned without having loaded.
        bool document;         // a document is returned
        bool loaded;           // ... and it loaded
        int32_t recordedType;  // ResourceType afterwards (starts at 7)
        const char* tag;       // "Tag" of the loaded file
    };
    // With -1 the newer type wins, the older one is the fallback, and if neither exists there is
    // no document and the type stays 7. An explicit type is recorded at once and has no fallback:
    // asking for kBTD when only the newer file exists returns a document that is not loaded.
    const Case cases[] = {
        {true, true, -1, true, true, kUTD, "UTD "},
        {true, false, -1, true, true, kUTD, "UTD "},
        {false, true, -1, true, true, kBTD, "BTD "},
        {false, false, -1, false, false, 7, nullptr},
        {true, true, kBTD, true, true, kBTD, "BTD "},
        {true, false, kBTD, true, false, kBTD, nullptr},
        {false, true, kUTD, true, false, kUTD, nullptr},
        {false, false, kUTD, true, false, kUTD, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // A new name for each case, so files written for earlier cases cannot be found by later
        // ones.
        const std::string name = "door" + std::to_string(n++);
        if (c.utPresent) WriteDoor(name.c_str(), kUTD, "UTD ");
        if (c.btPresent) WriteDoor(name.c_str(), kBTD, "BTD ");
        TKRObject object;
        object.ResourceType = 7;
        std::unique_ptr<CResGFF> gff = object.LoadBlueprintGFF(name.c_str(), c.requested, "UTD ", "BTD ", kUTD, kBTD);
        // The name is recorded in each case, even when nothing was opened.
        EXPECT_STREQ(object.TemplateResRef.Text(), name.c_str());
        EXPECT_EQ(object.ResourceType, c.recordedType);
        ASSERT_EQ(gff != nullptr, c.document);
        if (!gff) continue;
        ASSERT_EQ(gff->IsLoaded(), c.loaded);
        if (!c.loaded) continue;
        CResStruct top;
        ASSERT_TRUE(gff->GetTopLevelStruct(&top));
        bool found = false;
        EXPECT_STREQ(gff->GetString(&top, "Tag", found).Text(), c.tag);
    }
}

// The resource has the door type, but its header says "UTP ". The header is checked too, and a
// mismatch gives null, though the resref has been recorded by then.
TEST_F(BlueprintOpenTest, ABlueprintOfAnotherFileTypeGivesNoDocument) {
    WriteDoor("chest", kUTD, "UTP ");
    TKRObject object;
    EXPECT_EQ(object.LoadBlueprintGFF("chest", -1, "UTD ", "BTD ", kUTD, kBTD), nullptr);
    EXPECT_STREQ(object.TemplateResRef.Text(), "chest");
}

TEST_F(BlueprintOpenTest, OpenGFFResourceHandsOutOnlyAGoodDocument) {
    WriteDoor("gate", kUTD, "UTD ");
    WriteDoor("chest", kUTD, "UTP ");
    // Has the right extension and opening characters but no valid structure, so it gets past a
    // check of the file type alone.
    WriteOverrideFile("broken.utd", "UTD V3.2 this is no GFF at all, just text long enough for a header........");
    std::unique_ptr<CResGFF> gff;
    CResStruct top;
    ASSERT_TRUE(OpenGFFResource(gff, top, "gate", "UTD ", kUTD));
    ASSERT_NE(gff, nullptr);
    // The top-level struct of a GFF is struct 0.
    EXPECT_EQ(top.m_nStructIndex, 0u);
    bool found = false;
    EXPECT_STREQ(gff->GetString(&top, "Tag", found).Text(), "UTD ");
    // One name for each kind of refusal: no file, a foreign file type and unreadable content. On
    // the first pass gff still holds the gate's document, so the null check proves that a failure
    // clears what the caller passed in.
    for (const char* name : {"missing", "chest", "broken"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(OpenGFFResource(gff, top, name, "UTD ", kUTD));
        EXPECT_EQ(gff, nullptr);
    }
}

TEST(ItemProperty, NewRecordHoldsTheDefaults) {
    KRItemPropertyDef property;
    EXPECT_EQ(property.PropertyName, 0);
    EXPECT_EQ(property.Subtype, 0xFFFF);
    EXPECT_EQ(property.CostTable, 0);
    EXPECT_EQ(property.CostValue, 0);
    EXPECT_EQ(property.Param1, 255);
    EXPECT_EQ(property.Param1Value, 0);
    EXPECT_EQ(property.ChanceAppear, 100);
}

// One change for each field in the defaults test above, each to a value other than the default,
// such as 99 against 100 for ChanceAppear. A field added to the record needs an entry here, or
// leaving it out of the compare would go unnoticed.
TEST(ItemProperty, EqualsComparesEveryField) {
    const std::function<void(KRItemPropertyDef&)> changes[] = {
        [](KRItemPropertyDef& p) { p.PropertyName = 15; }, [](KRItemPropertyDef& p) { p.Subtype = 2; },
        [](KRItemPropertyDef& p) { p.CostTable = 3; },     [](KRItemPropertyDef& p) { p.CostValue = 300; },
        [](KRItemPropertyDef& p) { p.Param1 = 4; },        [](KRItemPropertyDef& p) { p.Param1Value = 5; },
        [](KRItemPropertyDef& p) { p.ChanceAppear = 99; },
    };
    // Two default records must be equal first; otherwise a compare that returned false every time
    // would pass the loop.
    EXPECT_TRUE(ItemPropertyEquals(KRItemPropertyDef(), KRItemPropertyDef()));
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        KRItemPropertyDef changed;
        changes[i](changed);
        EXPECT_FALSE(ItemPropertyEquals(KRItemPropertyDef(), changed));
        EXPECT_FALSE(ItemPropertyEquals(changed, KRItemPropertyDef()));
    }
}

}  // namespace
