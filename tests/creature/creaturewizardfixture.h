// The creature wizard over the built sample game: a wizard made as its callers make it, without
// being shown, and the helpers that choose on its pages as a designer would.
#pragma once
#include <memory>
#include <string>

#include "creature/dlgcreaturewizard.h"
#include "creatureformfixture.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"

namespace krtest {

class CreatureWizardTest : public CreatureFormTest {
protected:
    void TearDown() override;

    // A new wizard, shown modeless so that the driver reaches it; destroyed with the fixture.
    TdlgCreatureWizard* NewWizard();
    // Selects the row's racial type and leaves the page by Next.
    void PassRacialType(int race);
    // Selects the list item of that class row and adds it.
    void AddClass(int classRow);
    void SetLevel(int slot, int level);
    static plat::ui::UString Tlk(uint32_t strRef);
    std::string Text(const plat::ui::UString& text) const;

    TdlgCreatureWizard* wizard = nullptr;
    plat::testkit::Driver driver;
};

// Sample rows used by the tests.
inline constexpr int kHumanRace = 6;
inline constexpr int kBeastRace = 7;
inline constexpr int kClericClass = 2;
inline constexpr int kFighterClass = 4;
inline constexpr int kRogueClass = 8;
inline constexpr int kSorcererClass = 9;
inline constexpr int kWardkeeperClass = 11;

}  // namespace krtest
