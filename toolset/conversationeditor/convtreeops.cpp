// The tree operations of the conversation frame: conversion from and to a TDataFile, node texts
// and images, copy and paste, links, delete, the drop rules and the journal check. None of them
// draws, so they run the same in a hidden frame.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "conversationeditor/convmessages.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/datafile.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversationeditor/dlgconversationinput.h"
#include "conversation/dlgfile.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/messages.h"
#include "plot/journal.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace conversationtree {

TKRTOptions& Settings() {
  static TKRTOptions defaults;
  return KRTOptions != nullptr ? *KRTOptions : defaults;
}

UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

CExoString Ansi(const UString& text) {
  const std::string ansi = plat::rtl::ToAnsi(text);
  return CExoString(ansi.c_str(), static_cast<int>(ansi.size()));
}

}  // namespace conversationtree

using namespace conversationtree;

namespace {

constexpr int kMaxShownLength = 255;
constexpr uint32_t kStrRefNoName = 8281, kStrRefContinue = 8318, kStrRefEnd = 8319, kStrRefNewText = 10336,
                   kStrRefLinksGo = 10433, kStrRefQuestion = 63391, kStrRefQuestMissing = 68793,
                   kStrRefQuestCaption = 68794;

// A set LinkNode is what makes a tree node a link, even after its target is deleted; callers that
// need the target itself go through LiveTarget.
bool IsLinkData(const TTreeLink* data) { return data != nullptr && data->LinkNode != nullptr; }

// A link's target as a node still in a tree; null for a target deleted since.
TTreeNode* LiveTarget(const TTreeLink* data) {
  if (!IsLinkData(data) || data->LinkNode->Deleted()) return nullptr;
  return data->LinkNode;
}

// The payload of a link: its target's, with the link's own condition and comment.
void CopyTargetPayload(TTreeLink* link, const TTreeLink* target) {
  // Assign overwrites the whole payload, so the two fields that belong to the link are saved first
  // and put back afterwards.
  const CResRef active = link->Dialogue->Active;
  const CExoString comment = link->Dialogue->Comment;
  link->Dialogue->Assign(*target->Dialogue);
  link->Dialogue->Active = active;
  link->Dialogue->Comment = comment;
}

// The node that follows the node's subtree in tree order, null at the end of the tree.
TTreeNode* SubtreeEnd(const TTreeNode* node) {
  // Climbs until the node or one of its ancestors has a next sibling. For A with children B and C,
  // followed by D, the end of both C and A is D. Loops over a subtree run GetNext from the node
  // until they meet this one.
  for (const TTreeNode* up = node; up; up = up->Parent())
    if (TTreeNode* next = up->getNextSibling()) return next;
  return nullptr;
}

// Copies the line's fields and, for a tree payload, its word count. LinkNode is left unset, so a
// caller that wants the copy to be a link must set it.
std::unique_ptr<TTreeLink> CopyOf(const SyncStruct& node) {
  auto data = std::make_unique<TTreeLink>();
  data->SyncStruct::Assign(node);
  if (const TTreeLink* tree = const_cast<SyncStruct&>(node).AsTreeLink()) data->WordCount = tree->WordCount;
  return data;
}

// The talk-table words a line's text may carry, each fetched when first needed: a fill fetches
// them once for all its lines instead of once a line.
struct ShownWords {
  const CExoString& Get(std::optional<CExoString>& word, uint32_t strRef) {
    if (!word) word = GetTlkString(strRef);
    return *word;
  }
  std::optional<CExoString> noName, end, more;
};

// The text a line that is no link shows: the speaker (with names shown), the text in the language
// and, for a reply, the end or continue marker; cut to the longest shown text.
void LineText(const TTreeLink& data, int childCount, int32_t language, ShownWords& words, std::string& text) {
  text.clear();
  // Only entries get the speaker prefix; a reply starts directly with its text.
  if (!data.IsReply && Settings().ShowNames) {
    const CExoString& speaker =
        data.Dialogue->Speaker.IsEmpty() ? words.Get(words.noName, kStrRefNoName) : data.Dialogue->Speaker;
    text += '[';
    text += speaker.Text();
    text += "] - ";
  }
  if (const CExoString* own = OwnText(data.Dialogue->Text, language)) {
    text += own->Text();
  } else {
    CExoString payload;
    data.Dialogue->Text.GetText(language, payload, 0, true);
    text += payload.Text();
  }
  if (data.IsReply) {
    // The marker is a word of its own after the reply's text.
    if (childCount == 0) {
      // A childless reply "Yes" shows as "Yes [end word]", an empty one as "[end word]". A reply
      // with children gets the continue word only when it has no text. The text therefore depends
      // on the child count, which is why callers refresh a reply when it gains its first child or
      // loses its last.
      text += text.empty() ? "[" : " [";
      text += words.Get(words.end, kStrRefEnd).Text();
      text += ']';
    } else if (text.empty()) {
      text += '[';
      text += words.Get(words.more, kStrRefContinue).Text();
      text += ']';
    }
  }
  // The cut comes last, so a long text can lose its marker; the limit covers prefix, text and
  // marker together.
  if (text.size() > kMaxShownLength) text.resize(kMaxShownLength);
}

}  // namespace

// Null means a missing node, a deleted one or one without a payload, such as the root. Much of the
// code below relies on this to treat the root as neither entry nor reply.
TTreeLink* TfraConversationTree::DataOf(const TTreeNode* node) {
  if (node == nullptr || node->Deleted()) return nullptr;
  return static_cast<TTreeLink*>(node->Data());
}

