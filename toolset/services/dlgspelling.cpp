/*
 * Walks the misspelt words of a text and lets the user settle them one at a time.
 * CheckSpellingInteractively works on its own copy of the text: each round it asks the speller for
 * the misspelt words again, takes the next one past its offset, and either applies a remembered
 * replacement or opens a fresh TdlgSpelling for that word. The button pressed comes back as the
 * modal result and the typed replacement from the edit box, so both must be read before the dialog
 * is freed. The speller holds the ignore-all and change-all lists, which therefore outlast a
 * single text until they are cleared.
 */
#include "services/dlgspelling.h"

#include <algorithm>

#include "services/krtoptions.h"
#include "services/spelling/spelling.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The sentence around a word, at most this many characters each side.
constexpr size_t kContextReach = 40;

// The comparison before the subtraction keeps the unsigned start from wrapping below zero. In a
// text of 120 characters, a word at 100 of length 5 gives 60 to min(120, 145), so 60 characters; a
// word at 10 begins the context at 0. Line breaks and tabs become single spaces, so the excerpt
// fits a one-line edit box.
UString ContextOf(const UString& text, size_t start, size_t length) {
    const size_t from = start > kContextReach ? start - kContextReach : 0;
    const size_t to = std::min(text.size(), start + length + kContextReach);
    UString context = text.substr(from, to - from);
    for (char16_t& c : context)
        if (c < 0x20) c = u' ';
    return context;
}

}  // namespace

TdlgSpelling::TdlgSpelling(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgSpelling");
    SetCaption(u"Spelling");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(500);
    SetClientHeight(300);

    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetCaption(u"");
    pButtons->SetAlign(alRight);
    pButtons->SetWidth(136);
    pButtons->SetBevelOuter(bvNone);
    int top = 28;
    // Captures top by reference, so each call places its button 31 pixels under the previous one
    // (28, 59, 90 and so on) and the order of the calls is the order on screen.
    const auto button = [this, &top](const char* name, const char16_t* caption, int result) {
        TButton* b = New<TButton>(this, pButtons, name);
        b->SetBounds(4, top, 124, 25);
        top += 31;
        b->SetCaption(caption);
        b->SetModalResult(result);
        return b;
    };
    bChange = button("bChange", u"Change", chChange);
    bChange->SetDefault(true);
    bChangeAll = button("bChangeAll", u"Change All", chChangeAll);
    bIgnore = button("bIgnore", u"Ignore", chIgnore);
    bIgnoreAll = button("bIgnoreAll", u"Ignore All", chIgnoreAll);
    bAddToList = button("bAddToList", u"Add to Word List", chAddToList);
    bCancel = button("bCancel", u"Cancel", mrCancel);
    // mrCancel lies outside the Choice values, so the check handles it in its default branch.
    bCancel->SetCancel(true);

    pWord = New<TPanel>(this, this, "pWord");
    pWord->SetCaption(u"");
    pWord->SetAlign(alClient);
    pWord->SetBevelOuter(bvNone);
    // The word column: what was found and where, then the change and the suggestions.
    lNotFound = New<TLabel>(this, pWord, "lNotFound");
    lNotFound->SetBounds(8, 8, 348, 16);
    eContext = New<TEdit>(this, pWord, "eContext");
    eContext->SetBounds(8, 28, 348, 23);
    eContext->SetReadOnly(true);
    lChangeTo = New<TLabel>(this, pWord, "lChangeTo");
    lChangeTo->SetBounds(8, 62, 348, 16);
    lChangeTo->SetCaption(u"Change to:");
    eChangeTo = New<TEdit>(this, pWord, "eChangeTo");
    eChangeTo->SetBounds(8, 80, 348, 23);
    lSuggestions = New<TLabel>(this, pWord, "lSuggestions");
    lSuggestions->SetBounds(8, 114, 348, 16);
    lSuggestions->SetCaption(u"Suggestions:");
    lbSuggestions = New<TListBox>(this, pWord, "lbSuggestions");
    lbSuggestions->SetBounds(8, 132, 348, 160);
    lbSuggestions->OnClick = [this](TObject*) {
        const int index = lbSuggestions->ItemIndex();
        // With no row selected the index is negative and the typed text stays as it is.
        if (index >= 0) eChangeTo->SetText(lbSuggestions->Items().Get(index));
    };
    lbSuggestions->OnDblClick = [this](TObject*) {
        const int index = lbSuggestions->ItemIndex();
        if (index < 0) return;
        eChangeTo->SetText(lbSuggestions->Items().Get(index));
        // Set after the edit box is filled, because the check reads the replacement from that box
        // once the dialog closes.
        SetModalResult(chChange);
    };
}

