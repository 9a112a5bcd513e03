/*
 * Builds one tree frame and handles its input: menu, key, mouse and drag events become commands on
 * the selected node, and each command is offered only when the rules in UpdateActions allow it. A
 * node's payload hangs on its data pointer, and a node without payload is treated as the root.
 * Copying and dragging store bare node pointers and a mode in the options record shared between
 * frames, so a paste or drop can take its source from another frame. Deleting a node therefore has
 * to clear these pointers, and a dying frame first has links into its tree removed elsewhere.
 * Selection changes, save and close requests go out as messages through Notify.
 */
#include "conversationeditor/fraconversationtree.h"

#include <algorithm>

#include "plat/ui/dialogs.h"
#include "conversationeditor/convmessages.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/datafile.h"
#include "conversationeditor/dlgconversationtest.h"
#include "plat/rtl/sysutils.h"
#include "services/dlgspelling.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/spelling/spelling.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

// The rows count from 0 to 12 and the tags set in BuildDesign from 1 to 12, with -1 for controls
// outside that span, so rows and tags have to be changed together.
const LocalizationEntry kTreeFrameTable[] = {
    {-1, -1, -1},    {-1, -1, -1},    {61625, -1, -1}, {69, -1, -1},    {61624, -1, -1},
    {5185, -1, -1},  {61626, -1, -1}, {62476, -1, -1}, {67550, -1, -1}, {67300, -1, -1},
    {67551, -1, -1}, {67552, -1, -1}, {83467, -1, -1},
};

// Every frame alive, so that a frame going away can take the links other frames hold into it.
std::vector<TfraConversationTree*>& LiveFrames() {
  // Built at the first call, so it exists whenever a frame registers. The pointers are not owned:
  // the constructor adds a frame and the destructor takes it out.
  static std::vector<TfraConversationTree*> frames;
  return frames;
}

constexpr uint32_t kStrRefWalkDone = 63221, kStrRefWalkStopped = 83455, kStrRefSpellingCaption = 66516;
// In milliseconds, which makes five minutes between two backup attempts.
constexpr uint32_t kDefaultBackupInterval = 300000;

TAction* AddAction(TComponent* owner, TActionList* list, const char* name, const char16_t* caption, int tag) {
  auto* action = new TAction(owner);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetTag(tag);
  action->SetActionList(list);
  return action;
}

// A null action makes a separator: the item gets the caption "-" and has no command to run.
TMenuItem* AddItem(TComponent* owner, TPopupMenu* menu, const char* name, TAction* action, int tag) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetTag(tag);
  menu->Items()->Add(item);
  if (action != nullptr)
    item->SetAction(action);
  else
    item->SetCaption(u"-");
  return item;
}

// The node pictures: 1 last entry, 2 line, 3 line with a condition, and the same three marked.
void FillTreeImages(TImageList* list) {
  const TColor fills[] = {0x00C0C0C0, 0x000000C0, 0x0000A000, 0x0000C0C0};
  list->SetWidth(16);
  list->SetHeight(16);
  for (int image = 0; image < 7; ++image) {
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    // Images 4 to 6 reuse the fills of 1 to 3, so image 5 takes fills[2], the same as image 2, and
    // differs from it only by the frame.
    const TColor fill = fills[image < 4 ? image : image - 3];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= 3 && x < 13 && y >= 3 && y < 13;
        // The frame covers the two outermost pixels on each side and the square covers 3 to 12, so
        // a ring one pixel wide, at 2 and 13, stays white between them.
        const bool frame = image >= 4 && (x < 2 || x > 13 || y < 2 || y > 13);
        bitmap.SetPixel(x, y, frame ? 0x00FF8000 : (inside ? fill : clWhite));
      }
    // White is the mask colour, so the white pixels are transparent in the tree; a fill of pure
    // white would vanish.
    list->AddMasked(bitmap, clWhite);
  }
}

}  // namespace

TfraConversationTree::TfraConversationTree(plat::rtl::TComponent* owner) : TFrame(owner) {
  // Has to come first: it creates the tree and the actions that the rest of the constructor uses,
  // and connects the handlers before the first node is added and selected.
  BuildDesign();
  LocalizeControls(this, kTreeFrameTable);
  SpellCheckStep = [this](TTreeNode* node) { return DefaultSpellCheckStep(node); };
  // The root gets no payload, and that is how the commands tell it from a line.
  TTreeNode* root = tvMain->Items().Add(nullptr, Wide(GetTlkString(8277)));
  tvMain->SetSelected(root);
  UpdateActions();
  LiveFrames().push_back(this);
}