// A frame without options gets one static object shared by all such frames and cleared on each
// call. What is written through the returned pointer lasts only until the next call, which
// includes the one inside Notify.
TConversationOptions* TfraConversationTree::Options() const {
  if (options_ != nullptr) return options_;
  static TConversationOptions standalone;
  standalone.Clear();
  return &standalone;
}

void TfraConversationTree::Notify(uint32_t message, uintptr_t first, intptr_t second) {
  if (TControl* window = Options()->Window) SendMessage(window, message, first, second);
}

// A link shows the text its target node currently carries, not one built from its own payload. The
// target's text must therefore be set before the link's.
CExoString TfraConversationTree::NodeText(const TTreeNode* node) const {
  if (node == nullptr || node->Deleted()) return CExoString();
  const TTreeLink* data = DataOf(node);
  if (data == nullptr) return Ansi(node->Text());
  if (IsLinkData(data)) {
    TTreeNode* target = LiveTarget(data);
    return target != nullptr ? Ansi(target->Text()) : CExoString();
  }
  ShownWords words;
  std::string text;
  LineText(*data, node->Count(), Language, words, text);
  return CExoString(text.c_str(), static_cast<int>(text.size()));
}

// The last sibling among entries gets 1; otherwise 2 without a condition script and 3 with one. A
// highlight adds 3, giving 4 to 6. The mask bits are tested from the lowest up and only the first
// set one counts: with mask 6 a line is judged by its Script alone, and its Quest is not looked
// at.
int TfraConversationTree::NodeImage(const TTreeNode* node) const {
  const TTreeLink* data = DataOf(node);
  if (data == nullptr) return -1;
  int image;
  if (!data->IsReply && node->getNextSibling() == nullptr)
    image = 1;
  else
    image = data->Dialogue->Active.IsEmpty() ? 2 : 3;
  bool highlight = false;
  const TDialogue& line = *data->Dialogue;
  if (HighlightMask & 1) highlight = !line.Comment.IsEmpty();
  else if (HighlightMask & 2) highlight = !line.Script.IsEmpty();
  else if (HighlightMask & 4) highlight = !line.Quest.IsEmpty();
  else if (HighlightMask & 8) highlight = !line.Sound.IsEmpty();
  else if (HighlightMask & 16) highlight = line.Animation > 0;
  return highlight ? image + 3 : image;
}

void TfraConversationTree::SetNodeText(TTreeNode* node) {
  node->SetText(Wide(NodeText(node)));
  const int image = NodeImage(node);
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
}

// Redoes the whole row, because adding, moving or removing one sibling can change which entry is
// last and so its image and its neighbour's. A node without a parent has only its own image set.
void TfraConversationTree::RefreshSiblingImages(TTreeNode* node) {
  if (node == nullptr || node->Deleted()) return;
  TTreeNode* parent = node->Parent();
  if (parent == nullptr) {
    const int image = NodeImage(node);
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    return;
  }
  for (TTreeNode* sibling = parent->getFirstChild(); sibling; sibling = sibling->getNextSibling()) {
    const int image = NodeImage(sibling);
    sibling->SetImageIndex(image);
    sibling->SetSelectedIndex(image);
  }
}

void TfraConversationTree::RefreshParent(TTreeNode* parent) {
  if (TTreeLink* data = DataOf(parent)) RefreshNode(data);
}

// Keeps the list free of empty and repeated tags. FillTree puts a blank speaker in front before
// any tag is added.
void TfraConversationTree::AddSpeaker(const CExoString& tag) {
  if (tag.IsEmpty()) return;
  for (const TConversationSpeaker& speaker : SpeakerList)
    if (speaker.Tag == tag) return;
  SpeakerList.push_back({tag, CResRef()});
}

TTreeNode* TfraConversationTree::RootNode() const {
  TTreeNode* node = tvMain->Items().GetFirstNode();
  while (node != nullptr && node->Parent() != nullptr) node = node->Parent();
  return node;
}

bool TfraConversationTree::OwnsNode(const TTreeNode* node) const {
  return node != nullptr && !node->Deleted() && tvMain->Items().Owns(node);
}

