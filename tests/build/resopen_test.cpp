// The resource browser, shown offscreen and driven as a user would.
#include <gtest/gtest.h>

#include <functional>

#include "build/resopen.h"
#include "build/resrefmru.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"
#include "plat/sys/paths.h"
#include "plat/sys/directory.h"
#include "resourcefixture.h"
#include "services/krtoptions.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::rtl::UString;
using plat::testkit::Driver;
using plat::testkit::Match;
using Names = std::vector<std::string>;

// Captions in the order shown, so comparisons check the sorting along with the content.
Names ListedNames(TdlgResOpen& dlg) {
    Names names;
    for (int i = 0; i < dlg.lvResources->Items().Count(); ++i) names.push_back(ToAnsi(dlg.lvResources->Items()[i]->Caption()));
    return names;
}

Names ItemsOf(TComboBox* combo) {
    Names names;
    for (int i = 0; i < combo->Items().Count(); ++i) names.push_back(ToAnsi(combo->Items()[i]));
    return names;
}

// Serves edit boxes, buttons, labels and the form itself, whose captions are read through Text as
// well.
std::string Text(TControl* control) { return ToAnsi(control->Text()); }

class ResOpenTest : public krtest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // The captions, button texts, count format and type names that the tests compare. 90001
        // and 90002 exist only for the filter table below.
        OpenTalkTable({{70, "OK"}, {5185, "Save"}, {7889, "Open Resource"}, {8269, "Save Resource"},
                       {63451, "Any"}, {67200, "%d items"}, {67206, "Script"}, {67210, "Creature"},
                       {67214, "Placeable"}, {90001, "Doors"}, {90002, "Chests"}});
        // Seven scripts, shown as hall, kr_door01, my_kr_door, plc_chest1, x0_door02, x1_doorway,
        // x2_chest, plus one creature and one placeable. Tests use these positions and the count
        // of 7, so a new file here shifts them.
        AddGameFiles({"kr_door01.kss", "x0_door02.kss", "x1_doorway.kss", "my_kr_door.kss", "plc_chest1.kss",
                      "x2_chest.kss", "hall.kss", "wolf.utc", "chest.utp"});
    }
    // Shows the browser modally; `act` plays the user. Returns the modal result.
    int Run(TdlgResOpen* dlg, const std::function<void(TdlgResOpen&, Driver&)>& act) {
        plat::testkit::ModalScript script;
        // Capturing `act` by reference is enough, because ShowModal returns before Run does.
        script.Form("TdlgResOpen", Match::Any(), [&](TForm& form, Driver& d) { act(static_cast<TdlgResOpen&>(form), d); });
        return dlg->ShowModal();
    }
    // The browser starts at the module location, which is empty while no module is open;
    // `everywhere` switches to all resources so there is something to list. The caller frees the
    // dialog after reading its results.
    TdlgResOpen* Make(uint16_t type, bool everywhere = true) {
        auto* dlg = Create<TdlgResOpen>(nullptr);
        dlg->SetResType(type);
        if (everywhere) dlg->rbAllResources->SetChecked(true);
        return dlg;
    }
};

