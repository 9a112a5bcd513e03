/*
 * Joins a folder, a resource name and an extension into one path once the name has passed its
 * length and character check; the lower-casing variant goes through the same join. The folder and
 * the extension are taken unchecked.
 */
#include "module/resourcefilename.h"

#include <string>

namespace {

bool IsResourceNameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool IsSafeResourceName(const CExoString& name) {
    const int length = name.GetLength();
    if (length < 1 || length > 16) return false;
    for (int i = 0; i < length; ++i)
        if (!IsResourceNameCharacter(name[i])) return false;
    return true;
}

bool ResourceFilePath(const CExoString& folder, const CExoString& name, const CExoString& extension,
                      CExoString& path) {
    if (!IsSafeResourceName(name)) return false;
    std::string text = folder.Text() ? folder.Text() : "";
    // Just one trailing separator is removed: "work" and "work\" both give "work\name", while an
    // empty folder gives "\name".
    if (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
    text += '\\';
    text += name.Text();
    if (extension.Text()) text += extension.Text();
    path = CExoString(text.c_str());
    return true;
}

bool NewResourceFilePath(const CExoString& folder, const CExoString& name, const CExoString& extension,
                         CExoString& path) {
    return ResourceFilePath(folder, name.LowerCase(), extension.LowerCase(), path);
}
