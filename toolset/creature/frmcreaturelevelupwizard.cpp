/*
 * Lets the user raise the classes of one creature and hands the result back only as a whole. The
 * constructor builds the controls, loads the class names and then shows the creature's classes in
 * three slots, and each of these steps needs the one before it. Adding, deleting and typing change
 * nothing but the controls, which hold the whole choice until OK. ApplyLevels then compares them
 * with the creature, runs every raised slot through TCreatureListFiles on a copy, and assigns the
 * copy back if no slot was refused. Slots marked in locked_ are shown but skipped there.
 */
#include "creature/frmcreaturelevelupwizard.h"

#include <algorithm>
#include <memory>
#include <string>

#include "creature/classslots.h"
#include "creature/creaturehitpoints.h"
#include "creature/creaturelistfiles.h"
#include "creature/creaturelistfiles_internal.h"
#include "module/expansions.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/ui/dialogs.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using creaturerules::ReadInteger;
using creaturerules::ReadString;
using creaturerules::RowCount;
using plat::rtl::TObject;

namespace {

// Fifteen rows for the tags 0 to 14: BuildControls gives the form 1, OK 2, Cancel 3 and so on up
// to 14 for the title. A new control text needs its row and its tag changed together.
const LocalizationEntry kLevelupTexts[15] = {
    {-1, -1, -1},    {40546, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208}, {7740, -1, -1},
    {7741, -1, -1},  {7742, -1, -1},  {-1, 7747, 7747},   {7743, 7755, 7755}, {144, -1, -1},
    {2318, -1, -1},  {-1, -1, -1},    {-1, 7746, 7746},   {-1, 7745, 7745},   {40547, -1, -1},
};

// Text() can be null for an empty string, so an empty literal stands in before the conversion.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
CExoString Narrow(const UString& text) { return CExoString(plat::sys::Utf16ToAnsi(text).c_str()); }

}  // namespace

TfrmCreatureLevelupWizard::TfrmCreatureLevelupWizard(plat::rtl::TComponent* owner, TKRCreatureTemplate* blueprint,
                                                     TKRCreatureInstance* instance)
    : TForm(owner), blueprint_(blueprint), instance_(instance) {
    SetName("frmCreatureLevelupWizard");
    SetCaption(u"Creature Levelup Wizard");
    SetPosition(poDesktopCenter);
    SetClientWidth(460);
    SetClientHeight(330);
    BuildControls();
    LocalizeControls(this, kLevelupTexts);
    SetBorderStyle(bsSizeable);
    // The names must be loaded before ShowCreatureClasses, which fills the list from them and then
    // looks the creature's classes up in that list.
    LoadClassNames();
    lbClasses->SetItemIndex(-1);
    ShowCreatureClasses();
}

TfrmCreatureLevelupWizard::~TfrmCreatureLevelupWizard() = default;