// Checks the fixed type table first, then how the allowed types restrict it: alone with a preset
// that is not allowed, with one that is, and without any type.
TEST_F(ResOpenTest, TypeTableAndAllowedTypes) {
    auto* dlg = Create<TdlgResOpen>(nullptr);
    EXPECT_EQ(dlg->ResTypeCount(), 19);
    // One more than the count, because the table ends with a 0xFFFF entry that is not offered.
    ASSERT_EQ(dlg->ResTypes().size(), 20u);
    EXPECT_EQ(dlg->ResTypes().back().Type, 0xFFFF);
    const uint16_t order[] = {0, 4, 8, 2009, 2012, 2029, 2042, 2027, 2040, 2025, 2051, 2044, 2035, 2032, 2058, 2060, 2071, 2065, 2066};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(dlg->ResTypes()[static_cast<size_t>(i)].Type, order[i]);
    EXPECT_EQ(Text(dlg), "Open Resource");
    EXPECT_EQ(dlg->cbResType->Items().Count(), 19);
    EXPECT_EQ(dlg->cbResType->DropDownCount(), 16);
    // 0xFFFF also stands for no type chosen.
    EXPECT_EQ(dlg->GetResType(), 0xFFFF);
    EXPECT_FALSE(dlg->cbResType->Enabled());
    EXPECT_TRUE(dlg->rbModuleResourcesOnly->Checked());
    dlg->SetResType(1234);  // not in the table: nothing
    EXPECT_EQ(dlg->GetResType(), 0xFFFF);
    dlg->SetResType(2027);  // a preset type that will not be allowed
    // 2044 comes twice and must show once. The box keeps the order of these calls, not that of the
    // table, where 2009 stands first.
    dlg->AddResType(2044);
    dlg->AddResType(2009);
    dlg->AddResType(2044);
    dlg->AddResType(1234);  // allowed but not in the table: never shown
    dlg->rbAllResources->SetChecked(true);
    EXPECT_TRUE(dlg->cbResType->Enabled());
    EXPECT_EQ(dlg->cbResType->Items().Count(), 19);  // restricted only when shown
    EXPECT_EQ(Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        EXPECT_EQ(ItemsOf(d.cbResType), (Names{"Placeable", "Script"}));
        // The preset 2027 is not among the allowed types, so the first allowed one takes its place
        // when the dialog shows.
        EXPECT_EQ(d.GetResType(), 2044);
        EXPECT_EQ(ListedNames(d), (Names{"chest"}));
        drv.Click(d.bCancel);
    }), mrCancel);
    dlg->Free();

    dlg = Make(2009);
    dlg->AddResType(2044);
    dlg->AddResType(2009);
    Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        // An allowed preset is kept even though it is second in the box.
        EXPECT_EQ(d.GetResType(), 2009);
        drv.Pick(d.cbResType, 0);
        EXPECT_EQ(ListedNames(d), (Names{"chest"}));
        drv.Click(d.bCancel);
    });
    dlg->Free();

    // Without a type the first one shows.
    dlg = Make(0xFFFF);
    Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        // Type 0 is the first row of the table, and no allowed types were added to limit the
        // choice.
        EXPECT_EQ(d.GetResType(), 0);
        drv.Click(d.bCancel);
    });
    dlg->Free();
}

TEST_F(ResOpenTest, FilterBoxFromTheRuleTableAndThePresetIndex) {
    // Rows 0 to 2 give usable filters. Row 3 lacks a pattern, row 4 a label, and row 5 refers to a
    // text that the talk table does not have, so these three are left out.
    std::string table = "2DA V2.0\n\n   Label StringRef Filter\n"
                        "0 ByRef 90001 kr_door\n"
                        "1 Chests **** plc_chest\n"
                        "2 Hall abc hall\n"
                        "3 NoPattern 90002 ****\n"
                        "4 **** **** x2_\n"
                        "5 NoText 12345 my_\n";
    // Rows 6 to 39 add 34 filters. With the three above and the leading empty entry that makes 38,
    // more than the drop-down shows at once.
    for (int i = 6; i < 40; ++i) table += std::to_string(i) + " L" + std::to_string(i) + " **** p" + std::to_string(i) + "\n";
    WriteTable("rrf_kss", table);
    struct Case {
        int preset;
        std::string pattern;
    };
    // The preset counts entries of the box, not table rows: entry 4 is row 6, so 37 is row 39 with
    // "p39". 38 and -1 lie outside and fall back to the empty entry.
    const Case cases[] = {{0, ""}, {1, "kr_door"}, {3, "hall"}, {37, "p39"}, {38, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        auto* dlg = Make(2009);
        dlg->SetFilterIndex(c.preset);
        Run(dlg, [&](TdlgResOpen& d, Driver& drv) {
            // A numeric StrRef gives the talk-table text, anything else the label; rows
            // without a label or a pattern are left out.
            ASSERT_EQ(d.cbResRefFilter->Items().Count(), 38);
            EXPECT_EQ(ItemsOf(d.cbResRefFilter)[0], "");
            EXPECT_EQ(ItemsOf(d.cbResRefFilter)[1], "Doors");
            EXPECT_EQ(ItemsOf(d.cbResRefFilter)[2], "Chests");
            EXPECT_EQ(ItemsOf(d.cbResRefFilter)[3], "Hall");
            EXPECT_EQ(ItemsOf(d.cbResRefFilter)[4], "L6");
            // The patterns run parallel to the box, the empty entry included, so one index serves
            // both.
            EXPECT_EQ(d.FilterPatterns().size(), 38u);
            // The drop-down height follows the number of entries but stops at 32.
            EXPECT_EQ(d.cbResRefFilter->DropDownCount(), 32);
            EXPECT_EQ(d.CurrentPattern(), c.pattern);
            if (c.pattern == "kr_door") {
                EXPECT_EQ(ListedNames(d), (Names{"kr_door01", "x0_door02", "x1_doorway"}));
            }
            drv.Click(d.bCancel);
        });
        dlg->Free();
    }
    // A type without its table has the single empty entry.
    auto* dlg = Make(2027);
    // Index 1 is out of range for a box with one entry, so no filter applies and the creature is
    // listed.
    dlg->SetFilterIndex(1);
    Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        EXPECT_EQ(ItemsOf(d.cbResRefFilter), (Names{""}));
        EXPECT_EQ(d.cbResRefFilter->DropDownCount(), 1);
        EXPECT_EQ(ListedNames(d), (Names{"wolf"}));
        drv.Click(d.bCancel);
    });
    dlg->Free();
}

