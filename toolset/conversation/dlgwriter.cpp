// Writes a TDataFile as a "DLG " GFF. Links get no struct of their own: each is a child reference
// to its target with the link flag, so file indices count only the nodes that are no link.
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversation/dlgfile_internal.h"
#include "exobase/resgff.h"
#include "plat/sys/file.h"

namespace {

// File index of every node of a list that is no link, -1 for links.
std::vector<int32_t> CompactedIndices(const TDialogueList& list) {
  std::vector<int32_t> indices(static_cast<size_t>(list.Count()), -1);
  int32_t next = 0;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (!list.Get(i)->AsLink()) indices[static_cast<size_t>(i)] = next++;
  return indices;
}

// The file index a reference to the node is written with: its target's for a link. -1 when the
// node names nothing that is written.
int32_t ReferenceIndex(const TDialogueList& list, const std::vector<int32_t>& compacted, const SyncStruct* node) {
  int32_t index = list.IndexOfNode(node);
  if (const LinkSyncStruct* link = node->AsLink()) index = link->Target;
  if (index < 0 || index >= list.Count()) return -1;
  return compacted[static_cast<size_t>(index)];
}

// The GFF writer moves a list to the end of its section whenever it grows while a later list
// exists, so every list's elements are created first, while that list is the last one, and the
// elements' fields and child lists are filled in afterwards.
class DlgWriter {
 public:
  explicit DlgWriter(const TDataFile& file)
      : m_file(file),
        m_entryIndices(CompactedIndices(file.Entries)),
        m_replyIndices(CompactedIndices(file.Replies)) {}

  bool Build(CResGFF& gff) {
    CResStruct top;
    if (!gff.CreateFile(&top, "DLG ", "V3.2")) return false;
    gff.SetDword(&top, m_file.DelayEntry, "DelayEntry");
    gff.SetDword(&top, m_file.DelayReply, "DelayReply");
    gff.SetDword(&top, static_cast<uint32_t>(m_file.CountWords()), "NumWords");
    gff.SetResRef(&top, m_file.EndConversation, "EndConversation");
    gff.SetResRef(&top, m_file.EndConverAbort, "EndConverAbort");
    gff.SetByte(&top, m_file.PreventZoomIn ? 1 : 0, "PreventZoomIn");

    std::vector<const SyncStruct*> entries = RealNodes(m_file.Entries);
    std::vector<const SyncStruct*> replies = RealNodes(m_file.Replies);
    std::vector<const SyncStruct*> starting = StartingNodes();
    std::vector<CResStruct> entryStructs, replyStructs, startingStructs;
    if (!AddElements(gff, top, "EntryList", entries.size(), entryStructs) ||
        !AddElements(gff, top, "ReplyList", replies.size(), replyStructs) ||
        !AddElements(gff, top, "StartingList", starting.size(), startingStructs))
      return false;
    for (size_t i = 0; i < entries.size(); ++i)
      if (!WriteNode(gff, entryStructs[i], *entries[i], false)) return false;
    for (size_t i = 0; i < replies.size(); ++i)
      if (!WriteNode(gff, replyStructs[i], *replies[i], true)) return false;
    for (size_t i = 0; i < starting.size(); ++i) {
      gff.SetDword(&startingStructs[i],
                   static_cast<uint32_t>(ReferenceIndex(m_file.Entries, m_entryIndices, starting[i])), "Index");
      gff.SetResRef(&startingStructs[i], starting[i]->Dialogue->Active, "Active");
    }
    return true;
  }

 private:
  static std::vector<const SyncStruct*> RealNodes(const TDialogueList& list) {
    std::vector<const SyncStruct*> nodes;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (!list.Get(i)->AsLink()) nodes.push_back(list.Get(i));
    return nodes;
  }

  // The top-level entries from the top down. A reply without a parent is kept in the reply list
  // only: the starting list names entries.
  std::vector<const SyncStruct*> StartingNodes() const {
    std::vector<SyncStruct*> shown;
    m_file.GetChildren(nullptr, &shown);
    std::vector<const SyncStruct*> nodes;
    for (auto node = shown.rbegin(); node != shown.rend(); ++node)
      if (!(*node)->IsReply && ReferenceIndex(m_file.Entries, m_entryIndices, *node) >= 0) nodes.push_back(*node);
    return nodes;
  }