void TfrmCreatureLevelupWizard::BuildControls() {
    const auto label = [&](const char* name, int x, int y, int w, const char16_t* caption, int tag) {
        auto* l = New<TLabel>(this, this, name);
        l->SetBounds(x, y, w, 28);
        l->SetWordWrap(true);
        l->SetCaption(caption);
        l->SetTag(tag);
        return l;
    };
    const auto button = [&](const char* name, int x, int y, int w, const char16_t* caption, int tag) {
        auto* b = New<TButton>(this, this, name);
        b->SetBounds(x, y, w, 25);
        b->SetCaption(caption);
        b->SetTag(tag);
        return b;
    };
    lTitleClassLevel = label("lTitleClassLevel", 12, 8, 430, u"Add Classes and Levels", 14);
    lTitleClassLevel->Font().SetStyle(fsBold);
    lDescriptionClassLevel1 = label("lDescriptionClassLevel1", 12, 30, 430, u"", 4);
    lDescriptionClassLevel2 = label("lDescriptionClassLevel2", 12, 58, 430, u"", 5);
    lDescriptionClassLevel3 = label("lDescriptionClassLevel3", 12, 86, 430, u"", 6);
    lbClasses = New<TListBox>(this, this, "lbClasses");
    lbClasses->SetBounds(12, 120, 170, 160);
    lbClasses->SetTag(7);
    bClassAdd = button("bClassAdd", 12, 286, 170, u"Add Class", 8);
    bClassAdd->SetEnabled(false);
    lClass = label("lClass", 196, 120, 120, u"Class", 9);
    lLevel = label("lLevel", 330, 120, 60, u"Level", 10);
    for (int i = 0; i < kClassSlots; ++i) {
        const std::string n = std::to_string(i + 1);
        const int y = 144 + i * 30;
        eClass[i] = New<TEdit>(this, this, "eClass" + n);
        eClass[i]->SetBounds(196, y, 124, 21);
        eClass[i]->SetReadOnly(true);
        eClass[i]->SetColor(clBtnFace);
        eClass[i]->SetTag(11);
        eClassLevel[i] = New<TEdit>(this, this, "eClass" + n + "Level");
        eClassLevel[i]->SetBounds(330, y, 36, 21);
        eClassLevel[i]->SetMaxLength(2);
        eClassLevel[i]->SetText(u"1");
        eClassLevel[i]->SetTag(12);
        udClassLevel[i] = New<TUpDown>(this, this, "udClass" + n + "Level");
        udClassLevel[i]->SetMin(1);
        udClassLevel[i]->SetMax(60);
        udClassLevel[i]->SetWrap(false);
        udClassLevel[i]->SetAssociate(eClassLevel[i]);
        udClassLevel[i]->SetBounds(366, y, 17, 21);
        // The position, not the edit's text, is what ApplyLevels reads as the wanted level.
        udClassLevel[i]->SetPosition(1);
        udClassLevel[i]->SetTag(12);
        // Slot 1 keeps a null button, so code that walks the slots tests the pointer before using
        // it. The handler passes slot numbers counted from 1: the button at index 1 deletes slot
        // 2.
        bClassDelete[i] = nullptr;
        if (i > 0) {
            bClassDelete[i] = button(("bClass" + n + "Delete").c_str(), 386, y, 40, u"X", 13);
            bClassDelete[i]->OnClick = [this, i](TObject*) { DeleteClassSlot(i + 1); };
        }
        // Connected only after the first text and position are set, so that these do not reach the
        // handler.
        eClassLevel[i]->OnChange = [this](TObject* s) { eClassLevelChange(s); };
        slots_[i] = ClassSlotControls{eClass[i], eClassLevel[i], udClassLevel[i], bClassDelete[i]};
    }
    bOK = button("bOK", 280, 296, 80, u"OK", 2);
    bOK->SetDefault(true);
    bCancel = button("bCancel", 368, 296, 80, u"Cancel", 3);
    bCancel->SetCancel(true);
    // Cancel closes the form through its modal result alone. OK gets none here, because bOKClick
    // must be able to keep the form open after a refusal.
    bCancel->SetModalResult(mrCancel);
    SetTag(1);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    lbClasses->OnClick = [this](TObject* s) { lbClassesClick(s); };
    lbClasses->OnDblClick = [this](TObject*) { AddSelectedClass(); };
    bClassAdd->OnClick = [this](TObject*) { AddSelectedClass(); };
}

// Pairs each available class's name with its row in the class table. The row is the class id by
// which ShowCreatureClasses finds a list item again; a class without a usable name is kept under
// kInvalidClassName.
void TfrmCreatureLevelupWizard::LoadClassNames() {
    const C2DA* classes = g_pTwoDimArrays ? g_pTwoDimArrays->ClassesTable : nullptr;
    for (int row = 0; row < RowCount(classes); ++row) {
        if (!IsClassAvailable(row)) continue;
        int32_t strRef = 0;
        CExoString name;
        if (ReadInteger(classes, row, "Name", strRef) && strRef != 0) name = GetTlkString(static_cast<uint32_t>(strRef));
        classNames_.emplace_back(name.IsEmpty() ? plat::rtl::ToUString(kInvalidClassName) : Wide(name), row);
    }
}

