/*
 * Turns a DlgLayout into a GFF conversation file and generates layouts of two shapes in a chosen
 * size. WriteDlgFixture first creates the elements of the top-level lists and then fills them; the
 * child references of a line are written together with that line. An index in an entry's children
 * counts replies, while one in a reply's children or in the starting list counts entries. Indices
 * are stored unchecked, so a layout can also name lines that do not exist.
 */
#include "support/dlgfixture.h"

#include "exobase/resgff.h"

namespace krtest {

DlgReference Child(uint32_t index, const std::string& active) {
  DlgReference reference;
  reference.index = index;
  reference.active = active;
  return reference;
}

DlgReference Link(uint32_t index, const std::string& linkComment, const std::string& active) {
  DlgReference reference = Child(index, active);
  reference.isLink = true;
  reference.linkComment = linkComment;
  return reference;
}

namespace {

// Every list's elements are created while that list is the newest, so that the GFF writer never
// has to move a growing list (large fixtures would otherwise cost quadratic memory).
std::vector<CResStruct> AddElements(CResGFF& gff, const CResStruct& owner, const char* label, size_t count) {
  CResList list;
  gff.AddList(&list, &owner, label);
  std::vector<CResStruct> elements(count);
  // The struct id of an element is its position in the list.
  for (size_t i = 0; i < count; ++i) gff.AddListElement(&elements[i], &list, static_cast<uint32_t>(i));
  return elements;
}

// The has... flags leave a field out altogether, which differs from storing 0. A link without
// IsChild still gets its LinkComment, since that depends on isLink alone.
void WriteReference(CResGFF& gff, const CResStruct& element, const DlgReference& reference, bool starting) {
  if (reference.hasIndex) gff.SetDword(&element, reference.index, "Index");
  gff.SetResRef(&element, CResRef(reference.active.c_str()), "Active");
  // Starting references carry only Index and Active.
  if (starting) return;
  // The stored value is 1 for a link and 0 for a child that hangs here.
  if (reference.hasIsChild) gff.SetByte(&element, reference.isLink ? 1 : 0, "IsChild");
  if (reference.isLink) gff.SetString(&element, CExoString(reference.linkComment.c_str()), "LinkComment");
}

void WriteLine(CResGFF& gff, const CResStruct& element, bool reply, const DlgLine& line) {
  if (!reply) gff.SetString(&element, CExoString(line.speaker.c_str()), "Speaker");
  gff.SetDword(&element, line.animation, "Animation");
  gff.SetByte(&element, line.animLoop, "AnimLoop");
  CExoLocString text;
  text.StrRef = line.strRef;
  // With an empty text no string is added, so the field holds only the StrRef.
  if (!line.text.empty()) text.AddString(0, CExoString(line.text.c_str()));
  gff.SetLocString(&element, text, "Text");
  gff.SetResRef(&element, CResRef(line.script.c_str()), "Script");
  gff.SetDword(&element, line.delay, "Delay");
  gff.SetString(&element, CExoString(line.comment.c_str()), "Comment");
  gff.SetResRef(&element, CResRef(line.sound.c_str()), "Sound");
  gff.SetString(&element, CExoString(line.quest.c_str()), "Quest");
  if (!line.quest.empty()) gff.SetDword(&element, line.questEntry, "QuestEntry");
  // Lines alternate between the two kinds, so a reply lists entries and an entry lists replies.
  const std::vector<CResStruct> references =
      AddElements(gff, element, reply ? "EntriesList" : "RepliesList", line.children.size());
  for (size_t i = 0; i < references.size(); ++i) WriteReference(gff, references[i], line.children[i], false);
}

}  // namespace

bool WriteDlgFixture(const DlgLayout& layout, const std::string& path) {
  CResGFF gff;
  CResStruct top;
  if (!gff.CreateFile(&top, layout.fileType.c_str(), "V3.2")) return false;
  gff.SetDword(&top, layout.delayEntry, "DelayEntry");
  gff.SetDword(&top, layout.delayReply, "DelayReply");
  gff.SetDword(&top, 0, "NumWords");
  gff.SetResRef(&top, CResRef(layout.endConversation.c_str()), "EndConversation");
  gff.SetResRef(&top, CResRef(layout.endConverAbort.c_str()), "EndConverAbort");
  gff.SetByte(&top, layout.preventZoomIn, "PreventZoomIn");
  std::vector<CResStruct> entries, replies, starting;
  // A list that is switched off leaves its vector empty, so the loops below write none of its
  // lines even when the layout has some.
  if (layout.writeEntryList) entries = AddElements(gff, top, "EntryList", layout.entries.size());
  if (layout.writeReplyList) replies = AddElements(gff, top, "ReplyList", layout.replies.size());
  if (layout.writeStartingList) starting = AddElements(gff, top, "StartingList", layout.starting.size());
  for (size_t i = 0; i < entries.size(); ++i) WriteLine(gff, entries[i], false, layout.entries[i]);
  for (size_t i = 0; i < replies.size(); ++i) WriteLine(gff, replies[i], true, layout.replies[i]);
  for (size_t i = 0; i < starting.size(); ++i) WriteReference(gff, starting[i], layout.starting[i], true);
  return gff.WriteFile(path.c_str());
}

DlgLayout ChainLayout(uint32_t nodes) {
  DlgLayout layout;
  // Rounding up gives the odd line to the entries: 5 nodes make 3 entries and 2 replies, in the
  // order E0, R0, E1, R1, E2.
  const uint32_t entries = (nodes + 1) / 2;
  const uint32_t replies = nodes / 2;
  layout.entries.resize(entries);
  layout.replies.resize(replies);
  for (uint32_t i = 0; i < entries; ++i) {
    layout.entries[i].text = "Entry " + std::to_string(i);
    // With an odd count the last entry has no reply left and ends the chain.
    if (i < replies) layout.entries[i].children.push_back(Child(i));
  }
  for (uint32_t i = 0; i < replies; ++i) {
    layout.replies[i].text = "Reply " + std::to_string(i);
    // With an even count the chain ends in a reply: for 4 nodes, reply 1 would need entry 2, but
    // there are only 2 entries.
    if (i + 1 < entries) layout.replies[i].children.push_back(Child(i + 1));
  }
  // Zero nodes give a layout without any lines, so there is no entry to start from.
  if (entries > 0) layout.starting.push_back(Child(0));
  return layout;
}

DlgLayout BushLayout(uint32_t nodes) {
  // Entry e has replies 2e and 2e+1; reply r has entry r+1 as its child, so every line but the
  // first entry has one parent. Every third reply also links back to entry 0.
  DlgLayout layout;
  // The added 1 guarantees an entry 0 for the starting list and the links. The total is therefore
  // a little above the request: 9 nodes give 4 entries and 8 replies, 12 lines in all.
  const uint32_t entries = nodes / 3 + 1;
  const uint32_t replies = 2 * entries;
  layout.entries.resize(entries);
  layout.replies.resize(replies);
  for (uint32_t e = 0; e < entries; ++e) {
    layout.entries[e].text = "Entry line number " + std::to_string(e);
    layout.entries[e].children = {Child(2 * e), Child(2 * e + 1)};
  }
  for (uint32_t r = 0; r < replies; ++r) {
    layout.replies[r].text = "Reply line " + std::to_string(r);
    // With 4 entries, replies 0 to 2 lead to entries 1 to 3, and replies 3 to 7 have no child
    // entry.
    if (r + 1 < entries) layout.replies[r].children.push_back(Child(r + 1));
    // Pushed after the child, so a reply that has both lists the child first; with 8 replies,
    // numbers 0, 3 and 6 get the link.
    if (r % 3 == 0) layout.replies[r].children.push_back(Link(0, "back to the start"));
  }
  layout.starting.push_back(Child(0));
  return layout;
}

}  // namespace krtest