  static bool AddElements(CResGFF& gff, const CResStruct& owner, const char* label, size_t count,
                          std::vector<CResStruct>& elements) {
    CResList list;
    if (!gff.AddList(&list, &owner, label)) return false;
    elements.resize(count);
    for (size_t i = 0; i < count; ++i)
      if (!gff.AddListElement(&elements[i], &list, static_cast<uint32_t>(i))) return false;
    return true;
  }

  bool WriteNode(CResGFF& gff, const CResStruct& element, const SyncStruct& node, bool isReply) {
    const TDialogueList& children = isReply ? m_file.Entries : m_file.Replies;
    const std::vector<int32_t>& childIndices = isReply ? m_entryIndices : m_replyIndices;
    const TDialogue& line = *node.Dialogue;
    if (!isReply) gff.SetString(&element, line.Speaker, "Speaker");
    gff.SetDword(&element, static_cast<uint32_t>(line.Animation), "Animation");
    gff.SetByte(&element, line.AnimLoop ? 1 : 0, "AnimLoop");
    gff.SetLocString(&element, line.Text, "Text");
    gff.SetResRef(&element, line.Script, "Script");
    gff.SetDword(&element, static_cast<uint32_t>(line.Delay), "Delay");
    gff.SetString(&element, line.Comment, "Comment");
    gff.SetResRef(&element, line.Sound, "Sound");
    gff.SetString(&element, line.Quest, "Quest");
    if (!line.Quest.IsEmpty()) gff.SetDword(&element, static_cast<uint32_t>(line.QuestEntry), "QuestEntry");
    CResList references;
    if (!gff.AddList(&references, &element, isReply ? "EntriesList" : "RepliesList")) return false;
    m_shown.clear();
    m_file.GetChildren(&node, &m_shown);
    uint32_t referenceId = 0;
    // Highest order first: the display order, top child first.
    for (auto child = m_shown.rbegin(); child != m_shown.rend(); ++child) {
      const int32_t index = ReferenceIndex(children, childIndices, *child);
      if (index < 0) continue;
      const bool isLink = (*child)->AsLink() != nullptr;
      CResStruct reference;
      if (!gff.AddListElement(&reference, &references, referenceId++)) return false;
      gff.SetDword(&reference, static_cast<uint32_t>(index), "Index");
      gff.SetResRef(&reference, (*child)->Dialogue->Active, "Active");
      gff.SetByte(&reference, isLink ? 1 : 0, "IsChild");
      if (isLink) gff.SetString(&reference, (*child)->Dialogue->Comment, "LinkComment");
    }
    return true;
  }

  const TDataFile& m_file;
  const std::vector<int32_t> m_entryIndices;
  const std::vector<int32_t> m_replyIndices;
  std::vector<SyncStruct*> m_shown;
};

}  // namespace

bool WriteConversationFile(TDataFile* file, const CExoString& givenName) {
  if (!file) return false;
  // Written under the lower-case name the resource system looks it up by.
  const CExoString name = givenName.LowerCase();
  const std::string path = dlgfile::WorkFilePath(name, ".dlg");
  if (path.empty()) return false;
  // The user's own module file: a read-only DLG is made writable rather than left unsaved.
  const uint32_t attributes = plat::sys::GetFileAttributes(path);
  if (attributes != plat::sys::kInvalidAttributes && (attributes & plat::sys::kAttrReadOnly) &&
      !plat::sys::SetFileAttributes(path, attributes & ~plat::sys::kAttrReadOnly))
    return false;
  CResGFF gff;
  if (!DlgWriter(*file).Build(gff)) return false;
  const bool written = gff.WriteFile(CExoString(dlgfile::kWorkAlias) + name, kResTypeDlg);
  dlgfile::RefreshWorkFolder();
  return written;
}
