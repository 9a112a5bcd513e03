// A creature whose appearance row the tables lack (the hak that had it gone): the dialog cannot
// show the row, and OK on the untouched dialog stores it again as it was, with the phenotype
// and body parts of the part-based look it had.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "creatureformfixture.h"
#include "objects/creaturetemplate.h"

namespace {

using krtest::CreatureFormTest;

std::vector<uint8_t> BodyPartsOf(const TKRCreature& creature) {
    if (!creature.HasBodyParts()) return {};
    return std::vector<uint8_t>(creature.BodyParts.get(), creature.BodyParts.get() + creature.BodyPartCount);
}

TEST_F(CreatureFormTest, AnAppearanceRowTheTablesLackIsKeptWithWhatGoesWithIt) {
    // The wayfarer is part-based (row 0); row 7 is the content hak's, absent from the game's table.
    auto original = Blueprint("kr_wayfarer");
    ASSERT_TRUE(original->HasBodyParts());
    original->Appearance = 7;
    original->Phenotype = 2;
    original->BodyParts[3] = 9;
    auto form = NewForm(false, false);
    form->LoadObject(*original);
    EXPECT_FALSE(form->Appearance.HasSelection()) << "the list shows a row the table does not have";
    TKRCreatureTemplate saved;
    form->SaveToBlueprintData(saved);
    EXPECT_EQ(saved.Appearance, 7);
    EXPECT_EQ(saved.Phenotype, 2);
    EXPECT_EQ(BodyPartsOf(saved), BodyPartsOf(*original));
    EXPECT_EQ(saved.AppearanceHead, original->AppearanceHead);

    // A row chosen in the list is stored with its own defaults as before.
    const int boulder = [&] {
        for (int i = 0; i < form->Appearance.Count(); ++i)
            if (form->Appearance.Items[static_cast<size_t>(i)].Object == 2) return i;
        return -1;
    }();
    ASSERT_GE(boulder, 0);
    form->Appearance.Index = boulder;
    form->AppearanceChanged();
    TKRCreatureTemplate chosen;
    form->SaveToBlueprintData(chosen);
    EXPECT_EQ(chosen.Appearance, 2);
    EXPECT_FALSE(chosen.HasBodyParts()) << "a whole-model row has no body parts";
}

}  // namespace
