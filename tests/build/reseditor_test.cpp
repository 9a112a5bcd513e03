// Browse buttons and name combo boxes: a browse writes or keeps the control's
// text and always hands the dialog a fresh list; combos fill on first entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "build/reseditor.h"
#include "build/resopen.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "resourcefixture.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using Names = std::vector<std::string>;

// Copies the strings out so that one comparison checks names, order and count, and a failure
// prints the whole list.
Names ItemsOf(const plat::rtl::TStrings& strings) {
    Names names;
    for (int i = 0; i < strings.Count(); ++i) names.push_back(ToAnsi(strings[i]));
    return names;
}

// Both combos sit on one form. Tests fill `combo` and leave `other` empty to see which of them a
// refresh reaches. The fields below record what the browser opened with and what the callback
// received.
class ResEditorTest : public krtest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        OpenTalkTable({{7889, "Open Resource"}, {67200, "%d items"}});
        // Their sorted order, kr_x, kr_y, zz_game, is what the tests rely on when they pick a list
        // item by index.
        AddGameFiles({"kr_x.kss", "kr_y.kss", "zz_game.kss"});
        owner = new TForm(nullptr);
        combo = New<TComboBox>(owner, owner, "cbScript");
        other = New<TComboBox>(owner, owner, "cbOther");
    }
    void TearDown() override {
        // The form goes before the base teardown, in the reverse order of SetUp.
        owner->Free();
        ResourceTest::TearDown();
    }
    // Answers the browser: `act` plays the user; records the name box text it opened with.
    void Expect(plat::testkit::ModalScript& script, const std::function<void(TdlgResOpen&, Driver&)>& act) {
        // `act` is captured by copy because the step runs later, inside the modal loop, when the
        // temporary function passed to Expect is already gone.
        script.Form("TdlgResOpen", Match::Any(), [this, act](TForm& form, Driver& d) {
            auto& dlg = static_cast<TdlgResOpen&>(form);
            // Read before `act` runs, since the played user may overwrite the name box.
            openedWith = ToAnsi(dlg.cbResRef->Text());
            openedType = dlg.GetResType();
            act(dlg, d);
        });
    }
    // The dialogs' refresh callback: refreshes its combos that hold a list.
    TResRefListCallback Refresher() {
        return [this](plat::rtl::TStrings& names) {
            ++refreshes;
            lastList = ItemsOf(names);
            // Both combos are offered every list; the helper skips one that holds no items, so a
            // combo that was not entered yet stays empty.
            RefreshComboItemsIfFilled(combo, names);
            RefreshComboItemsIfFilled(other, names);
        };
    }

    TForm* owner = nullptr;
    TComboBox *combo = nullptr, *other = nullptr;
    std::string openedWith;
    uint16_t openedType = 0;
    int refreshes = 0;
    Names lastList;
};

// Runs four browses in a row: OK and Cancel with a control, then Cancel and OK with a plain
// string. The counters carry over from one to the next, so the order of the blocks matters.
TEST_F(ResEditorTest, BrowseWritesTheChosenNameOrKeepsTheText) {
    combo->SetText(u"kr_x");
    {
        plat::testkit::ModalScript script;
        Expect(script, [](TdlgResOpen& d, Driver& drv) {
            EXPECT_TRUE(d.rbModuleResourcesOnly->Checked());  // the browser's own default location
            EXPECT_FALSE(d.cbResType->Enabled());
            EXPECT_EQ(d.lvResources->Items().Count(), 0);
            // The box opened with "kr_x", which would narrow the list to that one name. Emptied,
            // it lets all three through, and index 1 is then kr_y.
            d.cbResRef->SetText(u"");
            drv.Click(d.rbAllResources);
            drv.SelectItem(d.lvResources->Items()[1]);
            drv.Click(d.bOK);
        });
        // The chosen name comes back as the result and is also written into the combo.
        EXPECT_EQ(ToAnsi(plat::rtl::ToUString(BrowseForResRef(owner, combo, krtest::kTypeKss, "", Refresher()).Text())), "kr_y");
    }
    EXPECT_EQ(openedWith, "kr_x");
    EXPECT_EQ(openedType, krtest::kTypeKss);
    EXPECT_EQ(ToAnsi(combo->Text()), "kr_y");
    EXPECT_EQ(refreshes, 1);
    {
        plat::testkit::ModalScript script;
        Expect(script, [](TdlgResOpen& d, Driver& drv) {
            // Text entered before Cancel must not reach the combo, which keeps "kr_y" from the
            // first browse, while the function returns an empty name.
            d.cbResRef->SetText(u"kr_x");
            drv.Click(d.bCancel);
        });
        EXPECT_EQ(BrowseForResRef(owner, combo, krtest::kTypeKss, "", Refresher()), CExoString(""));
    }
    EXPECT_EQ(ToAnsi(combo->Text()), "kr_y");
    // Cancel delivers a list as well, so the count rises with each browse whatever its outcome.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(lastList, (Names{"kr_x", "kr_y", "zz_game"}));

    // Without a control: the initial name goes in, and comes back on Cancel.
    CExoString name("stale");
    {
        plat::testkit::ModalScript script;
        Expect(script, [](TdlgResOpen& d, Driver& drv) { drv.Click(d.bCancel); });
        // Unlike BrowseForResRef this returns the modal result. The initial name replaces "stale"
        // even though the user cancels.
        EXPECT_EQ(BrowseForResRefInto(owner, "kr_x", name, krtest::kTypeKss, "(none)", Refresher()), mrCancel);
    }
    EXPECT_EQ(openedWith, "kr_x");
    EXPECT_EQ(name, CExoString("kr_x"));
    // A non-empty first entry goes ahead of the names; the empty one used above adds no line.
    EXPECT_EQ(lastList, (Names{"(none)", "kr_x", "kr_y", "zz_game"}));
    {
        plat::testkit::ModalScript script;
        Expect(script, [](TdlgResOpen& d, Driver& drv) {
            // No resource has this name; the browser accepts it all the same, as a name for
            // something new.
            d.cbResRef->SetText(u"brand_new");
            drv.Click(d.bOK);
        });
        EXPECT_EQ(BrowseForResRefInto(owner, "kr_x", name, krtest::kTypeKss, "", Refresher()), mrOk);
    }
    EXPECT_EQ(name, CExoString("brand_new"));
    EXPECT_EQ(refreshes, 4);
}

