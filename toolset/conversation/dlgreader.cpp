// Reads a "DLG " GFF into a TDataFile. Every list is walked once, from index to index; nothing is
// followed recursively, so chains of any length and references that form cycles end.
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversation/dlgfile_internal.h"
#include "exobase/resgff.h"

namespace {

// A pending reference from an entry to a reply, applied once every reply exists.
struct PlrResponse {
  int32_t Index = -1;
  int32_t Order = 0;
  int32_t Parent = -1;
  CResRef Active;
  bool IsChild = true;
  CExoString LinkComment;
};

// One child reference as stored.
struct ChildReference {
  uint32_t Index = 0;
  CResRef Active;
  bool IsChild = true;
  CExoString LinkComment;
};

class DlgReader {
 public:
  DlgReader(CResGFF& gff, TDataFile& file) : m_gff(gff), m_file(file) {}

  int Read() {
    CResStruct top;
    if (!m_gff.GetTopLevelStruct(&top)) return kConversationReadFailed;
    bool found;
    m_file.DelayEntry = m_gff.GetDword(&top, "DelayEntry", found, 0);
    m_file.DelayReply = m_gff.GetDword(&top, "DelayReply", found, 0);
    m_file.EndConversation = m_gff.GetResRef(&top, "EndConversation", found);
    m_file.EndConverAbort = m_gff.GetResRef(&top, "EndConverAbort", found);
    m_file.PreventZoomIn = m_gff.GetByte(&top, "PreventZoomIn", found, 0) != 0;

    CResList entryList, replyList, startingList;
    const bool hasEntries = m_gff.GetList(&entryList, &top, "EntryList");
    const bool hasReplies = m_gff.GetList(&replyList, &top, "ReplyList");
    m_entryCount = hasEntries ? m_gff.GetListCount(&entryList) : 0;
    m_replyCount = hasReplies ? m_gff.GetListCount(&replyList) : 0;

    // Into an empty file object the lines are appended with the orders that adding them one by
    // one at the top level gives (the first added at the top), without shifting all the others
    // at every line.
    m_appendWithOrders = m_file.Entries.Count() == 0 && m_file.Replies.Count() == 0;
    // Most replies hang under one entry each.
    m_responses.reserve(m_replyCount);
    m_file.Entries.Reserve(m_file.Entries.Count() + static_cast<int32_t>(m_entryCount));
    m_file.Replies.Reserve(m_file.Replies.Count() + static_cast<int32_t>(m_replyCount));
    for (uint32_t i = 0; i < m_entryCount; ++i) ReadEntry(entryList, i);
    if (!hasReplies) return kConversationReadFailed;
    // Every reply exists before any is given its entries; adding a reply moves no entry, so the
    // result is that of adding each reply just before its own entries are placed.
    // The references of every reply in one run, reply i's from firstOfReply[i] on.
    std::vector<ChildReference> entriesOfReplies;
    std::vector<size_t> firstOfReply(m_replyCount + 1, 0);
    for (uint32_t i = 0; i < m_replyCount; ++i) {
      CResStruct element;
      bool readable;
      ReadNode(replyList, i, true, element, readable);
      if (readable) ReadReferences(element, "EntriesList", m_entryCount, entriesOfReplies);
      firstOfReply[i + 1] = entriesOfReplies.size();
    }
    for (uint32_t i = 0; i < m_replyCount; ++i)
      PlaceEntries(i, entriesOfReplies.data() + firstOfReply[i], entriesOfReplies.data() + firstOfReply[i + 1]);
    for (const PlrResponse& response : m_responses) ApplyResponse(response);

    if (!m_gff.GetList(&startingList, &top, "StartingList")) return kConversationReadFailed;
    ReadStartingList(startingList);
    return kConversationReadFromFile;
  }

 private:
  // A node for every list element, also for one that cannot be read, so that the memory indices
  // stay the file's.
  SyncStruct* ReadNode(const CResList& list, uint32_t i, bool isReply, CResStruct& element, bool& readable) {
    readable = m_gff.GetListElement(&element, &list, i);
    auto node = std::make_unique<SyncStruct>(nullptr, -1, -1, isReply);
    TDialogue& line = *node->Dialogue;
    bool found;
    const CExoLocString text = readable ? m_gff.GetLocString(&element, "Text", found) : CExoLocString();
    if (readable) {
      if (!isReply) line.Speaker = m_gff.GetString(&element, "Speaker", found);
      line.Animation = static_cast<int32_t>(m_gff.GetDword(&element, "Animation", found, 0));
      line.AnimLoop = m_gff.GetByte(&element, "AnimLoop", found, 1) != 0;
      line.Script = m_gff.GetResRef(&element, "Script", found);
      line.Delay = static_cast<int32_t>(m_gff.GetDword(&element, "Delay", found, 0xFFFFFFFF));
      line.Comment = m_gff.GetString(&element, "Comment", found);
      line.Sound = m_gff.GetResRef(&element, "Sound", found);
      line.Quest = m_gff.GetString(&element, "Quest", found);
      if (!line.Quest.IsEmpty())
        line.QuestEntry = static_cast<int32_t>(m_gff.GetDword(&element, "QuestEntry", found, 0));
    }
    if (m_appendWithOrders) {
      // The list was empty and its links come after the last line: the text reaches no link.
      const uint32_t count = isReply ? m_replyCount : m_entryCount;
      node->Order = static_cast<int32_t>(count - 1 - i);
      line.Text = text;
      m_file.AddSpeaker(line.Speaker);
      return (isReply ? m_file.Replies : m_file.Entries).Add(std::move(node));
    }
    SyncStruct* added = m_file.AddNode(node, true);
    m_file.SetText(added, text);
    return added;
  }

