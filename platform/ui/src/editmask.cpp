/*
 * Parses an edit mask once into a flat list of positions and answers later questions from that
 * list. Case switches and escapes are resolved while parsing, so each position can be tested on
 * its own, in whatever order the editor visits them. Format turns a stored value into edit text of
 * the mask's full length, and Saved turns edit text back into the value to keep. An empty list
 * means free text, which passes through unchanged.
 */
#include "editmask.h"

#include <algorithm>

namespace plat::ui {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Counts every code unit from 0xC0 up as a letter, so accented and non-Latin text passes without a
// Unicode table.
bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0; }

}  // namespace

ParsedEditMask::ParsedEditMask(const UString& mask) {
    UString body = mask;
    size_t semi = mask.find(u';');
    if (semi != UString::npos) {
        body = mask.substr(0, semi);
        UString rest = mask.substr(semi + 1);
        if (!rest.empty()) saveLiterals_ = rest[0] != u'0';
        size_t semi2 = rest.find(u';');
        if (semi2 != UString::npos && semi2 + 1 < rest.size()) blank_ = rest[semi2 + 1];
    }
    int caseMode = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        char16_t m = body[i];
        if (m == u'>') { caseMode = 1; continue; }
        if (m == u'<') {
            // The pair is consumed together, or its > would switch to upper case: >L<l<>a gives L
            // upper, l lower and a unchanged.
            if (i + 1 < body.size() && body[i + 1] == u'>') { caseMode = 0; ++i; }
            else caseMode = -1;
            continue;
        }
        if (m == u'!') { trimLeading_ = true; continue; }
        Position p;
        p.caseMode = caseMode;
        if (m == u'\\') {
            if (++i >= body.size()) break;
            p.ch = body[i];
            p.literal = true;
        } else {
            p.ch = m;
            p.literal = !(m == u'0' || m == u'9' || m == u'#' || m == u'L' || m == u'l' || m == u'A' || m == u'a' ||
                          m == u'C' || m == u'c');
        }
        positions_.push_back(p);
    }
}

// Writes to c only when the character fits an input position, and converts only a-z and A-Z.
bool ParsedEditMask::Accepts(size_t pos, char16_t& c) const {
    if (positions_.empty()) return true;
    if (pos >= positions_.size()) return false;
    const Position& p = positions_[pos];
    if (p.literal) return c == p.ch;
    bool ok = true;
    switch (p.ch) {
        case u'0': ok = IsDigit(c); break;
        case u'9': ok = IsDigit(c) || c == u' '; break;
        case u'#': ok = IsDigit(c) || c == u'+' || c == u'-' || c == u' '; break;
        case u'L': case u'l': ok = IsAlpha(c); break;
        case u'A': case u'a': ok = IsAlpha(c) || IsDigit(c); break;
        default: ok = true; break;  // C c
    }
    if (ok && p.caseMode == 1 && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (ok && p.caseMode == -1 && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return ok;
}

size_t ParsedEditMask::NextInput(size_t pos) const {
    while (pos < positions_.size() && positions_[pos].literal) ++pos;
    return std::min(pos, positions_.size());
}

size_t ParsedEditMask::PrevInput(size_t pos) const {
    while (pos > 0) {
        --pos;
        if (pos < positions_.size() && !positions_[pos].literal) return pos;
    }
    return UString::npos;
}

// Mask and value advance separately. With mask 00/00 both 1234 and 12/34 give 12/34: a literal
// consumes a value character only when it matches, while an input position uses up the next one
// even if it does not fit.
UString ParsedEditMask::Format(const UString& value) const {
    if (positions_.empty()) return value;
    UString out;
    size_t j = 0;
    for (size_t pos = 0; pos < positions_.size(); ++pos) {
        const Position& p = positions_[pos];
        if (p.literal) {
            // A value saved with its literals carries them here.
            if (j < value.size() && value[j] == p.ch) ++j;
            out += p.ch;
            continue;
        }
        char16_t c = j < value.size() ? value[j++] : blank_;
        if (c == u' ' || c == blank_ || !Accepts(pos, c)) c = blank_;
        out += c;
    }
    return out;
}

// With mask 00/00 and blank _, the text 1_/__ becomes "1 /" with literals saved and "1" without
// them.
UString ParsedEditMask::Saved(const UString& editText) const {
    if (positions_.empty()) return editText;
    UString out;
    for (size_t pos = 0; pos < positions_.size() && pos < editText.size(); ++pos) {
        if (positions_[pos].literal) {
            if (saveLiterals_) out += editText[pos];
        } else {
            out += editText[pos] == blank_ ? u' ' : editText[pos];
        }
    }
    size_t end = out.find_last_not_of(u' ');
    out.erase(end == UString::npos ? 0 : end + 1);
    if (trimLeading_) out.erase(0, std::min(out.find_first_not_of(u' '), out.size()));
    return out;
}

}  // namespace plat::ui