// Works in passes: make the nodes and move the payloads into them, count the lines left unshown,
// tie links to their targets, then set texts and images. Returns the words of the lines, links not
// counted. The file is left without the payloads the tree took, so whatever needs them must run
// before this.
int32_t TfraConversationTree::FillTree(TDataFile& file, std::vector<TSearchResult*>* hits) {
  TTreeNode* root = RootNode();
  // The tree node of each line that is no link, by its index in its own list.
  std::vector<TTreeNode*> entryNodes(static_cast<size_t>(file.Entries.Count()));
  std::vector<TTreeNode*> replyNodes(static_cast<size_t>(file.Replies.Count()));
  // Entries and replies are numbered separately, so the index alone does not tell a line; its kind
  // picks the vector. Null comes back for a line that got no node.
  auto nodeOf = [&](const SyncStruct* line) -> TTreeNode* {
    if (line == nullptr) return nullptr;
    const int32_t index = file.IndexOf(line);
    std::vector<TTreeNode*>& nodes = line->IsReply ? replyNodes : entryNodes;
    return index >= 0 && static_cast<size_t>(index) < nodes.size() ? nodes[static_cast<size_t>(index)] : nullptr;
  };
  // The words of every line that is no link, counted once: those the tree shows with their
  // texts, the others (their payloads stay with the file) once the tree stands.
  int32_t totalWords = 0;
  // Links wait here until every line has its node, as a link may come before its target in the
  // walk.
  std::vector<std::pair<TTreeNode*, SyncStruct*>> links;
  struct Pending {
    SyncStruct* fileNode;
    TTreeNode* parent;
  };
  // An explicit stack replaces recursion, so a very deep conversation does not use up the call
  // stack.
  std::vector<Pending> stack;
  std::vector<SyncStruct*> children;
  // The highest order shows on top. The stack hands the siblings out from there down, each going
  // in as the last child, so that the nodes are made in the order the tree shows them.
  auto pushChildren = [&](const SyncStruct* of, TTreeNode* parent) {
    // One vector serves all calls; its content is copied onto the stack before the next call
    // clears it.
    children.clear();
    file.GetChildren(of, &children);
    for (SyncStruct* child : children) stack.push_back({child, parent});
  };
  tvMain->Items().BeginUpdate();
  pushChildren(nullptr, root);
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    SyncStruct& line = *next.fileNode;
    const int32_t index = file.IndexOf(&line);
    // The tree takes the file's payloads over instead of copying them.
    auto data = std::make_unique<TTreeLink>(std::move(line.Dialogue), line.Parent, line.Order, line.IsReply);
    TTreeNode* node = tvMain->Items().AddChild(next.parent, UString());
    // From here the tree node holds the payload; the unique_ptr has given it up.
    node->SetData(data.release());
    if (hits != nullptr)
      for (TSearchResult* hit : *hits)
        if (hit != nullptr && hit->IsEntry == !line.IsReply && hit->Index == index) hit->Node = node;
    // A link's node stays a leaf. Walking on into the target would show its subtree again and,
    // where a link leads back to an ancestor, would not end.
    if (line.AsLink()) {
      links.push_back({node, &line});
      continue;
    }
    std::vector<TTreeNode*>& nodes = line.IsReply ? replyNodes : entryNodes;
    if (index >= 0 && static_cast<size_t>(index) < nodes.size() && nodes[static_cast<size_t>(index)] == nullptr)
      nodes[static_cast<size_t>(index)] = node;
    pushChildren(&line, node);
  }
  // A shown line's Dialogue was moved into the tree and is null here, so this adds just the lines
  // the walk did not reach. The shown ones are counted below, and no line counts twice.
  for (const TDialogueList* list : {&file.Entries, &file.Replies})
    for (int32_t i = 0; i < list->Count(); ++i) {
      const SyncStruct* line = list->Get(i);
      if (line->Dialogue != nullptr && !line->AsLink()) totalWords += CountDialogueWords(line->Dialogue.get());
    }
  std::vector<TTreeNode*> linkNodes;
  linkNodes.reserve(links.size());
  for (const auto& [node, fileNode] : links) {
    TTreeNode* target = nodeOf(file.ResolveLink(fileNode));
    TTreeLink* data = DataOf(node);
    if (target == nullptr || DataOf(target) == nullptr || target == node) {
      // A link the reader could not tie to a line: nothing to show there.
      node->Delete();
      continue;
    }
    data->LinkNode = target;
    CopyTargetPayload(data, DataOf(target));
    linkNodes.push_back(node);
  }
  // The texts once the tree stands: a reply's tells whether it has children, and a link shows
  // its target's, so the lines go first and the links after them.
  // The speakers are taken on the way, in tree order.
  SpeakerList.clear();
  SpeakerList.push_back(TConversationSpeaker());
  ShownWords words;
  std::string text;
  for (TTreeNode* node = root; node; node = node->GetNext()) {
    TTreeLink* data = DataOf(node);
    if (data == nullptr) {
      SetNodeText(node);
      continue;
    }
    AddSpeaker(data->Dialogue->Speaker);
    // Links leave before the count, so a text that several links show is counted once, at its own
    // line.
    if (IsLinkData(data)) continue;
    data->WordCount = CountDialogueWords(data->Dialogue.get());
    totalWords += data->WordCount;
    LineText(*data, node->Count(), Language, words, text);
    node->SetText(plat::rtl::ToUString(text));
    const int image = NodeImage(node);
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
  }
  for (TTreeNode* link : linkNodes) {
    // A target's text in plain ASCII reads the same through the conversions NodeText makes.
    const TTreeNode* target = LiveTarget(DataOf(link));
    // Plain ASCII can be copied straight from the target node. Any other character, or a zero,
    // takes the longer way through SetNodeText and its conversions.
    if (target != nullptr &&
        std::all_of(target->Text().begin(), target->Text().end(), [](char16_t c) { return c > 0 && c < 0x80; })) {
      link->SetText(target->Text());
      const int image = NodeImage(link);
      link->SetImageIndex(image);
      link->SetSelectedIndex(image);
    } else {
      SetNodeText(link);
    }
  }
  tvMain->Items().EndUpdate();
  return totalWords;
}

