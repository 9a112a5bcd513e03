// "Conversation Test": plays a conversation of a tree frame line by line, with the speaker's tag
// and portrait, the lines that may follow as options, and Back. It changes nothing.
#pragma once
#include <vector>

#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

struct TConversationSpeaker;

class TdlgConversationTest : public plat::ui::TForm {
  PLAT_CLASS(TdlgConversationTest, plat::ui::TForm)
 public:
  explicit TdlgConversationTest(plat::rtl::TComponent* owner);

  void SetSpeakerList(const std::vector<TConversationSpeaker>* speakers) { speakers_ = speakers; }
  // Shows the line (a link: its target) and appends it to the history; a player's line is
  // shown as an option of the line it answers.
  void ShowNode(plat::ui::TTreeNode* node);
  void bBackClick(plat::rtl::TObject* sender);
  void FormShow(plat::rtl::TObject* sender);

  const std::vector<plat::ui::TTreeNode*>& History() const { return History_; }
  // The option labels shown now, top to bottom.
  std::vector<plat::ui::TLabel*> OptionLabels() const;

  plat::ui::TPanel *pTop, *pMiddle, *pBottom;
  plat::ui::TLabel* lPortrait;
  plat::ui::TImage* imgPortrait;
  plat::ui::TScrollBox *sbText, *sbOptions;
  plat::ui::TLabel* lCurrentText;
  plat::ui::TButton *bDone, *bBack;

 private:
  void ClearPage();
  // The page of a line: the line with its speaker and the lines that may follow as options; a
  // player's line that nothing follows gives the empty page at the conversation's end.
  void ShowPage(plat::ui::TTreeNode* node);
  // An option clicked: a player's line leads on to the line that answers it.
  void Choose(plat::ui::TTreeNode* option);
  void BuildOptions(plat::ui::TTreeNode* node);

  std::vector<plat::ui::TTreeNode*> History_;  // not owned: nodes of the frame's tree
  const std::vector<TConversationSpeaker>* speakers_ = nullptr;  // not owned
  // The options of the page shown, and those of the page before, kept hidden until the next
  // page: the click that leaves a page runs inside one of them.
  std::vector<plat::ui::TLabel*> shownOptions_, hiddenOptions_;
};