TfraConversationTree::~TfraConversationTree() {
  std::vector<TfraConversationTree*>& frames = LiveFrames();
  // The frame leaves the list before the loop below, so it is not asked to drop links into itself,
  // and frames that die later do not call it.
  frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
  // Links kept elsewhere (the scrap page keeps them as they are) would point into freed nodes.
  for (TfraConversationTree* frame : frames) frame->DropLinksInto(this);
  // The nodes free their data, and every reference to them goes, while the frame still stands.
  tvMain->Items().Clear();
  // The handler captures this frame, so it must not run once the tree is taken down after this
  // destructor. It is cleared only after Clear, which needs it to free the payloads.
  tvMain->OnDeletion = nullptr;
}

void TfraConversationTree::BuildDesign() {
  SetName("fraConversationTree");
  SetTag(1);
  ilTree = new TImageList(this);
  ilTree->SetName("ilTree");
  FillTreeImages(ilTree);

  tvMain = New<TTreeView>(this, this, "tvMain");
  tvMain->SetTag(-1);
  tvMain->SetAlign(alClient);
  tvMain->SetReadOnly(true);
  // A right click moves the selection to the node under the mouse, so the popup menu acts on the
  // node it was opened over.
  tvMain->SetRightClickSelect(true);
  tvMain->SetDragMode(dmAutomatic);
  tvMain->SetImages(ilTree);
  tvMain->OnChange = [this](TObject* s, TTreeNode* n) { tvMainChange(s, n); };
  tvMain->OnDeletion = [this](TObject* s, TTreeNode* n) { tvMainDeletion(s, n); };
  tvMain->OnCustomDrawItem = [this](TObject* s, TTreeNode* n, TCustomDrawState state, bool& d) {
    tvMainCustomDrawItem(s, n, state, d);
  };
  tvMain->OnKeyUp = [this](TObject* s, uint16_t& key, TShiftState shift) { tvMainKeyUp(s, key, shift); };
  tvMain->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
    tvMainMouseDown(s, b, shift, x, y);
  };
  // Clicking the node that is already selected changes no selection and so raises no OnChange; the
  // message is sent here too so that such a click is still reported.
  tvMain->OnClick = [this](TObject*) {
    UpdateActions();
    Notify(WM_CONV_SELECT, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(SelectedData()));
  };
  tvMain->OnDblClick = [this](TObject* s) { tvMainDblClick(s); };
  tvMain->OnStartDrag = [this](TObject* s) { tvMainStartDrag(s); };
  tvMain->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
    tvMainDragOver(s, src, x, y, st, accept);
  };
  tvMain->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { tvMainDragDrop(s, src, x, y); };

  alMain = new TActionList(this);
  alMain->SetName("alMain");
  actCopy = AddAction(this, alMain, "actCopy", u"Copy", 2);
  actDelete = AddAction(this, alMain, "actDelete", u"Cut", 3);
  actDeleteWithCopy = AddAction(this, alMain, "actDeleteWithCopy", u"Cut", 4);
  actSave = AddAction(this, alMain, "actSave", u"Save", 5);
  actPaste = AddAction(this, alMain, "actPaste", u"Paste", 6);
  actGetDelete = AddAction(this, alMain, "actGetDelete", u"Delete", -1);
  actAdd = AddAction(this, alMain, "actAdd", u"Add", 7);
  actPasteAsLink = AddAction(this, alMain, "actPasteAsLink", u"Paste As Link", 8);
  actClose = AddAction(this, alMain, "actClose", u"Close", 9);
  actTest = AddAction(this, alMain, "actTest", u"Test", 10);
  actExpandAll = AddAction(this, alMain, "actExpandAll", u"Expand All", -1);
  actCollapseAll = AddAction(this, alMain, "actCollapseAll", u"Collapse All", -1);
  actSetBookmark = AddAction(this, alMain, "actSetBookmark", u"Bookmark", 11);
  actSetModified = AddAction(this, alMain, "actSetModified", u"", -1);
  actSpellCheck = AddAction(this, alMain, "actSpellCheck", u"Check Spelling", 12);

  // Only the pointer is kept and nothing is duplicated yet: edits made to the source before the
  // paste show up in the pasted copy, and deleting the source empties the clipboard.
  actCopy->OnExecute = [this](TObject*) {
    if (tvMain->Selected() != nullptr && options_ != nullptr) options_->CopySource = tvMain->Selected();
    UpdateActions();
  };
  actDelete->OnExecute = [this](TObject*) { DeleteSelected(false); };
  actDeleteWithCopy->OnExecute = [this](TObject*) { DeleteSelected(true); };
  actSave->OnExecute = [this](TObject*) { Notify(WM_CONV_SAVE, reinterpret_cast<uintptr_t>(this), 0); };
  actPaste->OnExecute = [this](TObject*) {
    TTreeNode* source = Options()->CopySource;
    // Stops when nothing was copied or the source was deleted since, as tvMainDeletion then has
    // set it to null.
    if (DataOf(source) == nullptr) return;
    if (PasteNode(source) != nullptr) actSetModified->Execute();
  };
  actGetDelete->OnExecute = [this](TObject* s) { actGetDeleteExecute(s); };
  // The new line is selected: the designer writes it, and the next Add answers it.
  actAdd->OnExecute = [this](TObject*) {
    if (TTreeNode* added = AddNode(tvMain->Selected())) SelectNode(added);
  };
  actPasteAsLink->OnExecute = [this](TObject*) {
    PasteLink(Options()->CopySource, tvMain->Selected(), Settings().ConvLinkPasteMode);
  };
  actClose->OnExecute = [this](TObject*) { Notify(WM_CONV_CLOSE, reinterpret_cast<uintptr_t>(this), 0); };
  actTest->OnExecute = [this](TObject* s) { actTestExecute(s); };
  // Expand(false) opens one node without its descendants, so the walk visits the whole tree with
  // GetNext.
  actExpandAll->OnExecute = [this](TObject*) {
    for (TTreeNode* n = RootNode(); n; n = n->GetNext()) n->Expand(false);
  };
  actCollapseAll->OnExecute = [this](TObject*) {
    for (TTreeNode* n = RootNode(); n; n = n->GetNext()) n->Collapse(false);
    // With the root closed as well, the whole conversation would shrink to one row; opening it
    // again leaves the starting lines in view.
    if (TTreeNode* root = RootNode()) root->Expand(false);
  };
  actSetBookmark->OnExecute = [this](TObject*) {
    if (tvMain->Selected() != nullptr) Notify(WM_CONV_BOOKMARK, reinterpret_cast<uintptr_t>(tvMain->Selected()), 0);
  };
  actSetModified->OnExecute = [this](TObject*) { SetModified(); };
  actSpellCheck->OnExecute = [this](TObject* s) { actSpellCheckExecute(s); };

  // The menu is built after the actions because each item takes over an action that must already
  // exist.
  pmMain = new TPopupMenu(this);
  pmMain->SetName("pmMain");
  miAdd = AddItem(this, pmMain, "miAdd", actAdd, 7);
  miCopy = AddItem(this, pmMain, "miCopy", actCopy, 2);
  miDelete = AddItem(this, pmMain, "miDelete", actDeleteWithCopy, 4);
  miPaste = AddItem(this, pmMain, "miPaste", actPaste, 6);
  miPasteAsLink = AddItem(this, pmMain, "miPasteAsLink", actPasteAsLink, 8);
  miBookmark = AddItem(this, pmMain, "miBookmark", actSetBookmark, 11);
  miSeparator = AddItem(this, pmMain, "miSeparator", nullptr, -1);
  miSave = AddItem(this, pmMain, "miSave", actSave, 5);
  miClose = AddItem(this, pmMain, "miClose", actClose, 9);
  miTest = AddItem(this, pmMain, "miTest", actTest, 10);
  miSpellCheck = AddItem(this, pmMain, "miSpellCheck", actSpellCheck, 12);
  tvMain->SetPopupMenu(pmMain);

  tMain = new TTimer(this);
  tMain->SetName("tMain");
  tMain->SetInterval(kDefaultBackupInterval);
  tMain->OnTimer = [this](TObject* s) { tMainTimer(s); };
}