// Builds a new file from copies and leaves the tree untouched. Lines are filed first and recorded
// in sync by their tree node; links follow once their targets have a place in the file.
std::unique_ptr<TDataFile> TfraConversationTree::BuildDataFile() {
  auto file = std::make_unique<TDataFile>();
  TCopySyncList sync;
  struct Pending {
    TTreeNode* node;
    int32_t parent;  // the file index of the parent's node, -1 under the root
    int32_t order;
  };
  std::vector<Pending> stack, links;
  // Siblings are visited from the bottom, the k-th visited taking order k; each is filed at its
  // order, so the stack hands them out bottom first.
  auto pushChildren = [&](TTreeNode* of, int32_t parentIndex) {
    // With children A, B and C from the top, the orders are 2, 1 and 0. C was pushed last and is
    // popped first, so it is filed first, at order 0. FillTree shows the highest order on top,
    // which brings A back to the top.
    int32_t order = of->Count();
    for (TTreeNode* child = of->getFirstChild(); child; child = child->getNextSibling())
      stack.push_back({child, parentIndex, --order});
  };
  if (TTreeNode* root = RootNode()) pushChildren(root, -1);
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    TTreeLink* data = DataOf(next.node);
    if (data == nullptr) continue;
    if (IsLinkData(data)) {
      // Left out are links whose target is deleted and links directly under the root, since a link
      // needs a parent line with a file index.
      if (DataOf(LiveTarget(data)) != nullptr && next.parent >= 0) links.push_back(next);
      continue;
    }
    std::unique_ptr<SyncStruct> copy = std::make_unique<SyncStruct>();
    copy->Assign(*data);
    // The copied Parent and Order may be out of date after moves and pastes, so both are set from
    // the tree's present shape.
    copy->Parent = next.parent;
    copy->Order = next.order;
    SyncStruct* added = file->AddNode(copy, false);
    if (added == nullptr) continue;
    sync.Add(added, next.node, data);
    // The children need this line's file index as their parent, so they can be pushed only after
    // it is filed.
    pushChildren(next.node, file->IndexOf(added));
  }
  // Links are created in rising order, whichever parent they hang under; the stable sort keeps
  // links of equal order as they were visited.
  std::stable_sort(links.begin(), links.end(), [](const Pending& a, const Pending& b) { return a.order < b.order; });
  for (const Pending& link : links) {
    TTreeLink* data = DataOf(link.node);
    auto* target = static_cast<SyncStruct*>(const_cast<void*>(sync.FindNewBySource(data->LinkNode)));
    if (target == nullptr) continue;  // the target is not in this conversation
    LinkSyncStruct* made = file->CreateLink(target, link.parent);
    if (made == nullptr) continue;
    // The condition and comment are the link's own and are taken from its tree payload; the text
    // belongs to the target.
    made->Dialogue->Active = data->Dialogue->Active;
    made->Dialogue->Comment = data->Dialogue->Comment;
    // Puts the link back at the place it had among its siblings, between the lines already filed
    // there.
    file->SetOrder(made, link.order);
  }
  // Script names are kept as free strings in the frame and cut to 16 characters for the resource
  // reference.
  file->EndConversation = CResRef(EndConversationScript.Left(16));
  file->EndConverAbort = CResRef(EndConverAbortScript.Left(16));
  file->PreventZoomIn = PreventZoomIn;
  return file;
}

// Rebuilds the frame from a file. When the read fails, the tree holds just the root, while
// FileName, the scripts and the word total keep their former values. Modified is reset first
// because the quest check and a backup read may set it again.
bool TfraConversationTree::LoadFile(const CExoString& name, std::vector<TSearchResult*>* hits) {
  Modified = false;  // a frame loaded again starts from the file
  tvMain->Items().BeginUpdate();
  tvMain->Items().Clear();
  TTreeNode* root = tvMain->Items().Add(nullptr, Wide(GetTlkString(8277)));
  root->SetImageIndex(-1);
  root->SetSelectedIndex(-1);
  tvMain->Items().EndUpdate();
  tvMain->SetSelected(root);
  TDataFile file;
  const int read = ReadConversationFile(&file, name, false);
  if (read == kConversationReadFailed) return false;
  // Has to come before FillTree: the check reads and changes each line's Dialogue, which FillTree
  // moves out of the file. A cleared quest thus reaches the tree as well.
  CheckJournalQuests(file);
  TotalWords = FillTree(file, hits);
  FileName = name;
  EndConversationScript = file.EndConversation.CopyToString();
  EndConverAbortScript = file.EndConverAbort.CopyToString();
  PreventZoomIn = file.PreventZoomIn;
  // Content that came from the backup counts as an unsaved change.
  if (read == kConversationReadFromBackup) SetModified();
  root->Expand(false);
  return true;
}

// Writes a file built from the tree. Only a successful normal save clears Modified; after an
// autosave the changes still count as unsaved.
bool TfraConversationTree::SaveFile(const CExoString& name, bool backup) {
  std::unique_ptr<TDataFile> file = BuildDataFile();
  const bool written = backup ? AutosaveConversationFile(file.get(), name) : WriteConversationFile(file.get(), name);
  FileName = name;
  if (written && !backup) Modified = false;
  return written;
}

// Looks for each line's quest among the journal categories, ignoring case, and asks about one that
// is not there. The two lists remember the answers that hold for all lines with the same quest,
// for this one call.
void TfraConversationTree::CheckJournalQuests(TDataFile& file) {
  TJournalFile journal;
  journal.Load();
  std::vector<CExoString> yesToAll, noToAll;
  auto listed = [](const std::vector<CExoString>& list, const CExoString& tag) {
    return std::any_of(list.begin(), list.end(), [&](const CExoString& t) { return t == tag; });
  };
  auto check = [&](SyncStruct* node) {
    TDialogue& line = *node->Dialogue;
    if (line.Quest.IsEmpty()) return;
    for (int32_t i = 0; i < journal.GetCategoryCount(); ++i)
      if (journal.GetCategory(i)->Tag.CompareNoCase(line.Quest)) return;
    bool clear = false;
    if (listed(noToAll, line.Quest)) return;
    if (listed(yesToAll, line.Quest)) {
      clear = true;
    } else {
      TdlgConfirmation dialog(this, 1, 31, CExoString(), GetTlkString(kStrRefQuestCaption),
                              FormatTlkString(kStrRefQuestMissing, line.Quest));
      // Answers 1 and 2 clear the quest and 8 keeps it; 2 and 8 also settle the later lines with
      // that quest. Any other result, such as a closed dialog, keeps this line's quest, and the
      // next such line asks again.
      switch (dialog.Execute()) {
        case 1: clear = true; break;
        case 2: clear = true; yesToAll.push_back(line.Quest); break;
        case 8: noToAll.push_back(line.Quest); break;
        default: break;
      }
    }
    if (!clear) return;
    // The entry number has no meaning without its quest, so both are reset together.
    line.Quest = CExoString();
    line.QuestEntry = -1;
    SetModified();
  };
  // Goes through the file's own lists, so lines that no node will show are checked too.
  for (int32_t i = 0; i < file.Entries.Count(); ++i) check(file.Entries.Get(i));
  for (int32_t i = 0; i < file.Replies.Count(); ++i) check(file.Replies.Get(i));
}

