/*
 * Keeps alias names and their folders in a doubly linked chain sorted by name, and turns
 * "alias:file" names into paths. AddAlias and RemoveAlias edit the chain, while ResolveFileName
 * splits a name at its colon and has GetAliasPath scan from the head. The first match wins, so the
 * order of the chain decides which folder is used.
 */
#include "exobase/exoaliaslist.h"

#include "exobase/exobase.h"

class CExoAliasListInternal {
public:
    struct CExoAlias {
        CExoString name;  // upper case
        CExoString path;  // ends in "\"
        CExoAlias* pNext = nullptr;
        CExoAlias* pPrev = nullptr;
    };

    ~CExoAliasListInternal() {
        while (pHead) {
            // The link is saved first, since it is gone once the node is deleted.
            CExoAlias* next = pHead->pNext;
            delete pHead;
            pHead = next;
        }
    }

    CExoAlias* pHead = nullptr;  // owned chain, ascending by name
    // Lives as long as the list because GetAliasPath returns a reference, which a local empty
    // string could not back.
    CExoString sEmpty;
};

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

CExoAliasList::CExoAliasList() : m_pcExoAliasListInternal(std::make_unique<CExoAliasListInternal>()) {}

CExoAliasList::~CExoAliasList() = default;

void CExoAliasList::AddAlias(const CExoString& name, const CExoString& path) {
    if (path.IsEmpty()) return;
    auto* alias = new CExoAliasListInternal::CExoAlias;
    alias->name = name.UpperCase();
    alias->path = path[path.GetLength() - 1] == '\\' ? path : path + "\\";

    // Before the first greater name, so after every alias of the same name.
    CExoAliasListInternal::CExoAlias* previous = nullptr;
    CExoAliasListInternal::CExoAlias* next = m_pcExoAliasListInternal->pHead;
    while (next && !(next->name > alias->name)) {
        previous = next;
        next = next->pNext;
    }
    alias->pPrev = previous;
    alias->pNext = next;
    if (previous)
        previous->pNext = alias;
    else
        m_pcExoAliasListInternal->pHead = alias;
    if (next) next->pPrev = alias;
}

// With duplicates only the first goes, and the next alias of that name then comes into effect.
void CExoAliasList::RemoveAlias(const CExoString& name) {
    if (name.IsEmpty()) return;
    CExoString wanted = name.UpperCase();
    for (auto* alias = m_pcExoAliasListInternal->pHead; alias; alias = alias->pNext) {
        if (alias->name != wanted) continue;
        if (alias->pPrev)
            alias->pPrev->pNext = alias->pNext;
        else
            m_pcExoAliasListInternal->pHead = alias->pNext;
        if (alias->pNext) alias->pNext->pPrev = alias->pPrev;
        delete alias;
        return;
    }
}

// Matches by prefix, so "TEMP" can find "TEMPCLIENT" when no earlier name in the chain matches.
// The reference points into the alias node and must not be used after that alias is removed.
const CExoString& CExoAliasList::GetAliasPath(const CExoString& text, int32_t length) const {
    int32_t textLength = text.GetLength();
    if (textLength == 0) return m_pcExoAliasListInternal->sEmpty;
    if (length <= 0 || length > textLength) length = textLength;
    for (auto* alias = m_pcExoAliasListInternal->pHead; alias; alias = alias->pNext) {
        if (alias->name.GetLength() < length) continue;
        int32_t i = 0;
        while (i < length && AsciiUpper(char(text[i])) == char(alias->name[i])) ++i;
        if (i == length) return alias->path;
    }
    return m_pcExoAliasListInternal->sEmpty;
}

CExoString CExoAliasList::ResolveFileName(const CExoString& fileName, uint16_t type) const {
    int colon = fileName.Find(':');
    // A colon at position 0 must stop here too: passed on as a length, 0 would make GetAliasPath
    // compare the whole text.
    if (colon <= 0) return CExoString();
    const CExoString& path = GetAliasPath(fileName, colon);
    if (path.IsEmpty()) return CExoString();
    int nameStart = colon + 1;
    // Stored paths already end in a backslash, so "HD0:\a" and "HD0:a" resolve alike.
    if (fileName[nameStart] == '\\') ++nameStart;
    CExoString name = fileName.SubString(nameStart);
    const CExoString& extension = ExoExtensionOfType(type);
    CExoString result;
    if (extension.IsEmpty())
        result.Format("%s%s", path.Text(), name.Text());
    else
        result.Format("%s%s.%s", path.Text(), name.Text(), extension.Text());
    return result;
}