TEST_F(ResOpenTest, InitialNameDoesNotNarrowButSelectsItsItem) {
    // A leading control character sorts this name first in the source and last
    // once trimmed, so the shown list follows no comparison order.
    AddHak("names", {"\x01zeta.kss", "Beta.kss", "alpha.kss"});
    // Each name is tried in its own dialog, so the first, the middle and the last item are all
    // looked up.
    for (const char* name : {"zeta", "Beta", "alpha"}) {
        SCOPED_TRACE(name);
        auto* dlg = Make(2009, false);
        dlg->rbHakPakResourcesOnly->SetChecked(true);
        dlg->SetResRef(name);
        Run(dlg, [&](TdlgResOpen& d, Driver& drv) {
            // The same text typed by the user would narrow the list in open mode; as an initial
            // name it leaves all three.
            EXPECT_EQ(ListedNames(d), (Names{"zeta", "Beta", "alpha"}));
            // The item has to be found by comparing captions one after another. A search that
            // expects sorted names would miss some in the order zeta, Beta, alpha.
            ASSERT_NE(d.lvResources->Selected(), nullptr);
            EXPECT_EQ(ToAnsi(d.lvResources->Selected()->Caption()), name);
            EXPECT_EQ(Text(d.cbResRef), name);
            drv.Click(d.bCancel);
        });
        dlg->Free();
    }
}

// Both modes go through the same steps. Open mode drops a name that does not fit the new choice,
// while save mode keeps it, since there it names something yet to be written.
TEST_F(ResOpenTest, TypeAndFilterChangesClearTheNameInOpenModeOnly) {
    WriteTable("rrf_kss", "2DA V2.0\n\n   Label StringRef Filter\n0 Doors **** kr_door\n1 Chests **** plc_chest\n");
    for (bool saveMode : {false, true}) {
        SCOPED_TRACE(saveMode ? "save" : "open");
        auto* dlg = Make(2009);
        dlg->AddResType(2009);
        dlg->AddResType(2044);
        dlg->SetSaveMode(saveMode);
        EXPECT_EQ(Text(dlg), saveMode ? "Save Resource" : "Open Resource");
        EXPECT_EQ(Text(dlg->bOK), saveMode ? "Save" : "OK");
        Run(dlg, [&](TdlgResOpen& d, Driver& drv) {
            // Four of the seven scripts contain "door".
            drv.Type(d.cbResRef, u"door");
            // Open mode narrows by the typed text; save mode keeps the list whole.
            EXPECT_EQ(ListedNames(d).size(), saveMode ? 7u : 4u);
            drv.Pick(d.cbResRefFilter, 1);  // "door" lacks "kr_door"
            EXPECT_EQ(Text(d.cbResRef), saveMode ? "door" : "");
            d.cbResRef->SetText(u"kr_door01");
            drv.Pick(d.cbResRefFilter, 0);  // the empty pattern counts as not contained
            EXPECT_EQ(Text(d.cbResRef), saveMode ? "kr_door01" : "");
            d.cbResRef->SetText(u"plc_chest1");
            drv.Pick(d.cbResRefFilter, 2);  // contains the pattern: kept
            EXPECT_EQ(Text(d.cbResRef), "plc_chest1");
            // The pattern admits plc_chest1 and x2_chest; in open mode the text still in the box
            // then removes x2_chest.
            EXPECT_EQ(ListedNames(d), saveMode ? (Names{"plc_chest1", "x2_chest"}) : (Names{"plc_chest1"}));
            drv.Pick(d.cbResType, 1);
            // A new type clears the name in open mode without looking at any pattern, even though
            // this name had survived the filter change.
            EXPECT_EQ(Text(d.cbResRef), saveMode ? "plc_chest1" : "");
            EXPECT_EQ(d.CurrentPattern(), "");  // no table for placeables: no filter
            EXPECT_EQ(ItemsOf(d.cbResRefFilter), (Names{""}));
            drv.Click(d.bCancel);
        });
        dlg->Free();
    }
    // An index outside the filter list changes nothing.
    auto* dlg = Make(2009);
    Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        drv.Pick(d.cbResRefFilter, 1);
        d.cbResRef->SetText(u"x1");
        // Only the box gets the extra entry, so its index 3 has no pattern behind it. The handler
        // is called directly to see that it leaves both the pattern and the name as they were.
        d.cbResRefFilter->Items().Add(u"stray");
        d.cbResRefFilter->SetItemIndex(3);
        d.cbResRefFilterChange(d.cbResRefFilter);
        EXPECT_EQ(d.CurrentPattern(), "kr_door");
        EXPECT_EQ(Text(d.cbResRef), "x1");
        drv.Click(d.bCancel);
    });
    dlg->Free();
}

