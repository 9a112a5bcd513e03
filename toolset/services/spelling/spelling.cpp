/*
 * Splits UTF-16 text into words and checks them against a Hunspell dictionary, the user's word
 * list and the ignore and change lists of a check. Open only finds the dictionary files; Engine
 * loads them at the first look-up or suggestion and adds the words queued until then. LoadWordList
 * fills the list that Open queues for the engine, so it has to run before Open for those words to
 * reach it. Text goes to Hunspell in the dictionary's own encoding, and its suggestions are
 * converted back.
 */
#include "services/spelling/spelling.h"

#include <hunspell.hxx>
#include <iconv.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "plat/sys/codepage.h"
#include "services/spelling/wordlist.h"

namespace spelling {

namespace {

// Hunspell refuses longer words; suggestions for long ones take long and help nobody.
constexpr size_t kMaxCheckedWord = 100;
constexpr size_t kMaxSuggestedWord = 40;
// The longest angle-bracket token; a '<' without its '>' that soon is punctuation.
constexpr size_t kMaxToken = 64;

// Latin, Greek and Cyrillic ranges. The exclusions are signs that lie among the letters: the
// multiplication and division signs, the Greek question mark and the Greek raised dot.
bool IsLetter(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
    return (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) || (c >= 0x400 && c <= 0x52F) ||
           (c >= 0x1E00 && c <= 0x1EFF);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The straight apostrophe and the typographic one.
bool IsApostrophe(char16_t c) { return c == u'\'' || c == 0x2019; }

// Covers ASCII and Latin-1, where a small letter lies 32 above its capital, as 0xC9 and 0xE9. Any
// other character comes back unchanged, so Greek and Cyrillic capitals are not lowered.
char16_t LowerLetter(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    return c;
}

// `text` from one encoding to another; false on any character the target cannot hold.
bool Convert(const char* to, const char* from, const std::string& text, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Room for four bytes for each input byte and a little more; if that were too small, iconv
    // would fail and the result be false.
    std::string buffer(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return false;
    buffer.resize(buffer.size() - outLeft);
    // Assigned only once the conversion is complete, which lets callers pass the same string as
    // `text` and `out`.
    out = std::move(buffer);
    return true;
}

// Not owned; a speller takes itself out when it is destroyed.
TKRTSpelling* gSpeller = nullptr;

}  // namespace

// Positions and lengths count UTF-16 units of `text`. "don't <Name> 2nd" gives the single word
// "don't" at 0 with length 5: the token is skipped, and so is any run that holds a digit.
std::vector<TextWord> SplitWords(std::u16string_view text) {
    std::vector<TextWord> words;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char16_t c = text[i];
        if (c == u'<') {
            // A token of the game's texts stands whole and is never a word.
            size_t close = i + 1;
            // The game's tokens hold no blank: "a < b and c > d" is text.
            while (close < n && close - i <= kMaxToken && text[close] != u'>' && text[close] != u'<' &&
                   text[close] != u' ' && text[close] != u'\t' && text[close] != u'\n' && text[close] != u'\r')
                ++close;
            // "<>" is no token. When this fails only the "<" is passed over, so in "<b c" both "b"
            // and "c" are still checked.
            if (close < n && text[close] == u'>' && close > i + 1) {
                i = close + 1;
                continue;
            }
            ++i;
            continue;
        }
        if (!IsLetter(c) && !IsDigit(c)) {
            ++i;
            continue;
        }
        // A run of letters and digits, with apostrophes between letters.
        size_t end = i;
        bool digits = false;
        while (end < n) {
            // An apostrophe joins only when a letter follows, so "don't" is one word while the
            // closing quote in 'dogs' ends the word.
            const char16_t d = text[end];
            if (IsLetter(d)) ++end;
            else if (IsDigit(d)) digits = true, ++end;
            else if (IsApostrophe(d) && end + 1 < n && IsLetter(text[end + 1]) && end > i) ++end;
            else break;
        }
        // The run is stepped over either way; with a digit in it, it is just not reported.
        if (!digits) words.push_back({i, end - i, std::u16string(text.substr(i, end - i))});
        i = end;
    }
    return words;
}

// An empty name for any other language makes Open fail.
std::string DictionaryName(int32_t language) {
    switch (language) {
    case 0: return "en_US";
    case 1: return "fr_FR";
    case 2: return "de_DE";
    case 3: return "it_IT";
    case 4: return "es_ES";
    default: return "";
    }
}

std::vector<std::string> DictionaryFolders() {
    std::vector<std::string> folders;
    // The variable replaces the default folder rather than adding to it; set but empty, it leaves
    // no folder at all.
    if (const char* path = std::getenv("KRT_HUNSPELL_PATH")) {
        std::string list = path;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            // Skips the empty parts that doubled, leading or trailing colons leave.
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return folders;
    }
    folders.push_back("/usr/share/hunspell");
    return folders;
}

TKRTSpelling::TKRTSpelling() = default;
TKRTSpelling::~TKRTSpelling() {
    // Another speller may have been set since, and that one must stay.
    if (gSpeller == this) gSpeller = nullptr;
}

// Forgets the previous dictionary first, so after a failure no old engine answers for the new
// language.
bool TKRTSpelling::Open(int32_t language, const std::vector<std::string>& folders) {
    engine_.reset();
    encoding_.clear();
    affixPath_.clear();
    dictionaryPath_.clear();
    engineWords_.clear();
    const std::string name = DictionaryName(language);
    if (name.empty()) return false;
    for (const std::string& folder : folders) {
        const std::string base = folder + "/" + name;
        std::ifstream aff(base + ".aff"), dic(base + ".dic");
        // The first folder holding both files in readable form wins; one file alone is passed
        // over.
        if (!aff || !dic) continue;
        affixPath_ = base + ".aff";
        dictionaryPath_ = base + ".dic";
        // All listed words are queued again, because the engine that knew them is gone.
        for (const std::u16string& word : userWords_) engineWords_.push_back(plat::sys::Utf16ToUtf8(word));
        return true;
    }
    return false;
}

// Null while no dictionary is open. Loading waits until here, so opening a language costs little
// when nothing is ever checked.
Hunspell* TKRTSpelling::Engine() const {
    if (engine_ || affixPath_.empty()) return engine_.get();
    engine_ = std::make_unique<Hunspell>(affixPath_.c_str(), dictionaryPath_.c_str());
    encoding_ = engine_->get_dict_encoding();
    if (encoding_.empty()) encoding_ = "ISO-8859-1";
    for (const std::string& word : engineWords_) engine_->add(word);
    // From now on AddToWordList hands new words to the engine directly.
    engineWords_.clear();
    return engine_.get();
}

void TKRTSpelling::LoadWordList(const std::string& hostPath, const std::function<void(const std::string&)>& report) {
    // Kept even when the file does not exist yet, so that the first added word creates it.
    wordListPath_ = hostPath;
    userWords_.clear();
    userWordOrder_.clear();
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return;
    std::stringstream bytes;
    bytes << in.rdbuf();
    in.close();
    const std::optional<std::vector<std::string>> words = ParseWordList(bytes.str());
    if (!words) {
        // Kept beside, never overwritten: the designer may mend it by hand.
        const std::string backup = hostPath + ".bak";
        // Makes way for the new backup; only the latest damaged list is kept.
        std::remove(backup.c_str());
        const bool moved = std::rename(hostPath.c_str(), backup.c_str()) == 0;
        if (report) {
            report(moved ? "The spelling word list " + hostPath + " is damaged and was not read; it was kept as " + backup +
                               " and a new, empty list is used."
                         : "The spelling word list " + hostPath +
                               " is damaged and was not read; it could not be moved aside, so words added now are not saved.");
        }
        // With an empty path AddToWordList writes nothing, which protects the damaged file still
        // lying there.
        if (!moved) wordListPath_.clear();
        return;
    }
    for (const std::string& word : *words) {
        const std::u16string wide = plat::sys::Utf8ToUtf16(word);
        // The set answers look-ups and the vector keeps the order for saving; a repeated word
        // enters both once.
        if (userWords_.insert(wide).second) userWordOrder_.push_back(word);
    }
}

// A word that is too long, or that the dictionary's encoding cannot hold, counts as unknown. The
// engine is used unchecked, so a dictionary must be open; Correct asks Available first.
bool TKRTSpelling::Lookup(std::u16string_view word) const {
    if (word.size() > kMaxCheckedWord) return false;
    std::string bytes = plat::sys::Utf16ToUtf8(word);
    Hunspell* engine = Engine();
    if (encoding_ != "UTF-8" && !Convert(encoding_.c_str(), "UTF-8", bytes, bytes)) return false;
    return engine->spell(bytes);
}

bool TKRTSpelling::Correct(std::u16string_view word) const {
    // Without a dictionary everything passes, so no text is marked wrong for want of one.
    if (!Available()) return true;
    const std::u16string key(word);
    if (userWords_.count(key) || ignoreAll_.count(key)) return true;
    if (!key.empty()) {
        // A listed word at the start of a sentence.
        std::u16string lower = key;
        // Works one way only: a listed "sword" also accepts "Sword", but a listed "Paris" does not
        // accept "paris".
        lower[0] = LowerLetter(lower[0]);
        if (userWords_.count(lower) || ignoreAll_.count(lower)) return true;
    }
    return Lookup(word);
}

// Words with a change-all replacement are returned even when spelt correctly, so that the caller
// meets them and can replace them.
std::vector<TextWord> TKRTSpelling::Misspelt(std::u16string_view text) const {
    std::vector<TextWord> misspelt;
    if (!Available()) return misspelt;
    for (TextWord& word : SplitWords(text))
        if (changeAll_.count(word.word) || !Correct(word.word)) misspelt.push_back(std::move(word));
    return misspelt;
}

// The converted text lives only for this call, which is enough because each TextWord holds its own
// copy of the word. Positions refer to the converted text.
std::vector<TextWord> TKRTSpelling::Misspelt(std::string_view ansiText) const {
    if (!Available()) return {};
    return Misspelt(std::u16string_view(plat::sys::AnsiToUtf16(ansiText)));
}

// Includes correctly spelt words that have a change-all replacement.
int32_t TKRTSpelling::CountErrors(std::string_view ansiText) const {
    return static_cast<int32_t>(Misspelt(ansiText).size());
}

// Empty without a dictionary, and for words that are empty, longer than kMaxSuggestedWord or
// outside the dictionary's encoding. Otherwise Hunspell's order is kept and the first `limit`
// usable suggestions are returned.
std::vector<std::u16string> TKRTSpelling::Suggest(std::u16string_view word, size_t limit) const {
    std::vector<std::u16string> suggestions;
    if (!Available() || word.empty() || word.size() > kMaxSuggestedWord) return suggestions;
    Hunspell* engine = Engine();
    std::string bytes = plat::sys::Utf16ToUtf8(word);
    if (encoding_ != "UTF-8" && !Convert(encoding_.c_str(), "UTF-8", bytes, bytes)) return suggestions;
    for (std::string& found : engine->suggest(bytes)) {
        // A suggestion that cannot be converted is passed over; the others still count.
        if (encoding_ != "UTF-8" && !Convert("UTF-8", encoding_.c_str(), found, found)) continue;
        std::u16string wide = plat::sys::Utf8ToUtf16(found);
        // Only what the game's code page can hold is offered.
        if (plat::sys::AnsiToUtf16(plat::sys::Utf16ToAnsi(wide, '\x01')) != wide) continue;
        suggestions.push_back(std::move(wide));
        if (suggestions.size() >= limit) break;
    }
    return suggestions;
}

// Kept apart from the word list: it is never saved, and ClearCheckLists drops it.
void TKRTSpelling::IgnoreAll(std::u16string_view word) { ignoreAll_.insert(std::u16string(word)); }

// A second replacement for the same word overwrites the first.
void TKRTSpelling::ChangeAll(std::u16string_view word, std::u16string_view replacement) {
    changeAll_[std::u16string(word)] = std::u16string(replacement);
}

// The pointer leads into changeAll_, so it should be used before the next ChangeAll or
// ClearCheckLists.
const std::u16string* TKRTSpelling::ChangeAllReplacement(std::u16string_view word) const {
    const auto found = changeAll_.find(std::u16string(word));
    return found == changeAll_.end() ? nullptr : &found->second;
}

// False means the word was not saved; it is still accepted for as long as this list stays loaded.
// An empty or already listed word gives true without writing.
bool TKRTSpelling::AddToWordList(std::u16string_view word) {
    const std::u16string key(word);
    if (key.empty() || !userWords_.insert(key).second) return true;
    const std::string utf8 = plat::sys::Utf16ToUtf8(word);
    userWordOrder_.push_back(utf8);
    // A loaded engine learns the word at once; otherwise it is queued, but only with a dictionary
    // open, since Open queues the whole list itself.
    if (engine_) engine_->add(utf8);
    else if (Available()) engineWords_.push_back(utf8);
    if (wordListPath_.empty()) return false;
    // Written whole to a new file first, so a failed write leaves the old list.
    const std::string temporary = wordListPath_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << FormatWordList(userWordOrder_);
        // Flushing here brings out write errors, such as a full disk, while the old list is still
        // in place.
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The inner block has closed the file by now. On POSIX systems the rename replaces the old
    // list in one step.
    return std::rename(temporary.c_str(), wordListPath_.c_str()) == 0;
}

// Ends the choices made for one check; the user's word list stays.
void TKRTSpelling::ClearCheckLists() {
    ignoreAll_.clear();
    changeAll_.clear();
}

// Null until SetSpeller is called and again after the set speller is destroyed, so callers must
// test it.
TKRTSpelling* Speller() { return gSpeller; }
void SetSpeller(TKRTSpelling* speller) { gSpeller = speller; }

}  // namespace spelling
