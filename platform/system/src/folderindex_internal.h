// Per-folder indexes of case-folded names behind the case-insensitive resolution.
//
// A folder's listing is read once and every name folded once; look-ups are by hash. The process
// notes each name it makes or removes through the layer. A miss is answered from the index only
// while nothing can have changed behind it: the folder's identity and change stamps (device,
// inode, mtime and ctime to the nanosecond) are those the index was taken at, and either the
// listing was read in a later clock tick than the folder's last change (a change in the same tick
// may leave the stamps as they were) or a change watch set up before the listing was read has
// reported every change since. Watches are set on local file systems only: other clients of a
// shared one change folders unreported. Without a watch the process's own change leaves the next
// miss to a new listing, since a change by someone else in the same tick would hide behind it.
// Anything else reads the folder again.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::sys::detail {

// First entry of `hostDir` equal to `ansiName` after ANSI folding, in byte order. `st` is the
// folder's stat, taken just before.
bool FindFoldedEntryIn(const std::string& hostDir, const struct stat& st, std::string_view ansiName,
                       std::string& hostNameOut);

// This process made `hostName` in `hostDir`: a file, a folder or the target of a rename.
void NoteEntryMade(const std::string& hostDir, std::string_view hostName);
// This process removed `hostName` from `hostDir`: a delete or the source of a rename.
void NoteEntryRemoved(const std::string& hostDir, std::string_view hostName);

// Forgets the index of `hostDir`.
void InvalidateListing(const std::string& hostDir);

// Off, indexes rely on the stamps alone (as where the host has no change watches left); for tests.
void SetFolderWatching(bool enabled);
// Folders indexed and names held across them.
size_t IndexedFolderCount();
size_t IndexedNameCount();
// Folder listings read since the process started, to show which work reads them again.
size_t FolderListingsRead();

}  // namespace plat::sys::detail