// The mask affects images only, so the texts stay as they are and an unchanged mask costs nothing.
void TfraConversationTree::SetHighlightMask(uint32_t mask) {
  if (mask == HighlightMask) return;
  HighlightMask = mask;
  for (TTreeNode* node = RootNode(); node; node = node->GetNext()) {
    const int image = NodeImage(node);
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
  }
}

// Takes a difference, not a new total, and passes the same difference to the listener. A delta of
// zero is not reported.
void TfraConversationTree::AddWords(int32_t delta) {
  if (delta == 0) return;
  TotalWords += delta;
  if (OnWordsChanged) OnWordsChanged(delta);
}

// Brings the tree up to date after a payload was edited. The node is found by comparing payload
// pointers over the whole tree; data that belongs to no node here changes nothing, not even the
// modified state.
void TfraConversationTree::RefreshNode(TTreeLink* data) {
  if (data == nullptr) return;
  TTreeNode* node = nullptr;
  for (TTreeNode* n = RootNode(); n; n = n->GetNext())
    if (DataOf(n) == data) {
      node = n;
      break;
    }
  if (node == nullptr) return;
  SetNodeText(node);
  if (!IsLinkData(data)) {
    const int32_t words = CountDialogueWords(data->Dialogue.get());
    // The stored count is what the line last added to the total. Going from 5 to 8 words adds 3,
    // and storing 8 keeps the next difference right.
    AddWords(words - data->WordCount);
    data->WordCount = words;
    std::vector<TTreeNode*> links;
    CollectLinks(node, &links, false);
    for (TTreeNode* link : links) {
      // Links hold a copy of the target's text in their payload besides the shown one, so both are
      // renewed. Their own condition and comment stay.
      link->SetText(node->Text());
      DataOf(link)->Dialogue->Text = data->Dialogue->Text;
    }
  }
  actSetModified->Execute();
}

void TfraConversationTree::RefreshAllTexts() {
  tvMain->Items().BeginUpdate();
  // Targets before the links that show their text.
  for (TTreeNode* node = RootNode(); node; node = node->GetNext())
    if (!IsLinkData(DataOf(node))) SetNodeText(node);
  for (TTreeNode* node = RootNode(); node; node = node->GetNext())
    if (IsLinkData(DataOf(node))) SetNodeText(node);
  tvMain->Items().EndUpdate();
}

TTreeLink* TfraConversationTree::SelectedData() const { return DataOf(tvMain->Selected()); }

// Null clears the selection and counts as success. A deleted node or one of another tree is
// refused and the selection stays, which DropNode checks before it deletes in the source frame.
bool TfraConversationTree::SelectNode(TTreeNode* node) {
  if (node == nullptr) {
    tvMain->SetSelected(nullptr);
    return true;
  }
  if (!OwnsNode(node)) return false;
  node->MakeVisible();
  tvMain->SetSelected(node);
  return true;
}

// Finds the links that point to the node or, with withSubtree, to anything below it as well. The
// scan covers the whole tree, so links inside the subtree are found too. The count is returned
// even without a list.
int32_t TfraConversationTree::CollectLinks(TTreeNode* node, std::vector<TTreeNode*>* list, bool withSubtree) {
  if (node == nullptr || node->Deleted()) return 0;
  std::unordered_set<const TTreeNode*> targets{node};
  if (withSubtree)
    for (TTreeNode* below = node->GetNext(), *end = SubtreeEnd(node); below && below != end; below = below->GetNext())
      targets.insert(below);
  int32_t count = 0;
  for (TTreeNode* n = RootNode(); n; n = n->GetNext()) {
    const TTreeLink* data = DataOf(n);
    if (IsLinkData(data) && targets.count(data->LinkNode)) {
      ++count;
      if (list != nullptr) list->push_back(n);
    }
  }
  return count;
}

int32_t TfraConversationTree::CollectLinksToData(TTreeLink* data, std::vector<TTreeNode*>* list, bool withSubtree) {
  for (TTreeNode* n = RootNode(); n; n = n->GetNext())
    if (DataOf(n) == data) return CollectLinks(n, list, withSubtree);
  return 0;
}