// Meant for one call per dialog: an empty suggestion list disables the list box, and nothing here
// enables it again.
void TdlgSpelling::ShowWord(const UString& word, const UString& context, const std::vector<UString>& suggestions) {
    lNotFound->SetCaption(u"Not in the dictionary: " + word);
    eContext->SetText(context);
    lbSuggestions->Items().Clear();
    for (const UString& suggestion : suggestions) lbSuggestions->Items().Add(suggestion);
    if (!suggestions.empty()) {
        lbSuggestions->SetItemIndex(0);
        eChangeTo->SetText(suggestions.front());
    } else {
        lbSuggestions->Items().Add(u"(no suggestions)");
        // Disabled so that a click cannot copy the placeholder row into the edit box as a
        // replacement.
        lbSuggestions->SetEnabled(false);
        eChangeTo->SetText(word);
    }
}

TSpellingCheck CheckSpellingInteractively(plat::rtl::TComponent* owner, spelling::TKRTSpelling* speller,
                                          const UString& text, bool endsCheck) {
    TSpellingCheck check;
    check.text = text;
    // Without a usable speller the text comes back unchanged, with neither flag set.
    if (!speller || !speller->Available()) return check;
    size_t from = 0;
    // Each round changes the text or moves past a word; the bound only guards against a loop.
    for (size_t round = 0; !check.cancelled && round <= check.text.size(); ++round) {
        // Asked again every round because a replacement shifts the offsets of the words behind it.
        const std::vector<spelling::TextWord> misspelt = speller->Misspelt(std::u16string_view(check.text));
        // Takes the first match in list order, so walking the text from front to back relies on
        // Misspelt reporting words by position.
        const auto next = std::find_if(misspelt.begin(), misspelt.end(),
                                       [&](const spelling::TextWord& w) { return w.start >= from; });
        if (next == misspelt.end()) break;
        const spelling::TextWord word = *next;
        UString replacement;
        bool change = false;
        if (const std::u16string* all = speller->ChangeAllReplacement(word.word)) {
            replacement = *all;
            change = true;
        } else {
            auto* dialog = new TdlgSpelling(owner);
            std::vector<UString> suggestions = speller->Suggest(word.word);
            dialog->ShowWord(word.word, ContextOf(check.text, word.start, word.length), suggestions);
            const int choice = dialog->ShowModal();
            // Read before Free, since it comes from the dialog's own edit box.
            replacement = dialog->Replacement();
            dialog->Free();
            switch (choice) {
            case TdlgSpelling::chChange: change = true; break;
            case TdlgSpelling::chChangeAll:
                speller->ChangeAll(word.word, replacement);
                change = true;
                break;
            case TdlgSpelling::chIgnore: break;
            case TdlgSpelling::chIgnoreAll: speller->IgnoreAll(word.word); break;
            case TdlgSpelling::chAddToList: speller->AddToWordList(word.word); break;
            // Cancel or closing the dialog ends the loop, but replacements already made stay in
            // the returned text.
            default: check.cancelled = true; break;
            }
        }
        // Pressing Change with the word left as it was counts as no change.
        if (change && replacement != word.word) {
            check.text.replace(word.start, word.length, replacement);
            check.changed = true;
            // Continues behind the inserted text, so a replacement is not itself offered for
            // checking: a word at 10 replaced by 5 characters resumes at 15, whatever its old
            // length.
            from = word.start + replacement.size();
        } else {
            from = word.start + word.length;
        }
    }
    // Runs after a cancelled check too, and a missing options object counts as the option being
    // on.
    if (endsCheck && (!KRTOptions || KRTOptions->ClearIgnoreChangeAllLists)) speller->ClearCheckLists();
    return check;
}

// A null result means no checking, and CheckSpellingInteractively accepts it as such.
spelling::TKRTSpelling* EditorSpeller() {
    if (!KRTOptions || !KRTOptions->EnableSpellCheck) return nullptr;
    spelling::TKRTSpelling* speller = spelling::Speller();
    return speller && speller->Available() ? speller : nullptr;
}