// Works in two passes: the links are collected first and deleted afterwards, since deleting during
// the walk would remove the node that GetNext has to start from. The other frame's tree must still
// be whole, as OwnsNode is asked about each target.
void TfraConversationTree::DropLinksInto(const TfraConversationTree* other) {
  std::vector<TTreeNode*> links;
  for (TTreeNode* node = RootNode(); node; node = node->GetNext()) {
    const TTreeLink* data = DataOf(node);
    if (data != nullptr && data->LinkNode != nullptr && other->OwnsNode(data->LinkNode)) links.push_back(node);
  }
  for (TTreeNode* link : links) {
    // Read before the deletion, after which the link can no longer be asked for its parent.
    TTreeNode* parent = link->Parent();
    link->Delete();
    if (parent != nullptr) SetNodeText(parent);
  }
}

// Entries and replies must alternate, so a paste needs a source of the other kind than the
// selected node. With an entry copied, Paste is enabled on a reply or on the root but not on
// another entry; with a reply copied it is enabled on an entry only. The copy source is shared, so
// another frame can make these states stale; handlers call this again before they rely on them.
void TfraConversationTree::UpdateActions() {
  TTreeNode* selected = tvMain->Selected();
  const TTreeLink* s = DataOf(selected);
  TTreeNode* copySource = Options()->CopySource;
  const TTreeLink* c = DataOf(copySource);
  const bool sLink = s != nullptr && s->LinkNode != nullptr;
  const bool cLink = c != nullptr && c->LinkNode != nullptr;
  const bool rootSelected = selected != nullptr && s == nullptr;
  // A link only stands for its target, so new lines are not added below it.
  actAdd->SetEnabled(selected != nullptr && !sLink);
  actCopy->SetEnabled(s != nullptr);
  actDelete->SetEnabled(s != nullptr);
  actDeleteWithCopy->SetEnabled(s != nullptr);
  // A copied link pasted under the root would be a second starting line, not a link.
  actPaste->SetEnabled(c != nullptr && selected != nullptr &&
                       ((rootSelected && !c->IsReply && !cLink) || (s != nullptr && !sLink && c->IsReply != s->IsReply)));
  // Stricter than Paste: neither node may be a link, the root is no place for one, and the source
  // must belong to this tree, because a link refers to its target by node pointer.
  actPasteAsLink->SetEnabled(c != nullptr && s != nullptr && !cLink && !sLink && c->IsReply != s->IsReply &&
                             OwnsNode(copySource));
  actTest->SetEnabled(selected != nullptr);
  actSpellCheck->SetEnabled(selected != nullptr);
  actSpellCheck->SetVisible(Settings().EnableSpellCheck);
  actSetBookmark->SetEnabled(selected != nullptr);
}

