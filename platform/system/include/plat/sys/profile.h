// Private-profile (ini) files: one engine for every ini reader and writer.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::sys {

// Value of `key` in `section` (names ignore case, first match wins), trimmed,
// one enclosing pair of quotes removed, at most `maxChars` characters.
// False when the key is missing (out = def without trailing blanks) or empty.
bool ProfileRead(std::string_view file, std::string_view section, std::string_view key,
                 std::string& out, std::string_view def = "", size_t maxChars = 255);
// Replaces the key in place, or adds it at the end of its section, or adds the
// section at the end of the file, or creates the file. Null `value` deletes
// the key. Every other byte stays; written through a temporary file.
bool ProfileWrite(std::string_view file, std::string_view section, std::string_view key,
                  const std::string* value);
bool ProfileEraseSection(std::string_view file, std::string_view section);
std::vector<std::string> ProfileKeys(std::string_view file, std::string_view section);
std::vector<std::string> ProfileSections(std::string_view file);

// Holds one file in memory while it lives: every profile call on that file name reads and edits
// the held text (no stat, no open), and the destructor stores the text once, through the same
// temporary file and rename, when it differs from what was read. A caller that reads and writes
// many keys in a row so touches the disk at most once. Sessions do not nest on one file; a second
// session on a held file holds nothing.
class ProfileSession {
public:
    explicit ProfileSession(std::string_view file);
    ~ProfileSession();
    ProfileSession(const ProfileSession&) = delete;
    ProfileSession& operator=(const ProfileSession&) = delete;
    // False when the final store failed (the file keeps what it had).
    bool Commit();

private:
    std::string file_;
    std::string host_;
    bool holding_ = false;
};

// Key and value pairs, in the order of their lines.
using ProfileEntries = std::vector<std::pair<std::string, std::string>>;
// Every key line of `section` in file order: the key as written and its value as ProfileRead
// gives it, uncut. One pass over the file, for readers of a whole section.
ProfileEntries ProfileSectionValues(std::string_view file, std::string_view section);
// Writes each entry as ProfileWrite would, one after the other, in one pass and one store: a key
// already in the section is replaced in place, the others follow its last key line in the order
// given (a key given twice keeps its first place and its last value).
bool ProfileWriteKeys(std::string_view file, std::string_view section, const ProfileEntries& entries);

}  // namespace plat::sys