// Follows the recently used names through a whole session: shown at opening, updated on OK,
// created for a new type, and written to the settings file at the end.
TEST_F(ResOpenTest, OkFillsTheChosenNamesAndTheRecentlyUsedList) {
    LoadResRefMRULists();
    auto* old = new TResRefList(2009, kResRefMRUCapacity);
    // The later name goes to the front, so the box shows "hall" before "older".
    old->Add(u"older");
    old->Add(u"hall");
    ResRefMRULists->push_back(old);
    auto* dlg = Make(2009);
    dlg->SetMultiSelect(true);
    dlg->AddResType(2009);
    dlg->AddResType(2044);
    EXPECT_EQ(Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        EXPECT_EQ(ItemsOf(d.cbResRef), (Names{"hall", "older"}));
        // Nothing selected, nothing typed: OK keeps the dialog open without a message.
        drv.Click(d.bOK);
        // OK needs a selection or a name; without either the modal loop goes on and the played
        // user can continue.
        EXPECT_FALSE(d.ModalFinished());
        // The drop-down keeps the names of the type shown at opening.
        drv.Pick(d.cbResType, 1);
        drv.Pick(d.cbResType, 0);
        EXPECT_EQ(ItemsOf(d.cbResRef), (Names{"hall", "older"}));
        TListItems& items = d.lvResources->Items();
        ASSERT_EQ(items.Count(), 7);
        // Picks x0_door02, hall and my_kr_door, deliberately out of list order; ssCtrl adds to the
        // selection instead of replacing it.
        drv.SelectItem(items[4]);
        drv.SelectItem(items[0], ssCtrl);
        drv.SelectItem(items[2], ssCtrl);
        // With the name box empty, OK takes its names from the selection alone.
        d.cbResRef->SetText(u"");
        drv.Click(d.bOK);
    }), mrOk);
    plat::rtl::TStringList chosen;
    // Must be gone afterwards: the list is emptied before the names are written. The null list in
    // the second call is accepted and ignored.
    chosen.Add(u"junk");
    dlg->GetSelectedResRefs(&chosen);
    dlg->GetSelectedResRefs(nullptr);
    ASSERT_EQ(chosen.Count(), 3);
    // List order, each with the shown type.
    EXPECT_EQ(ToAnsi(chosen[0]), "hall");
    EXPECT_EQ(ToAnsi(chosen[1]), "my_kr_door");
    EXPECT_EQ(ToAnsi(chosen[2]), "x0_door02");
    // The type travels in the object slot as a plain number cast to a pointer, so it must be cast
    // back and not used as an object.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reinterpret_cast<intptr_t>(chosen.Objects(i)), 2009);
    EXPECT_EQ(dlg->GetResType(), 2009);
    dlg->Free();
    Names recent;
    for (int i = 0; i < old->Count(); ++i) recent.push_back(ToAnsi(old->Get(i)));
    // The chosen names are added in list order, each to the front, so the last one, x0_door02,
    // leads. "hall" was already present and moves up instead of appearing twice.
    EXPECT_EQ(recent, (Names{"x0_door02", "my_kr_door", "hall", "older"}));

    // A typed name that is not listed is accepted and goes first; a new type gets its list.
    dlg = Make(2044);
    EXPECT_EQ(Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        EXPECT_EQ(ItemsOf(d.cbResRef), Names{});
        // Selecting the item puts "chest" into the name box; typing then continues behind it, and
        // the result is lowered to "chest_new".
        drv.SelectItem(d.lvResources->Items()[0]);
        drv.Type(d.cbResRef, u"_New");  // rewritten to the resource-name form
        EXPECT_EQ(Text(d.cbResRef), "chest_new");
        drv.Click(d.bOK);
    }), mrOk);
    dlg->Free();
    // No list existed for this type, so accepting the name created one. It holds the typed name
    // only; the item selected before is not recorded.
    ASSERT_NE(FindResRefMRUList(2044), nullptr);
    EXPECT_EQ(ToAnsi(FindResRefMRUList(2044)->Get(0)), "chest_new");
    EXPECT_EQ(FindResRefMRUList(2044)->Count(), 1);
    // Saved at shutdown into the settings object's file in the HD0 folder.
    FreeResRefMRULists();
    // The file takes the program's own name with .ini in place of its extension.
    EXPECT_EQ(plat::sys::ToHost(SettingsFilePath().Text()),
              data + "/" + plat::rtl::ExtractFileName(plat::rtl::ChangeFileExt(plat::sys::ProgramFile(), ".ini")));
    std::vector<uint8_t> saved = krtest::ReadHostFile(plat::sys::ToHost(SettingsFilePath().Text()));
    // Each type gets a section named after its file extension, and Res00 is the newest name.
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("[MRU_utp]\r\nRes00=chest_new\r\n"), std::string::npos);
}

