/*
 * Loads the sound set table into owned nodes and keeps a second list of the indexes that pass the
 * current filter. Lookups go through that filtered list, so Load and SetFilter both rebuild it,
 * and its positions can shift when the filter changes. Load also deletes the old nodes, which ends
 * the life of pointers obtained earlier from GetAt or FindByRow.
 */
#include "dialogs/voiceset.h"

#include "exobase/c2da.h"
#include "module/expansions.h"
#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"

namespace {

plat::rtl::UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

}  // namespace

void VoiceSetFilter::Assign(const VoiceSetFilter& other) {
    Clear();
    if (other.gender_) gender_ = other.gender_;
    if (other.name_) name_ = other.name_;
    if (other.type_) type_ = other.type_;
}

void VoiceSetFilter::Clear() {
    gender_.reset();
    name_.reset();
    type_.reset();
}

// The criteria combine with "and": a node passes only if it meets each one that is set, and a
// criterion that is absent is not tested.
bool VoiceSetFilter::Matches(const VoiceSetNode* node) const {
    if (node == nullptr) return false;
    if (gender_ && *gender_ != node->Gender) return false;
    if (name_ && plat::rtl::AnsiCompareText(Wide(*name_), Wide(node->Name)) != 0) return false;
    if (type_ && *type_ != node->Type) return false;
    return true;
}

VoiceSetFile::~VoiceSetFile() {
    for (VoiceSetNode* node : nodes_) delete node;
}

bool VoiceSetFile::Load() {
    for (VoiceSetNode* node : nodes_) delete node;
    nodes_.clear();
    C2DA table{CResRef("SOUNDSET")};
    if (table.Load()) {
        const CExoString strRefColumn("STRREF"), genderColumn("GENDER"), typeColumn("TYPE"), resRefColumn("RESREF");
        for (int row = 0; row < table.m_nNumRows; ++row) {
            int32_t strRef = 0;
            // Skipped rows leave gaps, which is why a node keeps its table row: if row 1 is left
            // out, rows 0 and 2 become nodes 0 and 1, with Row 0 and 2.
            if (!IsSoundSetAvailable(row) || !table.GetInteger(row, strRefColumn, strRef) || strRef <= 0) continue;
            auto* node = new VoiceSetNode;
            // The plain text: a name is no format, so a "%" in it shows as it stands.
            node->Name = GetTlkString(static_cast<uint32_t>(strRef));
            int32_t gender = 0, type = 0;
            table.GetInteger(row, genderColumn, gender);
            table.GetInteger(row, typeColumn, type);
            node->Gender = static_cast<uint8_t>(gender);
            node->Type = type;
            CExoString resRef;
            table.GetString(row, resRefColumn, resRef);
            node->ResRef = CResRef(resRef);
            node->Row = row;
            nodes_.push_back(node);
        }
    }
    // Runs even when the table did not load, so filtered_ holds no index into the nodes just
    // deleted.
    ApplyFilter();
    return true;
}

void VoiceSetFile::SetFilter(const VoiceSetFilter& filter) {
    filter_.Assign(filter);
    ApplyFilter();
}

void VoiceSetFile::ApplyFilter() {
    filtered_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (filter_.Matches(nodes_[i])) filtered_.push_back(static_cast<int>(i));
}

VoiceSetNode* VoiceSetFile::GetAt(int position) const {
    if (position < 0 || position >= GetCount()) return nullptr;
    // Two steps: with filtered_ = {2, 5}, position 1 gives index 5 and so nodes_[5].
    return nodes_[static_cast<size_t>(filtered_[static_cast<size_t>(position)])];
}

VoiceSetNode* VoiceSetFile::FindByRow(int value, bool byRow) const {
    if (!byRow) return GetAt(value);
    for (int position : filtered_)
        if (nodes_[static_cast<size_t>(position)]->Row == value) return nodes_[static_cast<size_t>(position)];
    return nullptr;
}

int VoiceSetFile::FindRowByName(const CExoString& name, bool ignoreFilter) {
    // A copy, because SetFilter overwrites filter_. The row number is held in a local, so
    // restoring the filter below cannot disturb the result.
    const VoiceSetFilter saved(filter_);
    if (ignoreFilter) SetFilter(VoiceSetFilter());
    int row = -1;
    for (int position : filtered_) {
        const VoiceSetNode* node = nodes_[static_cast<size_t>(position)];
        if (node->Name.CompareNoCase(name)) {
            row = node->Row;
            break;
        }
    }
    if (ignoreFilter) SetFilter(saved);
    return row;
}
