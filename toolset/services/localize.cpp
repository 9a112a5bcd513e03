/*
 * Replaces the design texts of a form or frame with talk-table texts. LocalizeControls walks the
 * control tree, then the menus and action lists each windowed control owns, and uses every
 * component's Tag as the index of its row in the table. Menu items and actions keep their keyboard
 * letter through KeepAccessLetter, and form captions are cleaned by WindowTitle.
 */
#include "services/localize.h"
#include "services/windowtitle.h"

#include "plat/rtl/sysutils.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

UString Tlk(int32_t strRef) {
    CExoString text = GetTlkString(static_cast<uint32_t>(strRef));
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

UString HintOf(const LocalizationEntry& row) { return Tlk(row.ShortHintStrRef) + u"|" + Tlk(row.LongHintStrRef); }

// A -1 caption StrRef keeps the design caption, and a row whose two hint StrRefs are -1 keeps
// the design hint; a single -1 half reads as an empty half.
bool HasCaption(const LocalizationEntry& row) { return row.CaptionStrRef != -1; }
bool HasHint(const LocalizationEntry& row) { return row.ShortHintStrRef != -1 || row.LongHintStrRef != -1; }

// A Tag of -1 leaves the control untouched, charset included. A Tag of 0, the untagged case, is
// changed to 1 for good, so row 1 serves all untagged controls.
void LocalizeControl(TControl* control, const LocalizationEntry* table) {
    if (control->Tag() == -1) return;
    if (control->Tag() == 0) control->SetTag(1);
    const LocalizationEntry& row = table[control->Tag()];
    control->Font().SetCharset(FontCharset);
    if (HasCaption(row)) {
        const UString text = Tlk(row.CaptionStrRef);
        control->SetText(control->Is<TCustomForm>() ? WindowTitle(text) : text);
    }
    if (HasHint(row)) control->SetHint(HintOf(row));
}

// Folds A to Z only; other letters, such as accented ones, match only in the same case.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Recurses into sub-items with the same table. A Tag of -1 returns before the loop, so it keeps
// the whole submenu below the item as designed.
void LocalizeMenuItem(TMenuItem* item, const LocalizationEntry* table) {
    if (item->Tag() == -1) return;
    if (item->Tag() == 0) item->SetTag(1);
    if (item->Caption() == u"-") return;  // a separator keeps its caption and sub-items
    const LocalizationEntry& row = table[item->Tag()];
    if (HasCaption(row)) item->SetCaption(KeepAccessLetter(item->Caption(), Tlk(row.CaptionStrRef)));
    if (HasHint(row)) item->SetHint(HintOf(row));
    for (int i = 0; i < item->Count(); ++i) LocalizeMenuItem(item->Items(i), table);
}

void LocalizeAction(TAction* action, const LocalizationEntry* table) {
    if (action->Tag() == 0) action->SetTag(1);
    if (action->Tag() < 0) return;
    const LocalizationEntry& row = table[action->Tag()];
    if (HasCaption(row)) action->SetCaption(KeepAccessLetter(action->Caption(), Tlk(row.CaptionStrRef)));
    if (HasHint(row)) action->SetHint(HintOf(row));
}

}  // namespace

// With the design "&Open", the text "Reopen" becomes "Re&open": the first match counts, in either
// case. A text that lacks the letter is returned unchanged and so has no access key.
UString KeepAccessLetter(const UString& design, const UString& text) {
    const char16_t letter = AccessKeyOf(design);
    if (letter == 0 || AccessKeyOf(text) != 0) return text;
    for (size_t i = 0; i < text.size(); ++i)
        if (Lower(text[i]) == Lower(letter)) return text.substr(0, i) + u"&" + text.substr(i);
    return text;
}

UString WindowTitle(const UString& caption) {
    // A window's title shares its text with the command that opens it, but it is no command: no
    // mnemonic and no ellipsis promising a dialog.
    UString title = StripHotkey(caption);
    // The spaces go last because removing the ellipsis can expose them: "Save As ..." ends as
    // "Save As".
    if (title.size() >= 3 && title.compare(title.size() - 3, 3, u"...") == 0) title.resize(title.size() - 3);
    else if (!title.empty() && title.back() == u'\u2026') title.pop_back();
    while (!title.empty() && title.back() == u' ') title.pop_back();
    return title;
}

// A windowed child becomes the root of its own call, so menus and action lists owned at deeper
// levels are reached too.
void LocalizeControls(TWinControl* root, const LocalizationEntry* table) {
    if (!root || !table) return;
    LocalizeControl(root, table);
    for (int i = 0; i < root->ControlCount(); ++i) {
        TControl* child = root->Controls(i);
        // Only child frames are skipped; a frame passed as the root is localised, which is how it
        // handles itself.
        if (!child || child->Is<TFrame>()) continue;
        if (auto* windowed = dynamic_cast<TWinControl*>(child)) LocalizeControls(windowed, table);
        LocalizeControl(child, table);
    }
    // Menus and action lists are owned components and not child controls, so the loop above
    // doesn't meet them.
    for (int i = 0; i < root->ComponentCount(); ++i) {
        plat::rtl::TComponent* component = root->Components(i);
        if (auto* menu = dynamic_cast<TMenu*>(component)) {
            for (int k = 0; k < menu->Items()->Count(); ++k) LocalizeMenuItem(menu->Items()->Items(k), table);
        } else if (auto* list = dynamic_cast<TActionList*>(component)) {
            for (int k = 0; k < list->ActionCount(); ++k)
                if (auto* action = dynamic_cast<TAction*>(list->Actions(k))) LocalizeAction(action, table);
        }
    }
}