// Adds a line under the root or another line and returns its node. A link as parent, a foreign
// node or a cancelled input gives null, and by then nothing has been changed.
TTreeNode* TfraConversationTree::AddNode(TTreeNode* parent) {
  if (parent == nullptr || !OwnsNode(parent) || IsLinkData(DataOf(parent))) return nullptr;
  const TTreeLink* parentData = DataOf(parent);
  // Kinds alternate down the tree: under the root comes an entry, under an entry a reply, under a
  // reply an entry.
  const bool isReply = parentData != nullptr && !parentData->IsReply;
  CExoString text = FormatTlkString(kStrRefNewText);
  TKRTOptions& settings = Settings();
  if (settings.TextPopup) {
    TdlgConversationInput* input = plat::ui::Create<TdlgConversationInput>(this);
    input->SetKind(parentData == nullptr ? 2 : (parentData->IsReply ? 1 : 0));
    input->SetInputText(text, true);
    const bool accepted = input->ShowModal() == mrOk;
    if (accepted) text = input->GetInputText();
    delete input;
    if (!accepted) return nullptr;
    if (settings.CheckBadCharsConv) text = EscapeExtendedChars(text);
  }
  auto data = std::make_unique<TTreeLink>();
  data->IsReply = isReply;
  data->Dialogue->Text.AddString(EditingLanguage, text, 0);
  data->WordCount = CountDialogueWords(data->Dialogue.get());
  AddWords(data->WordCount);
  // A new entry under a reply takes the speaker of the entry above that reply. For entry A, its
  // reply R and a new entry under R, the parent's parent is A. Directly under the root there is
  // nobody to take it from.
  if (!isReply && parentData != nullptr && parent->Parent() != nullptr)
    if (const TTreeLink* grand = DataOf(parent->Parent())) data->Dialogue->Speaker = grand->Dialogue->Speaker;
  TTreeNode* node = tvMain->Items().AddChildObject(parent, UString(), data.release());
  SetNodeText(node);
  parent->Expand(false);
  RefreshSiblingImages(node);
  // A count of 1 right after the insertion means this is the first child, so the reply above must
  // lose its end marker.
  if (!isReply && parentData != nullptr && parent->Count() == 1) RefreshNode(DataOf(parent));
  actSetModified->Execute();
  return node;
}

// Copies source and all below it under parent and returns the top copy, or null when source has no
// payload. sync maps each original to its copy and is shared between calls, so a line is copied
// once for the whole paste. Links that lead out of this tree are put in setAside for the caller to
// resolve.
TTreeNode* TfraConversationTree::CopySubtree(TTreeNode* source, TTreeNode* parent, TCopySyncList& sync,
                                             std::vector<TTreeNode*>& setAside) {
  struct Pending {
    TTreeNode* source;
    TTreeNode* parent;
  };
  std::vector<Pending> stack{{source, parent}};
  TTreeNode* top = nullptr;
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    const TTreeLink* from = DataOf(next.source);
    if (from == nullptr) continue;
    std::unique_ptr<TTreeLink> data = CopyOf(*from);
    // The copied link still points to the original target. That is right within one tree; for a
    // target in another frame, PasteNode replaces the pointer or the link.
    data->LinkNode = from->LinkNode;
    TTreeLink* raw = data.get();
    TTreeNode* node = tvMain->Items().AddChildObject(next.parent, next.source->Text(), data.release());
    node->SetImageIndex(next.source->ImageIndex());
    node->SetSelectedIndex(next.source->SelectedIndex());
    if (top == nullptr) top = node;
    AddSpeaker(raw->Dialogue->Speaker);
    if (IsLinkData(from)) {
      if (ResolveExternalLinks && !OwnsNode(from->LinkNode)) setAside.push_back(node);
      continue;
    }
    // Happens when resolving an outside link starts a copy whose subtree contains a line copied
    // before. This second node becomes a link with no words of its own and gets no children, so
    // the text is neither doubled nor counted twice.
    if (TTreeNode* copied = static_cast<TTreeNode*>(const_cast<void*>(sync.FindNewBySource(next.source)))) {
      // Met a second time: the first copy stands for it.
      raw->LinkNode = copied;
      raw->WordCount = 0;
      CopyTargetPayload(raw, DataOf(copied));
      continue;
    }
    sync.Add(node, next.source, raw);
    AddWords(raw->WordCount);
    // Pushed from the last child to the first, so the first is popped first and the copies keep
    // the order of the originals.
    for (TTreeNode* child = next.source->GetLastChild(); child; child = child->getPrevSibling())
      stack.push_back({child, node});
  }
  return top;
}

// Copies source, from this frame or another, under the selected node. The copy is built under a
// temporary node, its outside links are resolved there, and then it is moved into place. Null
// means that nothing was left to paste.
TTreeNode* TfraConversationTree::PasteNode(TTreeNode* source) {
  if (DataOf(source) == nullptr) return nullptr;
  TTreeNode* root = RootNode();
  if (root == nullptr) return nullptr;
  TTreeNode* selected = tvMain->Selected();
  tvMain->Items().BeginUpdate();
  // The temporary node hangs beside the source's branch, not inside it. If the selected node lies
  // within the source, copying straight into it would make the walk meet its own copies.
  TTreeNode* temporary = tvMain->Items().AddChild(root, UString());
  TCopySyncList sync;
  std::vector<TTreeNode*> setAside;
  TTreeNode* copy = CopySubtree(source, temporary, sync, setAside);
  // The list grows while links are resolved into copies of their targets.
  for (size_t i = 0; i < setAside.size(); ++i) {
    // Reached by index because CopySubtree may append to setAside and move its storage, which
    // would break an iterator.
    TTreeNode* link = setAside[i];
    TTreeLink* data = DataOf(link);
    if (data == nullptr) continue;
    TTreeNode* target = LiveTarget(data);
    // The target may have been copied after this link was, or for an earlier link. Then the link
    // just points to that copy.
    if (auto* copied = static_cast<TTreeNode*>(const_cast<void*>(sync.FindNewBySource(target)))) {
      data->LinkNode = copied;
      continue;
    }
    if (target == nullptr) {
      // The target went away: nothing to stand for.
      if (link == copy) copy = nullptr;
      link->Delete();
      continue;
    }
    // The target is copied under the link for the moment, then moved in front of it before the
    // link is deleted; left there, it would be deleted along with the link.
    TTreeNode* replacement = CopySubtree(target, link, sync, setAside);
    if (replacement != nullptr) {
      // The condition belongs to the connection the link made.
      DataOf(replacement)->Dialogue->Active = data->Dialogue->Active;
      replacement->MoveTo(link, naInsert);
    }
    // When the pasted node was itself an outside link, the copy of its target becomes the result.
    if (link == copy) copy = replacement;
    link->Delete();
  }
  if (copy != nullptr) {
    if (selected != nullptr && OwnsNode(selected))
      copy->MoveTo(selected, naAddChild);
    else
      copy->MoveTo(root, naAdd);
  }
  temporary->Delete();
  tvMain->Items().EndUpdate();
  if (copy == nullptr) return nullptr;
  const TTreeLink* sourceData = DataOf(copy);
  // The selected reply got its first child by this paste, so its end marker has to go.
  if (!sourceData->IsReply && DataOf(selected) != nullptr && DataOf(selected)->IsReply && selected->Count() == 1)
    RefreshNode(DataOf(selected));
  // Links took their text from the source nodes; now that their targets are settled, they are set
  // again from those.
  for (TTreeNode* n = copy, *end = SubtreeEnd(copy); n && n != end; n = n->GetNext())
    if (IsLinkData(DataOf(n))) SetNodeText(n);
  RefreshSiblingImages(copy);
  return copy;
}

