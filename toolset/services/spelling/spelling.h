// The spell checker of the editor: the game's texts split into words, each looked up in the
// Hunspell dictionary of the editing language, in the designer's own word list and in the
// ignore-all list of the current check. The conversation editor, the localized-string boxes
// and the Build's spell-check pass share the one instance the main window opens at start-up.
//
// Texts arrive in the game's code page (the talk table's) and are converted to UTF-16 for
// splitting and to the dictionary's encoding for the look-up; word positions are UTF-16
// offsets into the text, as the edit controls count. Angle-bracket tokens ("<FirstName>"),
// words holding digits and anything that is not a letter are never reported.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Hunspell;

namespace spelling {

// The designer's own word list in the user folder.
inline constexpr char kWordListFileName[] = "spellingwords.txt";

// One word of a text: where it stands (UTF-16 units) and what it is.
struct TextWord {
    size_t start = 0, length = 0;
    std::u16string word;
    bool operator==(const TextWord&) const = default;
};

// The words of `text` that a dictionary is asked about, in order.
std::vector<TextWord> SplitWords(std::u16string_view text);

// The Hunspell dictionary name of a talk-table language (0 English, 1 French, 2 German,
// 3 Italian, 4 Spanish); empty for a language without one.
std::string DictionaryName(int32_t language);

// The folders searched for dictionaries: $KRT_HUNSPELL_PATH (colon-separated) when set, else
// the system's Hunspell folder.
std::vector<std::string> DictionaryFolders();

class TKRTSpelling {
public:
    TKRTSpelling();
    ~TKRTSpelling();
    TKRTSpelling(const TKRTSpelling&) = delete;
    TKRTSpelling& operator=(const TKRTSpelling&) = delete;

    // Opens the dictionary of `language` from the first folder that holds both of its files;
    // false (and unavailable) when the language has none or no folder holds it. The dictionary
    // is read when a word is first looked up: start-up only finds its files.
    bool Open(int32_t language, const std::vector<std::string>& folders = DictionaryFolders());
    bool Available() const { return !affixPath_.empty(); }
    // The opened dictionary's files, for the message of a failed or missing one.
    const std::string& DictionaryPath() const { return dictionaryPath_; }

    // Reads the designer's word list (host path). A file that is not a word list is moved
    // aside as "<path>.bak" and an empty list is used; `report` gets one line saying so.
    // A missing file is an empty list.
    void LoadWordList(const std::string& hostPath, const std::function<void(const std::string&)>& report = {});
    const std::string& WordListPath() const { return wordListPath_; }
    const std::set<std::u16string>& Words() const { return userWords_; }

    // True when `word` is spelt correctly: in the dictionary, the word list or the
    // ignore-all list. Always true while unavailable.
    bool Correct(std::u16string_view word) const;
    // The misspelt words of a text in the game's code page (of any bytes and any length);
    // words with a change-all replacement included. Empty while unavailable.
    std::vector<TextWord> Misspelt(std::string_view ansiText) const;
    std::vector<TextWord> Misspelt(std::u16string_view text) const;
    // The spelling error count of a text, for the Build's test.
    int32_t CountErrors(std::string_view ansiText) const;
    // The dictionary's suggestions for a misspelt word, best first, at most `limit`.
    std::vector<std::u16string> Suggest(std::u16string_view word, size_t limit = 10) const;

    // The choices of an interactive check.
    void IgnoreAll(std::u16string_view word);
    void ChangeAll(std::u16string_view word, std::u16string_view replacement);
    // The change-all replacement of a word, or null.
    const std::u16string* ChangeAllReplacement(std::u16string_view word) const;
    // Adds the word to the designer's list and writes the list; false when it could not be
    // written (the word is still accepted for this session).
    bool AddToWordList(std::u16string_view word);
    // Empties the ignore-all and change-all lists (after a check, by "ClearIgnoreChangeAllLists").
    void ClearCheckLists();

private:
    bool Lookup(std::u16string_view word) const;
    // The opened dictionary, read on the first call; null while unavailable.
    Hunspell* Engine() const;
    mutable std::unique_ptr<Hunspell> engine_;
    mutable std::string encoding_;  // the dictionary's, as iconv names it; set with the engine
    std::string affixPath_;          // empty while unavailable
    std::string dictionaryPath_;
    // The words given to the dictionary while it was not read yet, in order.
    mutable std::vector<std::string> engineWords_;
    std::string wordListPath_;
    std::set<std::u16string> userWords_;
    std::vector<std::string> userWordOrder_;  // as in the file, UTF-8
    std::set<std::u16string> ignoreAll_;
    std::map<std::u16string, std::u16string> changeAll_;
};

// The editor's one spell checker, made by the main window; null before.
TKRTSpelling* Speller();
void SetSpeller(TKRTSpelling* speller);

}  // namespace spelling