void TfraConversationTree::tvMainChange(TObject*, TTreeNode*) {
  UpdateActions();
  Notify(WM_CONV_SELECT, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(SelectedData()));
}

// Runs for every node that leaves the tree and is where its payload is freed. Listeners are told
// first, while the node's data can still be read.
void TfraConversationTree::tvMainDeletion(TObject*, TTreeNode* node) {
  if (OnNodeDestroyed) OnNodeDestroyed(node);
  // The options are shared by every frame: no reference may outlive the node.
  if (options_ != nullptr) {
    if (options_->CopySource == node) options_->CopySource = nullptr;
    if (options_->PendingDelete == node) options_->PendingDelete = nullptr;
  }
  // The data pointer is untyped, so the cast is needed for the payload's destructor to run.
  // Clearing the pointer afterwards keeps later lookups from reaching freed memory.
  delete static_cast<TTreeLink*>(node->Data());
  node->SetData(nullptr);
}

void TfraConversationTree::tvMainCustomDrawItem(TObject*, TTreeNode* node, TCustomDrawState state, bool& defaultDraw) {
  // The tree still paints the item itself; this handler only picks the font colour. Selection is
  // tested first, so a selected link is white and not grey.
  defaultDraw = true;
  const TTreeLink* data = DataOf(node);
  TColor color;
  if (state & cdsSelected)
    color = 0x00FFFFFF;
  else if (data == nullptr)
    color = clBlack;
  else if (data->LinkNode != nullptr)
    color = clGray;
  else
    color = data->IsReply ? Settings().PlayerTextColor : Settings().NPCTextColor;
  tvMain->Canvas().Font().SetColor(color);
}

void TfraConversationTree::tvMainKeyUp(TObject*, uint16_t& key, TShiftState shift) {
  // The Delete key removes without copying, while Ctrl+X below runs the cut.
  if (key == VK_DELETE) {
    if (actDelete->Enabled()) actDelete->Execute();
    return;
  }
  if (!(shift & ssCtrl)) return;
  TAction* action = nullptr;
  switch (key) {
    case 'A': action = actAdd; break;
    case 'C': action = actCopy; break;
    case 'V': action = actPaste; break;
    case 'X': action = actDeleteWithCopy; break;
    default: break;
  }
  if (action != nullptr) {
    // The copy source may have changed in another frame since the last update, so the enabled
    // states are refreshed before one of them decides.
    UpdateActions();
    if (action->Enabled()) action->Execute();
  }
}

