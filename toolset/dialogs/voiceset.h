// The sound sets of the rule table "SOUNDSET": one node per offered row, and the filter by
// gender, name and type that the creature dialog and the sound set chooser query.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "exobase/exostring.h"

class VoiceSetNode {
public:
    virtual ~VoiceSetNode() = default;

    uint8_t Gender = 0;
    CExoString Name;  // talk-table text of the row's StrRef, as it stands
    int32_t Type = 0;
    CResRef ResRef;   // the SSF resource
    int32_t Row = 0;  // row of "SOUNDSET"
};

// Each criterion is either absent or holds a value; an empty filter matches every node.
class VoiceSetFilter {
public:
    VoiceSetFilter() = default;
    VoiceSetFilter(const VoiceSetFilter& other) = default;
    VoiceSetFilter& operator=(const VoiceSetFilter& other) = default;
    virtual ~VoiceSetFilter() = default;

    void SetGender(uint8_t gender) { gender_ = gender; }
    void SetName(const CExoString& name) { name_ = name; }
    void SetType(int32_t type) { type_ = type; }
    void Assign(const VoiceSetFilter& other);
    void Clear();
    // False for no node; names compare without case, through the locale-free collation.
    bool Matches(const VoiceSetNode* node) const;

private:
    std::optional<uint8_t> gender_;
    std::optional<CExoString> name_;
    std::optional<int32_t> type_;
};

class VoiceSetFile {
public:
    VoiceSetFile() = default;
    virtual ~VoiceSetFile();
    VoiceSetFile(const VoiceSetFile&) = delete;
    VoiceSetFile& operator=(const VoiceSetFile&) = delete;

    // Reads "SOUNDSET" (rows the installed expansions offer and whose "STRREF" is above 0) and
    // applies the current filter. A missing table gives no nodes.
    bool Load();
    void SetFilter(const VoiceSetFilter& filter);
    // Nodes matching the filter; positions below are positions in that filtered list.
    int GetCount() const { return static_cast<int>(filtered_.size()); }
    VoiceSetNode* GetAt(int position) const;
    // Flag clear: GetAt(value). Set: the first filtered node of that row, or null.
    VoiceSetNode* FindByRow(int value, bool byRow) const;
    // The row of the first filtered node of that name (without case), or -1. With the flag the
    // search ignores the filter, which is restored afterwards.
    int FindRowByName(const CExoString& name, bool ignoreFilter);

private:
    void ApplyFilter();

    std::vector<VoiceSetNode*> nodes_;  // owned, in row order
    std::vector<int> filtered_;         // positions in nodes_
    VoiceSetFilter filter_;
};