TEST_F(ResOpenTest, CountTextFollowsEveryRefreshAndModuleLocation) {
    AddModuleFiles({"m_script.kss", "kr_doorm.kss"});
    AddHak("h", {"hak_script.kss"});
    auto* dlg = Make(2009, false);
    // A value the label would not hold by itself, so a posted call that did not run cannot be
    // mistaken for the empty caption expected below.
    UString duringFirstBuild = u"unset";
    // Runs when the first refresh pumps messages, while the list is still being built and the
    // count is not yet written.
    Application->Post([&] { duringFirstBuild = dlg->lResourceCount->Caption(); });
    Run(dlg, [&](TdlgResOpen& d, Driver& drv) {
        EXPECT_EQ(duringFirstBuild, u"");
        // No module open: the module location is empty.
        EXPECT_EQ(ListedNames(d), Names{});
        EXPECT_EQ(Text(d.lResourceCount), "0 items");
        // Opening the module does not refresh the browser by itself; the next change of location
        // picks it up.
        OpenModule();  // read at the next refresh
        drv.Click(d.rbHakPakResourcesOnly);
        EXPECT_EQ(ListedNames(d), (Names{"hak_script"}));
        // The talk-table format has a single form, so one item reads "1 items".
        EXPECT_EQ(Text(d.lResourceCount), "1 items");
        drv.Click(d.rbModuleResourcesOnly);
        EXPECT_EQ(ListedNames(d), (Names{"kr_doorm", "m_script"}));
        EXPECT_EQ(Text(d.lResourceCount), "2 items");
        drv.Click(d.rbAllResources);
        // Seven game files, two from the module and one from the hak pak.
        EXPECT_EQ(Text(d.lResourceCount), "10 items");
        drv.Type(d.cbResRef, u"kr");
        // kr_door01, kr_doorm and my_kr_door; typed text matches anywhere in the name.
        EXPECT_EQ(Text(d.lResourceCount), "3 items");
        drv.Click(d.bCancel);
    });
    dlg->Free();
}