void TfraConversationTree::tvMainMouseDown(TObject*, TMouseButton button, TShiftState shift, int, int) {
  // OnStartDrag gets no shift state, so Ctrl is remembered from the press that begins the drag.
  ctrlAtPress_ = (shift & ssCtrl) != 0;
  if (button == mbRight) UpdateActions();
}

void TfraConversationTree::tvMainDblClick(TObject*) {
  const TTreeLink* data = SelectedData();
  // A link may point into another frame's tree, where this tree view cannot select anything; then
  // the double click does nothing.
  if (data != nullptr && data->LinkNode != nullptr && OwnsNode(data->LinkNode)) SelectNode(data->LinkNode);
}

void TfraConversationTree::tvMainStartDrag(TObject*) {
  // The mode goes into the shared options because the drag may end over another frame, whose own
  // handlers have to read it. Ctrl held at the press gives a link, otherwise a move.
  Options()->DragMode = ctrlAtPress_ ? kDragLink : kDragMove;
  if (options_ == nullptr) standaloneDragMode_ = ctrlAtPress_ ? kDragLink : kDragMove;
}

void TfraConversationTree::tvMainDragOver(TObject*, TObject* source, int x, int y, TDragState, bool& accept) {
  auto* sourceTree = dynamic_cast<TTreeView*>(source);
  // Refused until proven otherwise, so anything dragged in from a control that is no tree view is
  // turned down.
  accept = false;
  if (sourceTree == nullptr) return;
  TTreeNode* target = tvMain->GetNodeAt(x, y);
  const int32_t mode = options_ != nullptr ? options_->DragMode : standaloneDragMode_;
  // Asked of the source tree and not of tvMain, since the drag may have begun in another frame.
  TTreeNode* dragged = sourceTree->DraggedNode();
  if (mode != kDragLink && DataOf(target) != nullptr && DataOf(dragged) != nullptr &&
      DataOf(target)->IsReply == DataOf(dragged)->IsReply) {
    accept = CanDrop(dragged, target, kDragMove);
    return;
  }
  accept = CanDrop(dragged, target, mode);
}

void TfraConversationTree::tvMainDragDrop(TObject*, TObject* source, int x, int y) {
  auto* sourceTree = dynamic_cast<TTreeView*>(source);
  if (sourceTree == nullptr) return;
  const int32_t mode = options_ != nullptr ? options_->DragMode : standaloneDragMode_;
  DropNode(sourceTree->DraggedNode(), tvMain->GetNodeAt(x, y), mode);
}

void TfraConversationTree::tMainTimer(TObject*) {
  // A frame without a file (the scrap page) has nothing to back up under.
  if (!Modified || FileName.IsEmpty()) return;
  // The second argument marks this as a backup, unlike a save the user asks for, which goes to the
  // host as WM_CONV_SAVE.
  SaveFile(FileName, true);
}

// Pastes a copy of the node held in PendingDelete into this tree with nothing selected, then
// selects the copy. The pending node must still exist when this runs.
void TfraConversationTree::actGetDeleteExecute(TObject*) {
  TConversationOptions* options = Options();
  TTreeNode* pending = options->PendingDelete;
  if (DataOf(pending) == nullptr) return;
  tvMain->SetSelected(nullptr);
  TTreeNode* copy = PasteNode(pending);
  if (copy == nullptr) return;
  tvMain->SetSelected(copy);
  // If the pending node was also the copy source, the copy takes over that role; otherwise
  // tvMainDeletion would empty the clipboard when the pending node goes.
  if (options->CopySource == pending) options->CopySource = copy;
}

void TfraConversationTree::actTestExecute(TObject*) {
  TTreeNode* start = tvMain->Selected();
  if (start == nullptr) return;
  TdlgConversationTest* dialog = Create<TdlgConversationTest>(this);
  // The speakers are set before the first line is shown, because a page shows its speaker. The
  // dialog keeps bare pointers to this list and to the tree's nodes, so it is run modally and
  // deleted before returning.
  dialog->SetSpeakerList(&SpeakerList);
  dialog->ShowNode(start);
  dialog->ShowModal();
  delete dialog;
}

