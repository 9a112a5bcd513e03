// Private to the layer: edit masks "mask;save;blank", shared by mask edits and
// the in-place editor of grids.
#pragma once
#include <cstddef>
#include <vector>

#include "plat/ui/types.h"

namespace plat::ui {

// The mask body understands 0 9 # L l A a C c as input positions, \ before a
// literal, > < (and <> to end case conversion) and !. Every other character
// is a literal. The second field is "0" when literals are not saved with the
// text; the third field is the blank character (default '_').
class ParsedEditMask {
public:
    ParsedEditMask() = default;
    explicit ParsedEditMask(const UString& mask);

    // No mask: free text.
    bool Empty() const { return positions_.empty(); }
    bool SavesLiterals() const { return saveLiterals_; }
    char16_t Blank() const { return blank_; }
    // Positions of the edit text: literals and input positions.
    size_t Length() const { return positions_.size(); }
    bool IsLiteral(size_t pos) const { return pos < positions_.size() && positions_[pos].literal; }

    // True when `c` fits position `pos`; case conversion is applied to `c`.
    // A literal position takes only its own character. Without a mask every
    // character fits.
    bool Accepts(size_t pos, char16_t& c) const;
    // The first input position at or after `pos` (Length() when there is none),
    // and the last one before `pos` (npos when there is none).
    size_t NextInput(size_t pos) const;
    size_t PrevInput(size_t pos) const;
    // The edit text for a value given with or without literals: literals in
    // place, characters that do not fit shown as blanks.
    UString Format(const UString& value) const;
    // The text kept for an edit text: literals only when saved, blank
    // positions as spaces, trailing spaces dropped (with '!' leading ones too).
    UString Saved(const UString& editText) const;

private:
    struct Position {
        char16_t ch = 0;
        bool literal = false;
        int caseMode = 0;  // 1 upper, -1 lower
    };
    std::vector<Position> positions_;
    bool saveLiterals_ = true;
    bool trimLeading_ = false;
    char16_t blank_ = u'_';
};

}  // namespace plat::ui