  // Appends the references of a child list from the last element to the first; references whose
  // `Index` is missing or reaches `limit` are dropped.
  void ReadReferences(const CResStruct& owner, const char* label, uint32_t limit,
                      std::vector<ChildReference>& references) {
    CResList list;
    if (!m_gff.GetList(&list, &owner, label)) return;
    for (uint32_t j = m_gff.GetListCount(&list); j-- > 0;) {
      CResStruct element;
      if (!m_gff.GetListElement(&element, &list, j)) continue;
      bool found;
      ChildReference reference;
      reference.Index = m_gff.GetDword(&element, "Index", found, 0xFFFFFFFF);
      if (!found || reference.Index >= limit) continue;
      reference.Active = m_gff.GetResRef(&element, "Active", found);
      reference.IsChild = m_gff.GetByte(&element, "IsChild", found, 1) != 0;
      if (reference.IsChild) reference.LinkComment = m_gff.GetString(&element, "LinkComment", found);
      references.push_back(std::move(reference));
    }
  }

  void ReadEntry(const CResList& entryList, uint32_t i) {
    CResStruct element;
    bool readable;
    ReadNode(entryList, i, false, element, readable);
    if (!readable) return;
    int32_t order = 0;
    m_references.clear();
    ReadReferences(element, "RepliesList", m_replyCount, m_references);
    for (ChildReference& reference : m_references) {
      PlrResponse response;
      response.Index = static_cast<int32_t>(reference.Index);
      response.Order = order++;
      response.Parent = static_cast<int32_t>(i);
      response.Active = reference.Active;
      response.IsChild = reference.IsChild;
      response.LinkComment = std::move(reference.LinkComment);
      m_responses.push_back(std::move(response));
    }
  }

  void PlaceEntries(uint32_t i, const ChildReference* begin, const ChildReference* end) {
    const int32_t parent = static_cast<int32_t>(i);
    int32_t placed = 0;
    for (const ChildReference* reference = begin; reference != end; ++reference) {
      SyncStruct* entry = m_file.GetEntry(static_cast<int32_t>(reference->Index));
      SyncStruct* node = Place(entry, parent, reference->IsChild, reference->LinkComment);
      if (!node) continue;
      node->Dialogue->Active = reference->Active;
      m_file.SetOrder(node, placed++);
    }
  }

  void ApplyResponse(const PlrResponse& response) {
    SyncStruct* reply = m_file.GetReply(response.Index);
    SyncStruct* node = Place(reply, response.Parent, response.IsChild, response.LinkComment);
    if (!node) return;
    m_file.SetOrder(node, response.Order);
    node->Dialogue->Active = response.Active;
  }

  // A new link to the node under the parent, or the node itself moved there.
  SyncStruct* Place(SyncStruct* node, int32_t parent, bool isLink, const CExoString& linkComment) {
    if (!node) return nullptr;
    if (isLink) {
      LinkSyncStruct* link = m_file.CreateLink(node, parent);
      if (link) link->Dialogue->Comment = linkComment;
      return link;
    }
    return m_file.MoveNode(node, parent) ? node : nullptr;
  }

  // Starting entries are the entries no reference moved; the list only gives them their
  // condition and position.
  void ReadStartingList(const CResList& startingList) {
    int32_t position = 0;
    for (uint32_t j = m_gff.GetListCount(&startingList); j-- > 0;) {
      CResStruct element;
      if (!m_gff.GetListElement(&element, &startingList, j)) continue;
      bool found;
      const uint32_t index = m_gff.GetDword(&element, "Index", found, 0);
      if (index >= m_entryCount) continue;
      SyncStruct* entry = m_file.GetEntry(static_cast<int32_t>(index));
      if (!entry) continue;
      entry->Dialogue->Active = m_gff.GetResRef(&element, "Active", found);
      m_file.SetOrder(entry, position++);
    }
  }

  CResGFF& m_gff;
  TDataFile& m_file;
  uint32_t m_entryCount = 0;
  uint32_t m_replyCount = 0;
  bool m_appendWithOrders = false;
  std::vector<PlrResponse> m_responses;
  std::vector<ChildReference> m_references;  // an entry's, while it is read
};

}  // namespace

namespace dlgfile {

int ReadDlgResource(TDataFile* file, const CExoString& name) {
  if (!file || !IsSafeName(name)) return kConversationReadFailed;
  CResGFF gff(kResTypeDlg, "DLG ", CResRef(name));
  if (!gff.IsLoaded()) return kConversationReadFailed;
  const uint8_t* bytes = static_cast<const uint8_t*>(gff.CRes::GetData());
  if (!bytes || gff.CRes::GetSize() < 4 || std::memcmp(bytes, "DLG ", 4) != 0) return kConversationReadFailed;
  return DlgReader(gff, *file).Read();
}

}  // namespace dlgfile