TEST_F(ResOpenTest, ARefreshStartedFromAPumpDoesNothing) {
    auto* dlg = Make(2009);
    Run(dlg, [&](TdlgResOpen& d, Driver& drv) {
        // Stays -1 if the posted call did not run during a refresh.
        int depthSeen = -1;
        // Typed while the first refresh pumps: its own refresh sees depth 2 and does
        // nothing; the outer change handler then refreshes once more for the new text.
        Application->Post([&] {
            depthSeen = d.RefreshDepth();
            // Fires the change handler while the outer refresh is at depth 1. The nested refresh
            // must put the depth back to 1 on its way out, or the outer one would end with a wrong
            // count.
            d.cbResRef->UserReplaceText(u"do");
            EXPECT_EQ(d.RefreshDepth(), 1);
        });
        drv.Type(d.cbResRef, u"x");
        EXPECT_EQ(depthSeen, 1);
        EXPECT_EQ(Text(d.cbResRef), "do");
        // The list belongs to "do", the text left in the box, and not to the "x" whose refresh was
        // interrupted.
        EXPECT_EQ(ListedNames(d), (Names{"kr_door01", "my_kr_door", "x0_door02", "x1_doorway"}));
        EXPECT_EQ(Text(d.lResourceCount), "4 items");
        EXPECT_EQ(d.RefreshDepth(), 0);
        drv.Click(d.bCancel);
    });
    dlg->Free();
}

// A refresh sets a wait cursor and raises its depth; both have to be undone while an exception
// passes through, not only at the normal end.
TEST_F(ResOpenTest, TheCursorComesBackWhenTheListFails) {
    auto* dlg = Make(2009);
    Run(dlg, [&](TdlgResOpen& d, Driver& drv) {
        // Thrown while the old items are being removed, so the refresh breaks off halfway.
        d.lvResources->OnDeletion = [](plat::rtl::TObject*, TListItem*) { throw plat::rtl::Exception(u"list broke"); };
        drv.Click(d.rbHakPakResourcesOnly);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        // A depth left at 1 would make every later refresh take itself for a nested one and do
        // nothing.
        EXPECT_EQ(d.RefreshDepth(), 0);
        d.lvResources->OnDeletion = nullptr;
        drv.Click(d.rbAllResources);
        // With the handler removed the next refresh rebuilds the full list, which shows that the
        // failed one left no lasting state.
        EXPECT_EQ(ListedNames(d).size(), 7u);
        drv.Click(d.bCancel);
    });
    dlg->Free();
}

TEST_F(ResOpenTest, DoubleClickAcceptsAndEditingIsRefused) {
    auto* dlg = Make(2009);
    EXPECT_EQ(Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        // The double click goes the same way as OK, so it too needs a name before it closes the
        // dialog.
        d.lvResourcesDblClick(d.lvResources);  // nothing named yet: stays open
        EXPECT_FALSE(d.ModalFinished());
        // The list view refuses the edit, so the caption stays equal to the resource name it
        // stands for.
        EXPECT_FALSE(drv.EditItem(d.lvResources->Items()[0], u"renamed"));
        EXPECT_EQ(ToAnsi(d.lvResources->Items()[0]->Caption()), "hall");
        drv.SelectItem(d.lvResources->Items()[0]);
        EXPECT_EQ(Text(d.cbResRef), "hall");
        drv.DoubleClick(d.lvResources);
    }), mrOk);
    // The result is still readable after the dialog has closed, but only until Free.
    EXPECT_EQ(ToAnsi(plat::rtl::ToUString(dlg->GetResRef().Text())), "hall");
    dlg->Free();
}

TEST_F(ResOpenTest, ALongListGoesBehindTheProgressDialog) {
    std::vector<std::string> files;
    for (int i = 0; i < 501; ++i) files.push_back("many" + std::to_string(i) + ".utc");
    AddGameFiles(files);
    auto* dlg = Make(krtest::kTypeUtc);
    Run(dlg, [](TdlgResOpen& d, Driver& drv) {
        // The 501 added creatures and wolf.utc.
        EXPECT_EQ(d.lvResources->Items().Count(), 502);
        EXPECT_EQ(Text(d.lResourceCount), "502 items");
        drv.Click(d.bCancel);
    });
    // Taken while the closed browser still exists, so it is part of the count.
    const int formsBefore = Screen->FormCount();
    dlg->Free();  // shows and frees the progress dialog while the list goes
    // Exactly one form fewer: the browser is gone, and a progress dialog left behind would keep
    // the number unchanged.
    EXPECT_EQ(Screen->FormCount(), formsBefore - 1);
}

}  // namespace