TEST_F(ResEditorTest, WithoutAnOwnerNothingShowsAndTheListStillComes) {
    TResEditor request(nullptr);
    request.SetResType(krtest::kTypeKss);
    // With no owner form the request returns 0 without opening the browser.
    EXPECT_EQ(request.Execute(), 0);
    combo->SetText(u"kr_x");
    plat::testkit::ModalScript script;  // no form expected
    EXPECT_EQ(BrowseForResRef(nullptr, combo, krtest::kTypeKss, "", Refresher()), CExoString(""));
    EXPECT_EQ(ToAnsi(combo->Text()), "kr_x");
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(lastList, (Names{"kr_x", "kr_y", "zz_game"}));
    CExoString name;
    EXPECT_EQ(BrowseForResRefInto(nullptr, "kr_y", name, krtest::kTypeKss, "", Refresher()), 0);
    // The string receives the initial name even though no dialog was shown.
    EXPECT_EQ(name, CExoString("kr_y"));
    EXPECT_EQ(refreshes, 2);
}

TEST_F(ResEditorTest, ChosenNotificationsGetTheNameAndType) {
    // Static, so that the lambda below can reach it without a capture, as a plain function pointer
    // requires. It outlives a test run, hence the clear.
    static std::vector<std::pair<std::string, uint16_t>> calls;
    calls.clear();
    TResEditor request(owner);
    request.SetResType(krtest::kTypeKss);
    request.resRef = "kr_y";
    request.onChosen = [](const CExoString& n, uint16_t t) { calls.push_back({n.Text(), t}); };
    // With both notifications set only the plain function may run; reaching this one fails the
    // test.
    request.onChosenMethod = [](const CExoString&, uint16_t) { ADD_FAILURE() << "the plain function comes first"; };
    plat::testkit::ModalScript script;
    // OK works at once because `resRef` already filled the name box with kr_y.
    Expect(script, [](TdlgResOpen& d, Driver& drv) { drv.Click(d.bOK); });
    EXPECT_EQ(request.Execute(), mrOk);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, uint16_t>>{{"kr_y", krtest::kTypeKss}}));
}

TEST_F(ResEditorTest, CombosFillOnFirstEntryAndRefreshOnlyWhenFilled) {
    combo->SetText(u"typed");
    FillResRefComboIfEmpty(combo, krtest::kTypeKss, "(none)");
    EXPECT_EQ(ItemsOf(combo->Items()), (Names{"(none)", "kr_x", "kr_y", "zz_game"}));
    EXPECT_EQ(ToAnsi(combo->Text()), "typed");
    AddGameFiles({"aa_new.kss"});
    FillResRefComboIfEmpty(combo, krtest::kTypeKss, "(none)");  // already filled: unchanged
    // Still "(none)" and three names: a combo that holds items is not listed again, so aa_new
    // stays out until a refresh.
    EXPECT_EQ(combo->Items().Count(), 4);

    // A browse deletes nothing here, but the lists it hands back are fresh; only
    // the combo that was entered receives one.
    std::filesystem::remove(game + "/kr_y.kss");
    // The file was removed directly on disk, so the resource manager is told to read the directory
    // again before the next listing.
    services.ResMan().RefreshResourceDirectory(CExoString("GAME:"));
    ListResRefsToCallback(Refresher(), krtest::kTypeKss, "");
    // The refresh replaces the items as a whole. "(none)" disappears too, because the first entry
    // belongs to the call that made the list and this one passed an empty text.
    EXPECT_EQ(ItemsOf(combo->Items()), (Names{"aa_new", "kr_x", "zz_game"}));
    EXPECT_EQ(ToAnsi(combo->Text()), "typed");
    EXPECT_EQ(other->Items().Count(), 0);

    plat::rtl::TStringList strings;
    strings.Add(u"old");
    // The list is cleared before it is filled, so "old" does not survive.
    FillStringsWithResRefs(&strings, krtest::kTypeKss, "");
    EXPECT_EQ(ItemsOf(strings), (Names{"aa_new", "kr_x", "zz_game"}));
    // Without resources the first entry remains alone, and with an empty first entry, as below,
    // nothing remains.
    FillStringsWithResRefs(&strings, 2060, "(none)");  // a type without resources
    EXPECT_EQ(ItemsOf(strings), (Names{"(none)"}));
    FillStringsWithResRefs(&strings, 2060, "");
    EXPECT_EQ(ItemsOf(strings), Names{});
    FillComboWithResRefs(other, krtest::kTypeKss, "");
    EXPECT_EQ(ItemsOf(other->Items()), (Names{"aa_new", "kr_x", "zz_game"}));
    ListResRefsToCallback(nullptr, krtest::kTypeKss, "");  // no callback: nothing to call
}

}  // namespace