// With mode 0 the link goes under first and points to second; with any other mode it goes under
// second and points to first. A target that is a link is followed to the line it stands for, so
// links do not point to links.
TTreeNode* TfraConversationTree::PasteLink(TTreeNode* first, TTreeNode* second, int32_t mode) {
  TTreeNode* target = mode != 0 ? first : second;
  TTreeNode* parent = mode != 0 ? second : first;
  while (IsLinkData(DataOf(target))) target = LiveTarget(DataOf(target));
  const TTreeLink* targetData = DataOf(target);
  const TTreeLink* parentData = DataOf(parent);
  // A link lives under a line of the other kind in the same tree: never at the top level (it
  // would be stored as a second starting line) and never under another link.
  if (targetData == nullptr || parentData == nullptr || IsLinkData(parentData)) return nullptr;
  if (targetData->IsReply == parentData->IsReply || !OwnsNode(target) || !OwnsNode(parent)) return nullptr;
  std::unique_ptr<TTreeLink> data = CopyOf(*targetData);
  // The link starts without a condition and comment of its own, and with no words, because its
  // text is already counted at the target.
  data->Dialogue->Active = CResRef();
  data->Dialogue->Comment = CExoString();
  data->WordCount = 0;
  data->LinkNode = target;
  const bool isEntry = !data->IsReply;
  TTreeNode* node = tvMain->Items().AddChildObject(parent, target->Text(), data.release());
  if (isEntry && parent->Count() == 1) RefreshNode(DataOf(parent));
  SetNodeText(node);
  RefreshSiblingImages(node);
  actSetModified->Execute();
  return node;
}

// Deletes the selected line with its subtree and all links that point into it. Returns false, with
// nothing changed, when no line is selected or the user declines. withCopy only tells the window
// whether this is a cut.
bool TfraConversationTree::DeleteSelected(bool withCopy) {
  TTreeNode* node = tvMain->Selected();
  TTreeLink* data = DataOf(node);
  if (data == nullptr) return false;
  std::vector<TTreeNode*> links;
  if (CollectLinks(node, &links, true) > 0) {
    const CExoString text = GetTlkString(kStrRefLinksGo);
    const CExoString caption = GetTlkString(kStrRefQuestion);
    if (ShowMessageBoxHidePreview(this, text.Text(), caption.Text(), MB_ICONQUESTION | MB_YESNO) != IDYES)
      return false;
    std::vector<TTreeNode*> parents;
    for (TTreeNode* link : links) {
      // Links inside the doomed subtree go with it, so only the parents of links outside are noted
      // for a refresh. Such a parent may have lost its last child and need the end marker.
      if (link->Deleted()) continue;
      if (!link->HasAsParent(node)) parents.push_back(link->Parent());
      link->Delete();
    }
    for (TTreeNode* parent : parents)
      if (!parent->Deleted()) {
        SetNodeText(parent);
        if (parent->getFirstChild()) RefreshSiblingImages(parent->getFirstChild());
      }
  }
  // Parent, sibling and child count are read while the node is still in the tree, but after the
  // links went, since one of those may have been a sibling.
  TTreeNode* parent = node->Parent();
  TTreeNode* sibling = node->getPrevSibling() ? node->getPrevSibling() : node->getNextSibling();
  const bool onlyEntryChild = !data->IsReply && DataOf(parent) != nullptr && parent->Count() == 1;
  // Takes away the stored counts of the whole subtree while its payloads can still be read.
  int32_t words = 0;
  for (TTreeNode* n = node, *end = SubtreeEnd(node); n && n != end; n = n->GetNext())
    if (const TTreeLink* d = DataOf(n)) words += d->WordCount;
  AddWords(-words);
  TConversationOptions* options = Options();
  // PendingDelete tells the window which node is meant. The message is handled before Notify
  // returns, so the field is needed only for that time and is reset below.
  options->PendingDelete = node;
  Notify(WM_CONV_NODEREMOVED, reinterpret_cast<uintptr_t>(this), withCopy ? 1 : 0);
  // Without a window (or one that kept it) the frame removes the node itself.
  if (!node->Deleted()) node->Delete();
  Options()->PendingDelete = nullptr;
  if (onlyEntryChild && !parent->Deleted()) RefreshNode(DataOf(parent));
  if (sibling != nullptr) RefreshSiblingImages(sibling);
  UpdateActions();
  actSetModified->Execute();
  return true;
}

