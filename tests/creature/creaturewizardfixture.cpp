/*
 * Keeps one wizard at a time for the tests: NewWizard replaces and shows it, the page helpers then
 * drive that same wizard, and TearDown destroys it before the base fixture's own teardown runs.
 */
#include "creaturewizardfixture.h"

#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"

namespace krtest {

void CreatureWizardTest::TearDown() {
    delete wizard;
    wizard = nullptr;
    // Emptied because a test may have left a handler that refers to its own locals.
    plat::ui::Application->OnIdle = nullptr;
    CreatureFormTest::TearDown();
}

TdlgCreatureWizard* CreatureWizardTest::NewWizard() {
    delete wizard;
    wizard = new TdlgCreatureWizard(nullptr, nullptr, 255);
    wizard->Show();
    return wizard;
}

void CreatureWizardTest::PassRacialType(int race) {
    wizard->ShowPage(TdlgCreatureWizard::kRacialTypePage);
    // The item's object pointer carries the row number, so the search is by row, whatever the
    // item's place in the list.
    const int item = wizard->lbRacialType->Items().IndexOfObject(reinterpret_cast<void*>(static_cast<intptr_t>(race)));
    ASSERT_GE(item, 0) << race;
    driver.ClickItem(wizard->lbRacialType, item);
    ASSERT_TRUE(wizard->bNext->Enabled());
    driver.Click(wizard->bNext);
}

void CreatureWizardTest::AddClass(int classRow) {
    const int item = wizard->lbClasses->Items().IndexOfObject(reinterpret_cast<void*>(static_cast<intptr_t>(classRow)));
    ASSERT_GE(item, 0) << classRow;
    driver.ClickItem(wizard->lbClasses, item);
    driver.Click(wizard->bClassAdd);
}

void CreatureWizardTest::SetLevel(int slot, int level) {
    wizard->udClassLevel[slot]->SetPosition(static_cast<int16_t>(level));
}

plat::ui::UString CreatureWizardTest::Tlk(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

std::string CreatureWizardTest::Text(const plat::ui::UString& text) const { return plat::rtl::ToAnsi(text); }

}  // namespace krtest