// The placed creature wins if both were given; the result is null when neither was, which callers
// have to test.
TKRCreature* TfrmCreatureLevelupWizard::Target() const {
    if (instance_ != nullptr) return instance_;
    return blueprint_;
}

void TfrmCreatureLevelupWizard::RefreshClassList() {
    RefillClassList(lbClasses, classNames_, slots_, kClassSlots);
    bClassAdd->SetEnabled(false);
}

// Resets the slots, refills the list, then moves each class the creature has from the list into
// the slot of the same index. The refill has to come first, since the loop below deletes items
// from the list.
void TfrmCreatureLevelupWizard::ShowCreatureClasses() {
    for (int slot = 0; slot < kClassSlots; ++slot) {
        locked_[slot] = false;
        udClassLevel[slot]->SetMin(1);
        udClassLevel[slot]->SetPosition(1);
        udClassLevel[slot]->SetEnabled(false);
        eClassLevel[slot]->SetEnabled(false);
        if (bClassDelete[slot]) bClassDelete[slot]->SetEnabled(false);
    }
    RefreshClassList();
    const TKRCreature* target = Target();
    const C2DA* classes = g_pTwoDimArrays ? g_pTwoDimArrays->ClassesTable : nullptr;
    for (int slot = 0; target && slot < kClassSlots; ++slot) {
        const TKRClass& creatureClass = target->Classes[slot];
        if (creatureClass.ClassId < 0) continue;
        // Keeps the shown level inside the up-down's range: a stored 0 shows as 1, a stored 70 as
        // 60.
        const int16_t level = static_cast<int16_t>(std::clamp<int>(creatureClass.Level, 1, 60));
        // The item's object is the class id cast to a pointer, used only as a number to compare
        // and never followed.
        const int item = lbClasses->Items().IndexOfObject(reinterpret_cast<void*>(
            static_cast<intptr_t>(creatureClass.ClassId)));
        if (item >= 0) {
            FillClassSlot(slots_[slot], lbClasses->Items()[item], level);
            // Off the list, so that a class already in a slot cannot be added a second time.
            lbClasses->Items().Delete(item);
            RemoveInvalidClassItems(lbClasses);
        } else {
            // Not offered (unavailable or unnamed): shown as it stands so that the later
            // classes keep their slots, and never levelled.
            CExoString name;
            int32_t strRef = 0;
            if (ReadInteger(classes, creatureClass.ClassId, "Name", strRef) && strRef != 0)
                name = GetTlkString(static_cast<uint32_t>(strRef));
            if (name.IsEmpty()) ReadString(classes, creatureClass.ClassId, "Label", name);
            if (name.IsEmpty()) name = CExoString(kInvalidClassName);
            FillClassSlot(slots_[slot], Wide(name), level);
            eClassLevel[slot]->SetEnabled(false);
            udClassLevel[slot]->SetEnabled(false);
            locked_[slot] = true;
        }
        // The level the creature has becomes the floor: a class at 5 can be set from 5 to 60, so
        // levels are only ever added.
        udClassLevel[slot]->SetMin(level);
        // Hidden rather than disabled, because DeleteClassSlot takes a visible button as the sign
        // of a class added in this form.
        if (bClassDelete[slot]) bClassDelete[slot]->SetVisible(false);
    }
    lbClasses->SetItemIndex(lbClasses->Count() > 0 ? 0 : -1);
    lbClasses->SetItemIndex(-1);
    bClassAdd->SetEnabled(false);
}

void TfrmCreatureLevelupWizard::AddSelectedClass() {
    AddSelectedClassToSlot(lbClasses, bClassAdd, slots_, kClassSlots);
}

void TfrmCreatureLevelupWizard::lbClassesClick(TObject*) { EnableClassAdd(lbClasses, bClassAdd, slots_, kClassSlots); }