// Tells whether a drop is allowed, without changing anything. A node can never go onto itself or
// into its own subtree, which would cut the branch off from the tree.
bool TfraConversationTree::CanDrop(TTreeNode* dragged, TTreeNode* target, int32_t mode) const {
  const TTreeLink* from = DataOf(dragged);
  if (from == nullptr || target == nullptr || target->Deleted()) return false;
  if (target == dragged || target->HasAsParent(dragged)) return false;
  const TTreeLink* onto = DataOf(target);
  // A link needs lines of opposite kinds in one tree view. The setting decides which of the two
  // becomes its parent, in the same way as PasteLink's mode, and that one must not be a link.
  if (mode == kDragLink) {
    if (onto == nullptr || onto->IsReply == from->IsReply) return false;
    if (dragged->TreeView() != target->TreeView()) return false;
    const TTreeLink* futureParent = Settings().ConvLinkLinkMode != 0 ? onto : from;
    return !IsLinkData(futureParent);
  }
  if (onto == nullptr) return !from->IsReply && target->Parent() == nullptr;  // the root takes entries
  if (onto->IsReply == from->IsReply) {
    // Before the target, beside it: its parent must take children.
    return !IsLinkData(DataOf(target->Parent()));
  }
  return !IsLinkData(onto);  // a link keeps no children
}

// Carries out a drop as a link, a move or a copy from another frame. Dropping an entry on a reply
// makes it a child; dropping it on another entry puts it before that entry.
bool TfraConversationTree::DropNode(TTreeNode* dragged, TTreeNode* target, int32_t mode) {
  const TTreeLink* from = DataOf(dragged);
  const TTreeLink* onto = DataOf(target);
  if (from == nullptr || !OwnsNode(target)) return false;
  if (mode != kDragLink && onto != nullptr && onto->IsReply == from->IsReply) mode = kDragInsertBefore;
  // CanDrop has no case of its own for inserting; it sees from the kinds that the node goes beside
  // the target, so a plain move is asked for.
  if (!CanDrop(dragged, target, mode == kDragInsertBefore ? kDragMove : mode)) return false;
  if (mode == kDragLink) return PasteLink(dragged, target, Settings().ConvLinkLinkMode) != nullptr;
  // Noted before the move: the old parent may need its end marker back, and the old row may have a
  // new last entry.
  TTreeNode* oldParent = dragged->Parent();
  TTreeNode* oldNeighbour = dragged->getPrevSibling() ? dragged->getPrevSibling() : dragged->getNextSibling();
  TTreeNode* moved = dragged;
  if (OwnsNode(dragged)) {
    if (!dragged->MoveTo(target, mode == kDragInsertBefore ? naInsert : naAddChild)) return false;
  } else {
    // From another frame: copied here, then taken out there.
    auto* sourceFrame = dynamic_cast<TfraConversationTree*>(dragged->TreeView() ? dragged->TreeView()->Owner() : nullptr);
    TTreeNode* selected = tvMain->Selected();
    // PasteNode pastes under the selection, so the future parent is selected for the call and the
    // former selection is restored afterwards.
    tvMain->SetSelected(mode == kDragInsertBefore ? target->Parent() : target);
    moved = PasteNode(dragged);
    if (moved != nullptr && mode == kDragInsertBefore) moved->MoveTo(target, naInsert);
    // DeleteSelected works on the selection, so the node is selected in its own frame first, and
    // nothing is deleted there if that fails.
    if (sourceFrame != nullptr && sourceFrame->SelectNode(dragged)) sourceFrame->DeleteSelected(false);
    if (selected != nullptr && !selected->Deleted()) tvMain->SetSelected(selected);
    // The old parent and neighbour belong to the other frame, where DeleteSelected refreshes them.
    oldParent = nullptr;
    oldNeighbour = nullptr;
    if (moved == nullptr) return false;
  }
  if (oldParent != nullptr && !oldParent->Deleted()) SetNodeText(oldParent);
  if (oldNeighbour != nullptr) RefreshSiblingImages(oldNeighbour);
  if (TTreeNode* parent = moved->Parent()) SetNodeText(parent);
  RefreshSiblingImages(moved);
  actSetModified->Execute();
  return true;
}

// Searches forward from start, the selection or the root, and gives null at the end of the tree
// without wrapping round. The starting node itself is not tested, so calling again with the hit
// selected finds the next one. Links are skipped, as their text is found at the target.
TTreeNode* TfraConversationTree::FindText(const CExoString& pattern, bool matchCase, TTreeNode* start, bool select,
                                          bool wholeWord) {
  TTreeNode* from = start != nullptr ? start : (tvMain->Selected() != nullptr ? tvMain->Selected() : RootNode());
  if (from == nullptr || !OwnsNode(from)) return nullptr;
  for (TTreeNode* node = from->GetNext(); node; node = node->GetNext()) {
    const TTreeLink* data = DataOf(node);
    if (data == nullptr || IsLinkData(data)) continue;
    if (FindTextMatch(GetDialogueText(data->Dialogue.get()), pattern, matchCase, wholeWord) > 0) {
      if (select) SelectNode(node);
      return node;
    }
  }
  return nullptr;
}

// Acts only on the change from unmodified to modified. The window hears of it through the
// selection message, sent with the current selection.
void TfraConversationTree::SetModified() {
  if (Modified) return;
  Modified = true;
  Notify(WM_CONV_SELECT, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(SelectedData()));
}
