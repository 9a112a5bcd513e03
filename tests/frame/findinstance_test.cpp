// The instance search on the sample module: the filter's kind, area, blueprint and tag rules
// with carried and contained items as a table, the progress lines, and the find window in the
// running main window: shown from the Edit menu, searching, sorting its columns, Clear, the
// refused second search, Done and the module's close.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame/dlgfindinstance.h"
#include "frame/findfilter.h"
#include "modulefixture.h"
#include "objects/objectdata.h"
#include "plat/rtl/sysutils.h"
#include "services/windowtitle.h"

namespace {

using namespace plat::ui;
using plat::rtl::UString;

// A CExoString can hand back a null Text(), and building a std::string from a null pointer is
// undefined, so null reads as the empty string.
std::string Ansi(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// One result as "<code> <area> <index> <tag> <blueprint>".
std::vector<std::string> Rows(const TFindResultList& list) {
    std::vector<std::string> rows;
    for (const auto& result : list)
        rows.push_back(std::to_string(result->ResultKind) + " " + Ansi(result->Area.CopyToString()) + " " +
                       std::to_string(result->Index) + " " + Ansi(result->Tag) + " " +
                       Ansi(result->Template.CopyToString()));
    // Sorted as plain text, so the order in which the search finds things does not matter.
    // Expected rows must be written in the same order: "1 kr_ridge ..." comes before "5
    // kr_clearing ...".
    std::sort(rows.begin(), rows.end());
    return rows;
}

class FindInstanceTest : public krtest::ModuleFrameTest {
protected:
    // The window hangs on a global that only some tests fill, so it may be null here. It is hidden
    // and freed before the base fixture tears down its own part.
    void TearDown() override {
        if (dlgFindInstance) {
            dlgFindInstance->Hide();
            dlgFindInstance->Free();
        }
        ModuleFrameTest::TearDown();
    }
    // The filter tests need just the loaded module. The window tests pass true, so that the main
    // window is up and its messages are handled before the module opens.
    void OpenSample(bool shown = false) {
        StartFrame();
        if (shown) {
            frame->Show();
            driver.ProcessMessages();
        }
        OpenSampleModule(UserModule("kr_sample.mod"));
    }
};

// Indexes into TFindFilter::Results. They are neither the bit in Kinds nor the code in a row:
// creatures are bit 0x1, list 0, code 1, while waypoints are bit 0x80 (bit 7), list 8, code 8.
constexpr int kCreatures = 0, kItems = 3, kPlaceables = 4, kWaypoints = 8;

TEST_F(FindInstanceTest, FilterFindsByKindAreaBlueprintAndTag) {
    OpenSample();
    // A null area, blueprint or tag leaves that rule unset in the filter. The list is the one
    // allowed to hold results, and rows are in the sorted form that Rows gives.
    struct Case {
        const char* name;
        uint16_t kinds;
        const char* area;
        const char* blueprint;
        const char* tag;
        int list;
        std::vector<std::string> rows;
    };
    // Tags compare by exact letter case, blueprints do not. The blueprint case has four rows
    // against the three of the tag case, because KR_WAYFARER_HOLLOW is made from kr_wayfarer too
    // but carries a tag of its own. For items, the row describes the holder: an amulet carried by
    // a creature gives code 1, one in a chest code 5, one in a store code 9, and only an item
    // lying in the area gives code 4.
    const Case cases[] = {
        {"tag in every area", 0x1, nullptr, nullptr, "KR_WAYFARER", kCreatures,
         {"1 kr_clearing 0 KR_WAYFARER kr_wayfarer", "1 kr_hollow 0 KR_WAYFARER kr_wayfarer",
          "1 kr_ridge 0 KR_WAYFARER kr_wayfarer"}},
        {"tag of another letter case", 0x1, nullptr, nullptr, "kr_wayfarer", kCreatures, {}},
        {"blueprint of another letter case", 0x1, nullptr, "KR_WAYFARER", nullptr, kCreatures,
         {"1 kr_clearing 0 KR_WAYFARER kr_wayfarer", "1 kr_hollow 0 KR_WAYFARER kr_wayfarer",
          "1 kr_hollow 1 KR_WAYFARER_HOLLOW kr_wayfarer", "1 kr_ridge 0 KR_WAYFARER kr_wayfarer"}},
        {"one area", 0x1, "kr_hollow", nullptr, nullptr, kCreatures,
         {"1 kr_hollow 0 KR_WAYFARER kr_wayfarer", "1 kr_hollow 1 KR_WAYFARER_HOLLOW kr_wayfarer"}},
        {"a carried item's own tag gives its creature", 0x8, nullptr, nullptr, "KR_AMULET_HOLLOW", kItems,
         {"1 kr_hollow 1 KR_WAYFARER_HOLLOW kr_wayfarer"}},
        {"carried, contained and stocked items give their holders", 0x8, nullptr, nullptr, "KR_AMULET001", kItems,
         {"1 kr_clearing 0 KR_WAYFARER kr_wayfarer", "1 kr_hollow 0 KR_WAYFARER kr_wayfarer",
          "1 kr_ridge 0 KR_WAYFARER kr_wayfarer", "5 kr_clearing 0 KR_CHEST001 kr_chest001",
          "5 kr_ridge 0 KR_CHEST001 kr_chest001", "9 kr_clearing 0 KR_STORE001 kr_store001"}},
        {"each holder once, lying items by themselves", 0x8, "kr_hollow", nullptr, nullptr, kItems,
         {"1 kr_hollow 0 KR_WAYFARER kr_wayfarer", "1 kr_hollow 1 KR_WAYFARER_HOLLOW kr_wayfarer",
          "4 kr_hollow 0 KR_BLADE001 kr_blade001"}},
        {"an instance file without its area", 0x80, nullptr, nullptr, "KR_ORPHAN_POST", kWaypoints,
         {"8 kr_orphan 0 KR_ORPHAN_POST kr_wp_note"}},
        {"an unchecked kind finds nothing", 0x10, nullptr, nullptr, "KR_WAYFARER", kCreatures, {}},
        {"placeables by blueprint", 0x10, nullptr, "kr_chest001", nullptr, kPlaceables,
         {"5 kr_clearing 0 KR_CHEST001 kr_chest001", "5 kr_ridge 0 KR_CHEST001 kr_chest001"}},
    };
    for (const Case& c : cases) {
        // A new filter for each case, so no rule of the case before lingers.
        TFindFilter filter;
        filter.Kinds = c.kinds;
        if (c.area) filter.SetArea(CResRef(c.area));
        if (c.blueprint) filter.SetTemplate(CResRef(c.blueprint));
        if (c.tag) filter.SetTag(CExoString(c.tag));
        // Search reports true even for the cases that find nothing; an empty result is not a
        // failure.
        EXPECT_TRUE(filter.Search());
        EXPECT_EQ(Rows(filter.Results[c.list]), c.rows) << c.name;
        // A holder found through its item belongs to the item list alone: the creature with
        // KR_AMULET_HOLLOW must not turn up in list 0 as well.
        for (int list = 0; list < TFindFilter::kResultListCount; ++list) {
            if (list != c.list) {
                EXPECT_TRUE(filter.Results[list].empty()) << c.name << ": list " << list;
            }
        }
        // A second search replaces the results and never doubles them.
        filter.Search();
        EXPECT_EQ(Rows(filter.Results[c.list]).size(), c.rows.size()) << c.name;
    }

    // The same object twice is one result.
    TFindFilter filter;
    // The object's content plays no part; only its address, the numbers and the area passed along
    // tell the results apart.
    TKRObject object;
    filter.AddResult(&object, 1, filter.Results[0], 0, CResRef("a"));
    filter.AddResult(&object, 1, filter.Results[0], 0, CResRef("A"));
    filter.AddResult(&object, 1, filter.Results[0], 1, CResRef("a"));
    // Three calls, two results: "A" is the same area as "a", so the second call adds nothing,
    // while the third differs in its fourth argument and stays.
    EXPECT_EQ(filter.Results[0].size(), 2u);
    // No rule is set on this filter, yet a missing object still does not match.
    EXPECT_FALSE(filter.Matches(nullptr));
}

TEST_F(FindInstanceTest, ProgressCountsEveryInstanceFileOrTheOneArea) {
    OpenSample();
    TFindFilter filter;
    std::vector<std::string> lines;
    filter.OnProgress = [&](const CExoString& text) { lines.push_back(Ansi(text)); };
    // The nine low bits, one for each kind the find window lists.
    filter.Kinds = 0x1FF;
    filter.Search();
    // The total counts instance files, not areas: kr_orphan has no area but is searched and
    // counted, which makes four.
    EXPECT_EQ(lines, (std::vector<std::string>{"kr_clearing (1/4)", "kr_hollow (2/4)", "kr_orphan (3/4)",
                                               "kr_ridge (4/4)"}));
    lines.clear();
    filter.SetArea(CResRef("kr_ridge"));
    filter.Search();
    // With an area set, the total shrinks to that one file instead of counting up to its place
    // among the four.
    EXPECT_EQ(lines, std::vector<std::string>{"kr_ridge (1/1)"});
    for (int list = 0; list < TFindFilter::kResultListCount; ++list) {
        for (const auto& result : filter.Results[list]) EXPECT_EQ(result->Area, CResRef("kr_ridge"));
    }
    // A name holding path characters is refused: nothing is searched.
    lines.clear();
    // The literal is ..\kr_ridge once the escape is read. The missing progress line is the sign
    // that no file was walked.
    filter.SetArea(CResRef("..\\kr_ridge"));
    filter.Search();
    EXPECT_TRUE(lines.empty());
}

TEST_F(FindInstanceTest, TheFindWindowSearchesSortsClearsAndCloses) {
    OpenSample(true);
    // The main window learns of the find window only when the menu command runs: FindDialog is
    // null up to here and set after the choice below.
    dlgFindInstance = Create<TdlgFindInstance>(Application);
    TdlgFindInstance* dialog = dlgFindInstance;
    EXPECT_EQ(frame->FindDialog, nullptr) << "made after the main window";
    ASSERT_TRUE(frame->miFindInstance->Enabled());
    driver.Choose(frame->miFindInstance);
    EXPECT_EQ(frame->FindDialog, dialog);
    EXPECT_TRUE(dialog->Visible());
    // The check mark follows the window's visibility, and the same command shows and hides it.
    EXPECT_TRUE(frame->miFindInstance->Checked());
    EXPECT_EQ(dialog->FormStyle(), fsStayOnTop);
    EXPECT_EQ(dialog->Caption(), WindowTitle(Tlk(7359)));  // the command's text without its ellipsis
    EXPECT_EQ(dialog->bSearch->Caption(), Tlk(7260));
    EXPECT_EQ(dialog->lvResults->Column(2)->Caption(), Tlk(7373));
    EXPECT_EQ(dialog->Constraints().MinWidth, 420);

    ASSERT_EQ(dialog->xlbTypes->Items().Count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(dialog->xlbTypes->Checked(i));
    EXPECT_EQ(dialog->xlbTypes->Items()[6], Tlk(10318)) << "stores follow sounds";
    // A blank entry and the three areas. kr_orphan is not offered, although a search over every
    // area covers it.
    EXPECT_EQ(dialog->cbArea->Items().Count(), 4);
    EXPECT_EQ(dialog->cbArea->Items()[0], u"");
    EXPECT_EQ(dialog->cbArea->Items()[1], u"Sample Clearing");
    EXPECT_EQ(dialog->cbArea->Items()[2], u"kr_hollow");
    // Nothing picked means every area, as the four progress lines of the first search show.
    EXPECT_EQ(dialog->cbArea->ItemIndex(), -1);

    // Every area, by tag; a second Search while one runs is refused.
    std::vector<std::string> lines;
    bool searchEnabledMeanwhile = true;
    // The window's own handler is kept and called from the wrapper, since it is what writes the
    // progress label. The wrapper stays in place for the later search too, so the line count is
    // checked right after the first one.
    const auto showProgress = dialog->Filter.OnProgress;
    dialog->Filter.OnProgress = [&](const CExoString& text) {
        lines.push_back(Ansi(text));
        // Once false it stays false, so the check after the search tells that the action was seen
        // disabled during it.
        searchEnabledMeanwhile = searchEnabledMeanwhile && dialog->actSearch->Enabled();
        // The window gives up staying on top while it searches and takes it back at the end.
        EXPECT_EQ(dialog->FormStyle(), fsNormal);
        // Called directly because the disabled action would not let a click through. If this
        // started a nested search, its progress would land in the same lines and the count would
        // pass four.
        dialog->actSearchExecute(dialog->bSearch);
        showProgress(text);
        EXPECT_EQ(dialog->lSearchProgress->Caption(), plat::rtl::ToUString(Ansi(text)));
    };
    driver.Type(dialog->eTag, u"KR_AMULET001");
    driver.Click(dialog->bSearch);
    EXPECT_EQ(lines.size(), 4u) << "one search, not two";
    EXPECT_FALSE(searchEnabledMeanwhile);
    EXPECT_TRUE(dialog->actSearch->Enabled());
    EXPECT_EQ(dialog->FormStyle(), fsStayOnTop);
    EXPECT_EQ(dialog->lSearchProgress->Caption(), u"");
    TListItems& rows = dialog->lvResults->Items();
    // The same six holders as in the filter table: three creatures, two chests and one store.
    ASSERT_EQ(rows.Count(), 6);
    for (int i = 0; i < rows.Count(); ++i) EXPECT_EQ(rows[i]->SubItems().Count(), 3);

    // Reads the rows as they stand at the time of the call, so it shows the latest sort or search.
    // Column 0 is the item's caption and columns 1 to 3 are sub-items 0 to 2.
    const auto column = [&](int index) {
        std::vector<UString> texts;
        for (int i = 0; i < rows.Count(); ++i)
            texts.push_back(index == 0 ? rows[i]->Caption() : rows[i]->SubItems()[index - 1]);
        return texts;
    };
    // By the area's resource name, not its shown name.
    driver.ClickColumn(dialog->lvResults, 2);
    // The resource names run kr_clearing, kr_hollow, kr_ridge, which puts the area shown as
    // kr_hollow between the two others. Sorting the shown texts would not place it there.
    EXPECT_EQ(column(2), (std::vector<UString>{u"Sample Clearing", u"Sample Clearing", u"Sample Clearing",
                                               u"kr_hollow", u"Windy Ridge", u"Windy Ridge"}));
    // Items found in their holders show the holder's kind.
    driver.ClickColumn(dialog->lvResults, 0);
    EXPECT_EQ(column(0), (std::vector<UString>{Tlk(6585), Tlk(6585), Tlk(6585), Tlk(7369), Tlk(7369), Tlk(10318)}));
    driver.ClickColumn(dialog->lvResults, 1);
    EXPECT_EQ(column(1), (std::vector<UString>{u"KR_CHEST001", u"KR_CHEST001", u"KR_STORE001", u"KR_WAYFARER",
                                               u"KR_WAYFARER", u"KR_WAYFARER"}));
    driver.ClickColumn(dialog->lvResults, 3);
    EXPECT_EQ(column(3), (std::vector<UString>{u"kr_chest001", u"kr_chest001", u"kr_store001", u"kr_wayfarer",
                                               u"kr_wayfarer", u"kr_wayfarer"}));

    // One area, picked from the list, with a blueprint typed in another letter case.
    driver.Paste(dialog->eTag, u"");
    driver.Type(dialog->eTemplate, u"KR_WAYFARER");
    // Entry 2 is kr_hollow, after the blank and Sample Clearing.
    driver.Pick(dialog->cbArea, 2);
    driver.Click(dialog->bSearch);
    // The picked area outlives the search, so the user can search it again.
    EXPECT_EQ(dialog->cbArea->ItemIndex(), 2);
    driver.ClickColumn(dialog->lvResults, 0);
    EXPECT_EQ(column(0), (std::vector<UString>{Tlk(6585), Tlk(6585)})) << "the two wayfarers; no item is one";
    EXPECT_EQ(column(1), (std::vector<UString>{u"KR_WAYFARER", u"KR_WAYFARER_HOLLOW"}));

    driver.Click(dialog->bClear);
    // Clear leaves no kind checked, unlike the fresh window, where all nine are. With no kind
    // there is nothing to search for, so Search is disabled until one is checked again.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(dialog->xlbTypes->Checked(i));
    EXPECT_EQ(dialog->eTemplate->Text(), u"");
    EXPECT_EQ(dialog->cbArea->ItemIndex(), -1);
    EXPECT_FALSE(dialog->actSearch->Enabled());
    EXPECT_FALSE(dialog->bSearch->Enabled());
    driver.Check(dialog->xlbTypes, 4);
    EXPECT_TRUE(dialog->actSearch->Enabled());

    driver.Click(dialog->bDone);
    // Done only hides the window; the same object comes back with the next menu choice.
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(frame->miFindInstance->Checked());
    driver.Choose(frame->miFindInstance);
    EXPECT_TRUE(dialog->Visible());
    driver.Choose(frame->miFindInstance);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(frame->miFindInstance->Checked());

    // Closing the module presses Done.
    driver.Choose(frame->miFindInstance);
    ASSERT_TRUE(dialog->Visible());
    driver.Choose(frame->miFileClose);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(frame->miFindInstance->Checked());
    EXPECT_FALSE(frame->miFindInstance->Enabled());
    // The contents pane is emptied along with the close.
    EXPECT_EQ(frame->fraInventory->tvMain->Items().Count(), 0);
}

// Every kind checked and nothing else asked, each placed object of an area is one row: a creature
// that carries items is found as a creature and as a holder of items, and shown once; the open
// area, walked from its live instance file, gives the same rows as when it is closed.
TEST_F(FindInstanceTest, EachInstanceIsOneRowWhateverFindsIt) {
    OpenSample(true);
    dlgFindInstance = Create<TdlgFindInstance>(Application);
    TdlgFindInstance* dialog = dlgFindInstance;
    driver.Choose(frame->miFindInstance);
    ASSERT_TRUE(dialog->Visible());
    // Kind, area and index together name one placed object; tag and blueprint are left out. The
    // texts are copied out of the result objects because the next search replaces those.
    const auto rowsNow = [&] {
        std::vector<std::string> rows;
        TListItems& items = dialog->lvResults->Items();
        for (int i = 0; i < items.Count(); ++i) {
            const auto* result = static_cast<const TFindObject*>(items[i]->Data());
            rows.push_back(std::to_string(result->ResultKind) + " " + Ansi(result->Area.CopyToString()) + " " +
                           std::to_string(result->Index));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Needs sorted rows: equal ones then stand side by side, and comparing neighbours finds every
    // repeat.
    const auto expectEachOnce = [&](const std::vector<std::string>& rows, const char* what) {
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_NE(rows[i - 1], rows[i]) << what;
    };
    // The whole test rests on all kinds being checked, since a creature can only be found twice
    // when both creatures and items are searched.
    for (int i = 0; i < dialog->xlbTypes->Items().Count(); ++i) ASSERT_TRUE(dialog->xlbTypes->Checked(i));
    driver.Click(dialog->bSearch);
    const std::vector<std::string> closed = rowsNow();
    // With no rows, the comparisons below would hold without proving anything.
    ASSERT_FALSE(closed.empty());
    expectEachOnce(closed, "every area, none open");
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    driver.Choose(frame->miFindInstance);
    // The command toggles. If the window was still visible after the area opened, the choice above
    // hid it, and a second one brings it back.
    if (!dialog->Visible()) driver.Choose(frame->miFindInstance);
    driver.Click(dialog->bSearch);
    const std::vector<std::string> open = rowsNow();
    expectEachOnce(open, "every area, the clearing open");
    // Equal in index as well, so opening an area must not renumber its objects.
    EXPECT_EQ(open, closed);
    // Entry 1 is Sample Clearing, the area now open.
    driver.Pick(dialog->cbArea, 1);
    driver.Click(dialog->bSearch);
    const std::vector<std::string> one = rowsNow();
    expectEachOnce(one, "the open clearing alone");
    // The expected rows are cut from the first search. The spaces around the name make it match
    // the whole area field of a row, as in "1 kr_clearing 0".
    std::vector<std::string> ofClearing;
    for (const std::string& row : closed)
        if (row.find(" kr_clearing ") != std::string::npos) ofClearing.push_back(row);
    EXPECT_EQ(one, ofClearing);
}

}  // namespace
