/*
 * Broadcasts a text to registered controls and string lists, and swaps the screen cursor for a
 * scope. Targets are added first; Post then optionally shows a box, sets the text of the controls
 * and appends the lines to the lists.
 */
#include "services/messagequeue.h"

#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"

TMessageQueue::~TMessageQueue() {
    // Only the records are deleted; the string lists they point to belong to others.
    for (TMessageStringList* record : stringLists_) delete record;
}

void TMessageQueue::AddControl(plat::rtl::TObject* target) {
    if (target) controls_.push_back(target);
}

void TMessageQueue::AddStringList(plat::rtl::TStrings* strings, int32_t maxLines) {
    if (!strings) return;
    stringLists_.push_back(new TMessageStringList{strings, maxLines});
}

void TMessageQueue::Post(const CExoString& text, bool showBox) {
    plat::ui::UString wide = plat::rtl::ToUString(text.Text() ? text.Text() : "");
    if (showBox) plat::ui::MessageBox(nullptr, wide, plat::ui::UString(), plat::ui::MB_OK);
    plat::rtl::TStringList lines;
    // Splits the text, so a post of two lines adds two entries to a list.
    lines.SetText(wide);
    for (plat::rtl::TObject* target : controls_) {
        // The first of the two kinds found up the class chain decides.
        for (const plat::rtl::TClassInfo* c = &target->ClassType(); c; c = c->parent) {
            if (std::string_view(c->name) == "TControl") {
                static_cast<plat::ui::TControl*>(target)->SetText(wide);
                break;
            }
            if (std::string_view(c->name) == "TStatusPanel") break;  // no status panels in this layer yet
        }
    }
    for (TMessageStringList* record : stringLists_) {
        record->Strings->AddStrings(lines);
        // Drops the oldest lines: with MaxLines 3, a list of 2 that receives 2 loses its first. A
        // limit of 0 empties the list.
        if (record->MaxLines >= 0)
            while (record->Strings->Count() > record->MaxLines) record->Strings->Delete(0);
    }
}

TMousePtr::TMousePtr(plat::ui::TCursor cursor) {
    SavedCursor = plat::ui::Screen ? plat::ui::Screen->Cursor() : plat::ui::crDefault;
    if (plat::ui::Screen) plat::ui::Screen->SetCursor(cursor);
}

TMousePtr::~TMousePtr() {
    if (plat::ui::Screen) plat::ui::Screen->SetCursor(SavedCursor);
}
