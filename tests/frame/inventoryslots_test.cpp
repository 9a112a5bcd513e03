// The inventory editor's equipment slots on the sample clearing's wayfarer, who wears armour and
// a blade: each slot shows what it holds, carries the name of the slot beside it, is reached
// with Tab, and Return on a backpack item equips it in its slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "creature/dlgcreatureedit.h"
#include "item/dlginventory.h"
#include "item/itemtexts.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/gitfile.h"
#include "objects/item.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class InventorySlots : public krtest::AreaFrameTest {
protected:
    TKRCreatureInstance* Wayfarer() {
        TInstanceList* creatures = frame->AreaViewer->GetInstanceFile()->GetInstanceList(kInstanceCreature);
        for (auto& object : *creatures)
            if (TKRCreatureInstance* creature = object->AsCreature(); creature && creature->Tag == CExoString("KR_WAYFARER"))
                return creature;
        return nullptr;
    }
};

TEST_F(InventorySlots, TheWornArmourAndBladeShowInTheirSlots) {
    StartOnSampleArea("kr_clearing");
    TKRCreatureInstance* wayfarer = Wayfarer();
    ASSERT_NE(wayfarer, nullptr);
    auto* dialog = new TdlgInventory(frame, true, TdlgInventory::kCreature, 'm', nullptr, nullptr, wayfarer);
    ModalScript script;
    script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
        for (int slot : {1, 4}) {
            ASSERT_NE(dialog->Rules().SlotEntry(slot), nullptr) << slot;
            TBitmap& shown = dialog->SlotImage(slot)->Picture().Bitmap();
            EXPECT_GT(shown.Width(), 0) << slot;
        }
        d.Screenshot(dialog, "slots");
        d.Click(dialog->mbCancel);
    });
    dialog->ShowModal();
    dialog->Free();
}

std::string NameOf(TdlgInventory& dialog, const KRInventoryObjectRef* entry) {
    const TKRItem* item = dialog.GetItemFromInventoryObject(entry);
    if (item == nullptr) return "";
    CExoString name;
    item->LocName.GetText(0, name);
    return name.Text() ? name.Text() : "";
}

// Every slot of the page is a Tab stop; the keyboard on a slot selects what it holds under the
// slot's name; Return on a backpack item equips it as a double click does, Return on a slot
// takes its item back into the backpack.
TEST_F(InventorySlots, TheSlotsAreUsedFromTheKeyboard) {
    StartOnSampleArea("kr_clearing");
    TKRCreatureInstance* wayfarer = Wayfarer();
    ASSERT_NE(wayfarer, nullptr);
    auto* dialog = new TdlgInventory(frame, true, TdlgInventory::kCreature, 'm', nullptr, nullptr, wayfarer);
    dialog->SetSizeCategory(3);
    dialog->SetModelLetter('P');
    ModalScript script;
    script.Form("dlgInventory", Match::Any(), [&](TForm&, Driver& d) {
        std::vector<TWinControl*> reached;
        d.Focus(dialog->SlotStop(0));
        for (int i = 0; i < 40 && dialog->ActiveControl(); ++i) {
            TWinControl* at = dialog->ActiveControl();
            if (std::find(reached.begin(), reached.end(), at) != reached.end()) break;
            reached.push_back(at);
            d.Key(at, VK_TAB);
        }
        for (int slot = 0; slot < 14; ++slot)
            EXPECT_NE(std::find(reached.begin(), reached.end(), dialog->SlotStop(slot)), reached.end())
                << dialog->SlotImage(slot)->Name() << " is no Tab stop";

        // The armour's slot, by the keyboard.
        d.Focus(dialog->SlotStop(1));
        EXPECT_EQ(dialog->SelectedEntry(), dialog->Rules().SlotEntry(1));
        EXPECT_EQ(ItemAnsi(dialog->lSelected->Caption()), "Armour:");
        const std::string armour = NameOf(*dialog, dialog->Rules().SlotEntry(1));
        EXPECT_FALSE(armour.empty());
        // Return takes it off into the backpack.
        const size_t carried = dialog->WorkContainer()->Items->size();
        d.Key(dialog->SlotStop(1), VK_RETURN);
        EXPECT_EQ(dialog->Rules().SlotEntry(1), nullptr);
        ASSERT_EQ(dialog->WorkContainer()->Items->size(), carried + 1);
        EXPECT_EQ(NameOf(*dialog, dialog->WorkContainer()->Items->back().get()), armour);
        // Return on it in the backpack puts it on again.
        d.Focus(dialog->dgBackpack);
        dialog->dgBackpack->SetRow(static_cast<int>(carried));
        d.Key(dialog->dgBackpack, VK_RETURN);
        ASSERT_NE(dialog->Rules().SlotEntry(1), nullptr);
        EXPECT_EQ(NameOf(*dialog, dialog->Rules().SlotEntry(1)), armour);
        EXPECT_EQ(dialog->WorkContainer()->Items->size(), carried);
        EXPECT_EQ(ItemAnsi(dialog->lSelected->Caption()), "Armour:");
        d.Click(dialog->mbCancel);
    });
    dialog->ShowModal();
    dialog->Free();
}

// A blueprint's worn items, which the blueprint names by resref.
TEST_F(InventorySlots, ABlueprintsWornItemsShowInTheirSlots) {
    StartShownWithSampleModule();
    for (const auto& [resRef, slot] : {std::pair{"kr_merchant", 1}, std::pair{"kr_wayfarer", 4}}) {
        SCOPED_TRACE(resRef);
        TKRCreatureTemplate blueprint;
        ASSERT_TRUE(blueprint.Load(resRef, -1));
        auto* dialog = new TdlgInventory(frame, false, TdlgInventory::kCreature, 'm', nullptr, nullptr, &blueprint);
        ModalScript script;
        script.Form("dlgInventory", Match::Any(), [&, slot = slot](TForm&, Driver& d) {
            ASSERT_NE(dialog->Rules().SlotEntry(slot), nullptr);
            EXPECT_GT(dialog->SlotImage(slot)->Picture().Bitmap().Width(), 0);
            d.Screenshot(dialog, resRef);
            d.Click(dialog->mbCancel);
        });
        dialog->ShowModal();
        dialog->Free();
    }
}

// The same from the placed creature's properties, as the view's Properties opens them.
TEST_F(InventorySlots, TheWornArmourAndBladeShowFromThePropertiesToo) {
    StartOnSampleArea("kr_clearing");
    TKRCreatureInstance* wayfarer = Wayfarer();
    ASSERT_NE(wayfarer, nullptr);
    auto* properties = new TdlgCreatureEdit(frame->AreaViewer, true, false, frame->AreaViewer->GLPanel->Context(), wayfarer);
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        script.Form("TdlgWarning", Match::Any(), [](TForm& form, Driver& w) {
            w.Click(static_cast<TControl*>(form.FindComponent("bOk")));
        });
        script.Form("dlgInventory", Match::Any(), [&](TForm& form, Driver& i) {
            auto& dialog = static_cast<TdlgInventory&>(form);
            for (int slot : {1, 4}) {
                ASSERT_NE(dialog.Rules().SlotEntry(slot), nullptr) << slot;
                EXPECT_GT(dialog.SlotImage(slot)->Picture().Bitmap().Width(), 0) << slot;
            }
            i.Screenshot(&dialog, "fromproperties");
            i.Click(dialog.mbCancel);
        });
        d.Click(properties->bInventory);
        d.Click(properties->bCancel);
    });
    properties->ShowModal();
    properties->Free();
}

}  // namespace