bool TfraConversationTree::DefaultSpellCheckStep(TTreeNode* node) {
  // With spelling off the node keeps its shown text (talk-table text included) as its own text;
  // with it on, each misspelt word is offered, and Cancel ends the walk.
  TTreeLink* data = DataOf(node);
  // The root has no text to check; true lets the walk go on past it.
  if (data == nullptr) return true;
  if (!Settings().CheckSpellingConv) {
    data->Dialogue->Text.AddString(EditingLanguage, GetDialogueText(data->Dialogue.get()), 0);
    return true;
  }
  spelling::TKRTSpelling* speller = EditorSpeller();
  // Without a speller the step counts as done, so the walk runs to its end instead of reporting a
  // stop.
  if (speller == nullptr) return true;
  const TSpellingCheck check =
      CheckSpellingInteractively(this, speller, Wide(GetDialogueText(data->Dialogue.get())), false);
  // The check is interactive, so the node may be gone when it returns; its data may be touched
  // only if it is not.
  if (check.changed && !node->Deleted()) {
    const std::string text = plat::rtl::ToAnsi(check.text);
    data->Dialogue->Text.AddString(EditingLanguage, CExoString(text.c_str(), static_cast<int>(text.size())), 0);
    RefreshNode(data);
    actSetModified->Execute();
    // The editor shows the changed text.
    Notify(WM_CONV_SELECT, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(data));
  }
  // A change is stored before this is looked at, so a correction reported together with Cancel is
  // kept and only the walk ends.
  return !check.cancelled;
}

void TfraConversationTree::actSpellCheckExecute(TObject*) {
  TKRTOptions& settings = Settings();
  TTreeNode* start = tvMain->Selected();
  // Needs the feature switched on, at least one of the two checks active and a node to start from.
  if (!settings.EnableSpellCheck || (!settings.CheckSpellingConv && !settings.CheckGrammarConv) || start == nullptr)
    return;
  const bool autoCheck = settings.AutoSpellCheckConv;
  // Held off during the walk, which selects and announces one node after another, and restored
  // below. The loop leaves by break and not by return so that the restore is always reached.
  settings.AutoSpellCheckConv = false;
  // With children the walk covers the subtree, otherwise everything that follows.
  TTreeNode* end = nullptr;
  // Finds the first node after the subtree by climbing until some node has a next sibling. If the
  // start is the last child of B and B is followed by C, the end is C. When no ancestor has one,
  // as with the root, the end stays null and the walk runs to the end of the tree.
  if (start->Count() > 0)
    for (TTreeNode* up = start; up && end == nullptr; up = up->Parent()) end = up->getNextSibling();
  bool completed = true;
  TTreeNode* node = start;
  while (node != nullptr && node != end) {
    const TTreeLink* data = DataOf(node);
    // Links are passed over because their text belongs to the target, which is checked at its own
    // place. The root is passed over for lack of data.
    if (data != nullptr && data->LinkNode == nullptr) {
      node->MakeVisible();
      tvMain->SetSelected(node);
      tvMain->Repaint();
      Notify(WM_CONV_SELECT, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(data));
      // Lets waiting clicks and keys run, which may delete nodes or move the selection. If the end
      // node were deleted, the walk would never meet it and would run on past the subtree, so that
      // is tested too.
      if (Application != nullptr) Application->ProcessMessages();
      // Other commands may have run: go on only from the same node of the same tree.
      if (node->Deleted() || !OwnsNode(node) || tvMain->Selected() != node || (end != nullptr && end->Deleted())) {
        completed = false;
        break;
      }
      if (!SpellCheckStep(node)) {
        completed = false;
        break;
      }
      // The step may have removed the node, and GetNext needs a living one to go on from.
      if (node->Deleted()) {
        completed = false;
        break;
      }
    }
    node = node->GetNext();
  }
  settings.AutoSpellCheckConv = autoCheck;
  // The whole walk is one check: its ignore-all and change-all lists go at its end.
  if (settings.ClearIgnoreChangeAllLists && spelling::Speller() != nullptr) spelling::Speller()->ClearCheckLists();
  // The strings are kept in locals because the message box gets only pointers to their characters.
  const CExoString text = GetTlkString(completed ? kStrRefWalkDone : kStrRefWalkStopped);
  const CExoString caption = GetTlkString(kStrRefSpellingCaption);
  ShowMessageBox(this, text.Text(), caption.Text(), MB_ICONINFORMATION | MB_OK, nullptr);
}
