// The designer's own word list: a text file in the user folder, one word per line in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spelling {

// The longest word a list holds, in bytes.
inline constexpr size_t kMaxListedWordBytes = 100;

// The words of a list file's bytes, in file order. Empty lines and a line feed or CR LF at the
// ends of lines are allowed; nullopt when the bytes are not such a list: a line of invalid
// UTF-8, a control character, a blank inside a word, or a word over kMaxListedWordBytes.
std::optional<std::vector<std::string>> ParseWordList(std::string_view bytes);

// The file form of `words`, one per line ending in a line feed.
std::string FormatWordList(const std::vector<std::string>& words);

}  // namespace spelling
