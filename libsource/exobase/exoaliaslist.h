// CExoAliasList: alias names ("HD0", "WORKTEMP") mapped to folders, and the
// resolution of alias file names ("WORKTEMP:module") to paths.
#pragma once

#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

class CExoAliasListInternal;

class CExoAliasList {
public:
    CExoAliasList();
    ~CExoAliasList();
    CExoAliasList(const CExoAliasList&) = delete;
    CExoAliasList& operator=(const CExoAliasList&) = delete;

    // Upper-cases the name and ends the path with "\"; kept sorted by name,
    // after existing aliases of the same name (which stay in effect).
    // An empty path adds nothing.
    void AddAlias(const CExoString& name, const CExoString& path);
    // Removes the first alias of that name, if any.
    void RemoveAlias(const CExoString& name);
    // Path of the first alias whose name begins with the first `length`
    // characters of `text` (0: all of it), ignoring case; "" when none.
    const CExoString& GetAliasPath(const CExoString& text, int32_t length = 0) const;
    // Alias folder + name + "." + extension of `type` (no dot for a type
    // without extension); "" without an alias part or for an unknown alias.
    CExoString ResolveFileName(const CExoString& fileName, uint16_t type) const;

private:
    std::unique_ptr<CExoAliasListInternal> m_pcExoAliasListInternal;
};