void TfrmCreatureLevelupWizard::DeleteClassSlot(int slot) {
    const int k = slot - 1;
    // Classes the creature has (their delete buttons hidden) can be neither removed nor moved.
    if (k < 1 || k >= kClassSlots || eClass[k]->Text().empty() || !bClassDelete[k]->Visible()) return;
    // Closes the gap: deleting slot 2 while slot 3 holds an added class moves that class and its
    // level into slot 2 and empties slot 3. Deleting slot 3 just empties it.
    const int next = k + 1;
    if (next < kClassSlots && !eClass[next]->Text().empty() && bClassDelete[next]->Visible()) {
        FillClassSlot(slots_[k], eClass[next]->Text(), udClassLevel[next]->Position());
        EmptyClassSlot(slots_[next]);
    } else {
        EmptyClassSlot(slots_[k]);
    }
    RefreshClassList();
}

void TfrmCreatureLevelupWizard::eClassLevelChange(TObject* sender) { KeepLevelDigits(sender); }

bool TfrmCreatureLevelupWizard::ApplyLevels() {
    TKRCreature* target = Target();
    if (target == nullptr) return false;
    std::unique_ptr<TKRCreatureInstance> placedCopy;
    std::unique_ptr<TKRCreatureTemplate> blueprintCopy;
    TKRCreature* copy = nullptr;
    // The copy has the target's own kind, and exactly one of the two pointers is set. The rules
    // take both and so know whether they work on a blueprint or a placed creature, which decides
    // how package items are stored.
    if (instance_ != nullptr) {
        placedCopy = std::make_unique<TKRCreatureInstance>(nullptr, nullptr);
        copy = placedCopy.get();
    } else {
        blueprintCopy = std::make_unique<TKRCreatureTemplate>();
        copy = blueprintCopy.get();
    }
    copy->Assign(*target);
    auto rules = std::make_unique<TCreatureListFiles>(blueprintCopy.get(), placedCopy.get());

    float hitPoints = 0.0f;
    bool failed = false;
    for (int slot = 0; slot < kClassSlots; ++slot) {
        if (eClass[slot]->Text().empty() || locked_[slot]) continue;
        const CExoString name = Narrow(eClass[slot]->Text());
        // Counted from the untouched target: a class at 5 with the up-down at 8 asks for 3 levels.
        // An unchanged slot gives 0 and is skipped.
        const int levels = udClassLevel[slot]->Position() - target->Classes[slot].Level;
        if (levels <= 0) continue;
        if (rules->LevelUpClass(name, levels, hitPoints, slot + 1) == 0) continue;
        // The loop goes on after a refusal, so one click on OK reports each slot that failed. The
        // message must be read now, as the next LevelUpClass call clears it.
        const CExoString text = FormatTlkString(kLevellingFailedText, levels, name, rules->GetMessageText());
        ShowMessageBox(this, text.Text(), FormatTlkString(kRefusalCaption).Text(), MB_OK | MB_ICONWARNING, nullptr);
        failed = true;
    }
    // The copy may hold some of the levels by now; leaving here drops it and the target stays as
    // it was.
    if (failed) return false;
    target->Assign(*copy);
    rules.reset();

    int total = 0;
    for (const TKRClass& slot : target->Classes)
        if (slot.ClassId >= 0) total += slot.Level;
    // The gain is summed over all slots as a fraction and rounded once, not per level: three
    // levels at 4.5 give 13.5 before rounding. The total passed along counts the levels of all
    // classes after levelling.
    ApplyLevelledHitPoints(*target, target->HitPoints + RoundAccumulatedHitPoints(hitPoints), total);
    target->CurrentHitPoints = target->HitPoints;
    return true;
}

// After a refusal the form stays open with its slots as they were, so the choice can be changed
// and tried again.
void TfrmCreatureLevelupWizard::bOKClick(TObject*) {
    if (ApplyLevels()) SetModalResult(mrOk);
}
