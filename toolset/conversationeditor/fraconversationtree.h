// One conversation shown as a tree under a root node, entries and replies alternating, links in
// grey standing for their targets, and edited there: add, copy, cut, delete, paste, paste as
// link, drag and drop, bookmarks, test play and the spelling walk. The conversation editor window
// hosts one frame per open file and one for its scrap page, all sharing one options record.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "conversationeditor/convoptions.h"
#include "conversation/dialogue.h"
#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/imglist.h"
#include "plat/ui/menus.h"
#include "plat/ui/treeview.h"

class TDataFile;

// A speaker tag of the conversation with the portrait resref the editor may attach.
struct TConversationSpeaker {
  CExoString Tag;
  CResRef Portrait;  // empty: none attached
};

class TfraConversationTree : public plat::ui::TFrame {
  PLAT_CLASS(TfraConversationTree, plat::ui::TFrame)
 public:
  using TObject = plat::rtl::TObject;
  using TTreeNode = plat::ui::TTreeNode;

  explicit TfraConversationTree(plat::rtl::TComponent* owner);
  ~TfraConversationTree() override;

  // File.
  bool LoadFile(const CExoString& name, std::vector<TSearchResult*>* hits);
  bool SaveFile(const CExoString& name, bool backup);
  // Shows the file under the root and takes its speakers; returns the words of the file's lines
  // that are no links. The payloads of the lines shown move into the tree: the file is then fit
  // only to be destroyed.
  int32_t FillTree(TDataFile& file, std::vector<TSearchResult*>* hits);
  std::unique_ptr<TDataFile> BuildDataFile();
  void CheckJournalQuests(TDataFile& file);

  void SetOptions(TConversationOptions* options) { options_ = options; }
  TConversationOptions* Options() const;
  bool IsModified() const { return Modified; }
  void SetHighlightMask(uint32_t mask);
  void RefreshNode(TTreeLink* data);
  void RefreshAllTexts();
  TTreeLink* SelectedData() const;
  bool SelectNode(TTreeNode* node);
  bool OwnsNode(const TTreeNode* node) const;
  TTreeNode* RootNode() const;
  TTreeNode* FindText(const CExoString& pattern, bool matchCase, TTreeNode* start, bool select, bool wholeWord);
  int32_t CollectLinksToData(TTreeLink* data, std::vector<TTreeNode*>* list, bool withSubtree);

  // Tree operations.
  static TTreeLink* DataOf(const TTreeNode* node);
  CExoString NodeText(const TTreeNode* node) const;
  int NodeImage(const TTreeNode* node) const;
  // The link nodes of this tree whose target is the node (or, with subtree, any node below it).
  int32_t CollectLinks(TTreeNode* node, std::vector<TTreeNode*>* list, bool withSubtree);
  TTreeNode* AddNode(TTreeNode* parent);
  TTreeNode* PasteNode(TTreeNode* source);
  TTreeNode* PasteLink(TTreeNode* first, TTreeNode* second, int32_t mode);
  // Delete (false) or Cut (true) of the selected node; false when nothing was removed.
  bool DeleteSelected(bool withCopy);
  // Whether a drag in the mode may drop the node on the target, and the drop itself.
  bool CanDrop(TTreeNode* dragged, TTreeNode* target, int32_t mode) const;
  bool DropNode(TTreeNode* dragged, TTreeNode* target, int32_t mode);
  void UpdateActions();
  void SetModified();
  // The images of the node and its siblings.
  void RefreshSiblingImages(TTreeNode* node);
  // Removes this tree's links whose targets live in the other frame's tree.
  void DropLinksInto(const TfraConversationTree* other);

  // Events.
  void tvMainChange(TObject* sender, TTreeNode* node);
  void tvMainDeletion(TObject* sender, TTreeNode* node);
  void tvMainCustomDrawItem(TObject* sender, TTreeNode* node, plat::ui::TCustomDrawState state, bool& defaultDraw);
  void tvMainKeyUp(TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
  void tvMainMouseDown(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y);
  void tvMainDblClick(TObject* sender);
  void tvMainStartDrag(TObject* sender);
  void tvMainDragOver(TObject* sender, TObject* source, int x, int y, plat::ui::TDragState state, bool& accept);
  void tvMainDragDrop(TObject* sender, TObject* source, int x, int y);
  void tMainTimer(TObject* sender);
  void actSpellCheckExecute(TObject* sender);
  void actGetDeleteExecute(TObject* sender);
  void actTestExecute(TObject* sender);

  plat::ui::TTreeView* tvMain;
  plat::ui::TImageList* ilTree;
  plat::ui::TActionList* alMain;
  plat::ui::TAction *actCopy, *actDelete, *actDeleteWithCopy, *actSave, *actPaste, *actGetDelete, *actAdd,
      *actPasteAsLink, *actClose, *actTest, *actExpandAll, *actCollapseAll, *actSetBookmark, *actSetModified,
      *actSpellCheck;
  plat::ui::TPopupMenu* pmMain;
  plat::ui::TMenuItem *miAdd, *miCopy, *miDelete, *miPaste, *miPasteAsLink, *miBookmark, *miSeparator, *miSave,
      *miClose, *miTest, *miSpellCheck;
  plat::ui::TTimer* tMain;

  CExoString FileName;
  std::vector<TConversationSpeaker> SpeakerList{TConversationSpeaker()};
  CExoString EndConversationScript{"kr_walk_wp"}, EndConverAbortScript{"kr_walk_wp"};
  bool Modified = false;
  bool ResolveExternalLinks = true;
  int32_t Language = 0;
  uint32_t HighlightMask = 0;
  int32_t TotalWords = 0;
  bool PreventZoomIn = false;

  // Told how much TotalWords changed, whenever a line is added, edited, pasted or deleted.
  std::function<void(int32_t delta)> OnWordsChanged;
  // Told about every node of this tree just before it goes (search hits, bookmarks).
  std::function<void(TTreeNode*)> OnNodeDestroyed;
  // One step of the spelling walk: true to go on. The default offers the node's misspelt words.
  std::function<bool(TTreeNode*)> SpellCheckStep;

 private:
  void BuildDesign();
  void Notify(uint32_t message, uintptr_t first, intptr_t second);
  void SetNodeText(TTreeNode* node);
  void AddSpeaker(const CExoString& tag);
  void AddWords(int32_t delta);
  TTreeNode* CopySubtree(TTreeNode* source, TTreeNode* parent, TCopySyncList& sync,
                         std::vector<TTreeNode*>& setAside);
  // Text and image of a reply (or entry) whose children changed.
  void RefreshParent(TTreeNode* parent);
  bool DefaultSpellCheckStep(TTreeNode* node);
  bool ctrlAtPress_ = false;
  int32_t standaloneDragMode_ = 0;  // the drag mode of a frame without options
  TConversationOptions* options_ = nullptr;  // not owned
};
