// What the export and import steps share: a folder registered with the resource manager for
// one step, the talk-table message boxes, and names with their types in string lists.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"

namespace plat::ui { class TWinControl; }

namespace exchange {

inline constexpr uint16_t kTypeErf = 9997;
inline constexpr uint16_t kTypeExportInfo = 2037;
inline constexpr uint16_t kTypeArea = 2012;
inline constexpr uint16_t kTypeAreaInstances = 2023;  // git
inline constexpr uint16_t kTypeAreaComments = 2046;   // gic
inline constexpr uint16_t kNoType = 0xFFFF;

inline constexpr uint32_t kStrRefErrorCaption = 63838;
inline constexpr uint32_t kStrRefWarningCaption = 63840;
inline constexpr uint32_t kStrRefQuestionCaption = 63391;
inline constexpr uint32_t kStrRefConfirmCaption = 57964;
inline constexpr uint32_t kStrRefWrongExtension = 67277;
inline constexpr uint32_t kStrRefTooNew = 68799;
inline constexpr uint32_t kStrRefExpansionsMissing = 66725;
inline constexpr uint32_t kStrRefCannotWrite = 8129;
inline constexpr uint32_t kStrRefCannotOpen = 2379;
inline constexpr uint32_t kStrRefUnsafeName = 113400;    // a name that makes no file of the folder
inline constexpr uint32_t kStrRefLeftOut = 113401;       // resources that could not be written
inline constexpr uint32_t kStrRefNoExportInfo = 113402;  // a package written without its information

inline void* TypeObject(uint16_t type) { return reinterpret_cast<void*>(static_cast<intptr_t>(type)); }
inline uint16_t ObjectType(void* object) { return static_cast<uint16_t>(reinterpret_cast<intptr_t>(object)); }
inline std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// The extension of a type without its dot; the type number for one the type table lacks, so
// that such a resource keeps a file name of its own.
std::string ExtensionOf(uint16_t type);
// The folder of an alias with a trailing backslash; "" when the alias is not set.
CExoString AliasFolder(const char* alias);
// Posts the text to the message queue's log.
void PostMessage(const CExoString& text);

// A folder as an alias and a resource directory of the manager for one step. The directory is
// added last, so the manager serves its files before any other source's.
class ScopedResourceFolder {
public:
    ScopedResourceFolder(const char* alias, const CExoString& folder);
    ~ScopedResourceFolder();
    ScopedResourceFolder(const ScopedResourceFolder&) = delete;
    ScopedResourceFolder& operator=(const ScopedResourceFolder&) = delete;
    void Rescan();

private:
    CExoString alias_;
    bool aliasAdded_ = false;
    bool directoryAdded_ = false;
};

// Writes the bytes into a temporary file beside the target, which replaces the target only once
// written whole; a read-only target is left alone. False when the target keeps what it held.
bool WriteFileReplacing(const CExoString& path, const void* data, size_t size);
// The entries one per line.
CExoString JoinLines(const plat::rtl::TStrings& list);

// Every file directly inside the folder deleted, then the folder (and whatever is left in it).
void RemoveWorkFolder(const CExoString& folder);

// Message boxes through the preview-hiding wrappers, texts and captions from the talk table.
int Box(plat::ui::TWinControl* owner, const CExoString& text, uint32_t captionStrRef, unsigned flags);
int AppBox(const CExoString& text, uint32_t captionStrRef, unsigned flags);

// The names of the missing expansions, one per line.
CExoString MissingExpansionLines(uint16_t required);

}  // namespace exchange
