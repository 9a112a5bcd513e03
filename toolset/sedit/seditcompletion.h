// Code completion without its popup: the word at the caret, the closest
// entry of a sorted name list, and replacing the word as one user edit.
#pragma once
#include <functional>
#include <string>

#include "plat/rtl/strings.h"
#include "sedit/seditmodel.h"

// The word around or left of the caret of a control.
struct TSEditCompletionWord {
    int Start = 0, End = -1;  // columns, inclusive
    bool Present = false;     // a word is there, so completion replaces it
    std::u16string Text;      // what the list is matched against
};

// Leading characters in which two texts agree exactly.
int CountMatchingCharacters(const std::u16string& a, const std::u16string& b);
// Index of the entry of a sorted list closest to the word; -1 for none.
// Compares in the list box's order (locale-free).
int FindClosestMatch(const std::u16string& word, const plat::rtl::TStrings* list);
TSEditCompletionWord CompletionWordAtCaret(const TSEditModel& target);
// Replaces the word (or inserts at the caret when none) as one user edit:
// one undo record, the modified flag and the change event.
void ReplaceWordAtCaret(TSEditModel& target, const TSEditCompletionWord& word, const std::u16string& text);
