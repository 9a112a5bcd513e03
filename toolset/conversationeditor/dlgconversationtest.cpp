#include "conversationeditor/dlgconversationtest.h"

#include "conversationeditor/convtree_internal.h"
#include "exobase/exoresman.h"
#include "services/localize.h"
#include "services/pictures.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

const LocalizationEntry kConversationTestTable[] = {
    {-1, -1, -1}, {-1, -1, -1}, {7355, -1, -1}, {7240, -1, -1}, {67551, -1, -1},
};

constexpr uint16_t kResTypeTga = 3;

}  // namespace

TdlgConversationTest::TdlgConversationTest(plat::rtl::TComponent* owner) : TForm(owner) {
  SetName("dlgConversationTest");
  SetCaption(u"Conversation Test");
  SetTag(4);
  SetBorderStyle(bsSizeable);
  SetPosition(poOwnerFormCenter);
  SetClientWidth(480);
  SetClientHeight(420);

  pTop = New<TPanel>(this, this, "pTop");
  pTop->SetTag(1);
  pTop->SetAlign(alTop);
  pTop->SetHeight(150);
  pTop->SetBevelOuter(bvNone);
  lPortrait = New<TLabel>(this, pTop, "lPortrait");
  lPortrait->SetTag(1);
  lPortrait->SetCaption(u"");
  // The speaker's tag keeps to the portrait's column: a long one is cut there rather than
  // running into the line beside it.
  lPortrait->SetAutoSize(false);
  lPortrait->SetBounds(8, 4, 100, 16);
  imgPortrait = New<TImage>(this, pTop, "imgPortrait");
  imgPortrait->SetBounds(8, 22, 64, 100);
  imgPortrait->SetCenter(true);
  sbText = New<TScrollBox>(this, pTop, "sbText");
  sbText->SetBounds(112, 4, 360, 142);
  sbText->SetAnchors(akLeft | akTop | akRight | akBottom);
  lCurrentText = New<TLabel>(this, sbText, "lCurrentText");
  lCurrentText->SetTag(1);
  lCurrentText->SetWordWrap(true);
  lCurrentText->SetAlign(alTop);
  lCurrentText->SetCaption(u"");

  pBottom = New<TPanel>(this, this, "pBottom");
  pBottom->SetTag(1);
  pBottom->SetAlign(alBottom);
  pBottom->SetHeight(36);
  pBottom->SetBevelOuter(bvNone);
  bBack = New<TButton>(this, pBottom, "bBack");
  bBack->SetTag(3);
  bBack->SetCaption(u"<-");
  bBack->SetBounds(8, 6, 75, 25);
  bBack->SetEnabled(false);
  bBack->OnClick = [this](TObject* s) { bBackClick(s); };
  bDone = New<TButton>(this, pBottom, "bDone");
  bDone->SetTag(2);
  bDone->SetCaption(u"Done");
  bDone->SetBounds(396, 6, 75, 25);
  bDone->SetAnchors(akRight | akTop);
  bDone->SetCancel(true);
  bDone->SetModalResult(mrOk);

  pMiddle = New<TPanel>(this, this, "pMiddle");
  pMiddle->SetTag(1);
  pMiddle->SetAlign(alClient);
  pMiddle->SetBevelOuter(bvNone);
  sbOptions = New<TScrollBox>(this, pMiddle, "sbOptions");
  sbOptions->SetBounds(4, 4, 472, 226);
  sbOptions->SetAnchors(akLeft | akTop | akRight | akBottom);

  OnShow = [this](TObject* s) { FormShow(s); };
  LocalizeControls(this, kConversationTestTable);
}

std::vector<TLabel*> TdlgConversationTest::OptionLabels() const {
  std::vector<TLabel*> labels;
  return shownOptions_;
}

void TdlgConversationTest::ClearPage() {
  lCurrentText->SetCaption(u"");
  lPortrait->SetCaption(u"");
  imgPortrait->Picture().Bitmap().SetSize(0, 0);
  imgPortrait->Picture().Changed();
  for (TLabel* option : hiddenOptions_) delete option;
  hiddenOptions_.clear();
  for (TLabel* option : shownOptions_) {
    option->SetVisible(false);
    hiddenOptions_.push_back(option);
  }
  shownOptions_.clear();
}

namespace {

// The line a tree node stands for: a link's target, else the node itself.
TTreeNode* LineOf(TTreeNode* node) {
  const TTreeLink* data = TfraConversationTree::DataOf(node);
  return data != nullptr && data->LinkNode != nullptr ? data->LinkNode : node;
}

bool IsPlayerLine(TTreeNode* node) {
  const TTreeLink* data = TfraConversationTree::DataOf(LineOf(node));
  return data != nullptr && data->IsReply;
}

}  // namespace

void TdlgConversationTest::BuildOptions(TTreeNode* node) {
  // A player's line ends the page it is chosen on; what follows it is offered on the next.
  const TTreeLink* shown = TfraConversationTree::DataOf(node);
  if (shown != nullptr && shown->IsReply) return;
  for (TTreeNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
    const TTreeLink* data = TfraConversationTree::DataOf(child);
    if (data == nullptr) continue;
    // One word-wrapped option a row, two pixels taller than its text.
    auto* label = New<TLabel>(this, sbOptions, "");
    label->SetTag(1);
    label->SetWordWrap(true);
    label->SetAlign(alTop);
    label->SetCursor(crHandPoint);
    label->SetCaption(Wide(GetDialogueText(data->Dialogue.get())));
    const int width = sbOptions->ClientWidth() > 8 ? sbOptions->ClientWidth() - 4 : 400;
    label->SetHeight(label->NaturalSize(width).cy + 2);
    label->OnClick = [this, child](TObject*) { Choose(child); };
    shownOptions_.push_back(label);
  }
  sbOptions->RequestLayout();
}

void TdlgConversationTest::ShowNode(TTreeNode* node) {
  if (node == nullptr || node->Deleted()) return;
  TTreeNode* line = LineOf(node);
  if (line->Deleted()) return;
  // The player's lines are the options of the line they answer, never the line shown: a test
  // started on one (or on a link to one) starts at the line that offers it.
  if (IsPlayerLine(line)) {
    if (node->Parent() != nullptr) ShowNode(node->Parent());
    return;
  }
  ShowPage(line);
}

void TdlgConversationTest::Choose(TTreeNode* option) {
  TTreeNode* line = LineOf(option);
  if (line->Deleted()) return;
  if (!IsPlayerLine(line)) {
    ShowPage(line);
    return;
  }
  // The player has said the line: the first line after it is spoken next (the test runs no
  // condition scripts). With none the conversation ends, and the page stays empty.
  for (TTreeNode* child = line->getFirstChild(); child; child = child->getNextSibling()) {
    if (TfraConversationTree::DataOf(child) == nullptr || LineOf(child)->Deleted()) continue;
    ShowPage(LineOf(child));
    return;
  }
  ShowPage(line);
}

void TdlgConversationTest::ShowPage(TTreeNode* node) {
  ClearPage();
  const TTreeLink* data = TfraConversationTree::DataOf(node);
  if (data != nullptr && !data->IsReply) {
    // Shown as stored: the talk table's fetch has no token substitution, so tokens such as
    // <FirstName> appear as written, in the line and in its options alike.
    lCurrentText->SetCaption(Wide(GetDialogueText(data->Dialogue.get())));
    lPortrait->SetCaption(Wide(data->Dialogue->Speaker));
    if (speakers_ != nullptr && !data->Dialogue->Speaker.IsEmpty())
      for (const TConversationSpeaker& speaker : *speakers_) {
        if (!(speaker.Tag == data->Dialogue->Speaker)) continue;
        CExoString name = speaker.Portrait.CopyToString();
        if (name.IsEmpty()) break;
        if (g_pExoResMan == nullptr || !g_pExoResMan->Exists(speaker.Portrait, kResTypeTga))
          name = CExoString((std::string(name.Text()) + "m").c_str());
        if (std::unique_ptr<TBitmap> picture = LoadTGAToBitmap(0, 0, name)) {
          imgPortrait->Picture().Bitmap().Assign(*picture);
          imgPortrait->Picture().Changed();
        }
        break;
      }
  }
  BuildOptions(node);
  History_.push_back(node);
  bBack->SetEnabled(History_.size() > 1);
}

void TdlgConversationTest::bBackClick(TObject*) {
  if (History_.size() <= 1) {
    bBack->SetEnabled(false);
    return;
  }
  History_.pop_back();
  TTreeNode* before = History_.back();
  History_.pop_back();
  ShowNode(before);
}

void TdlgConversationTest::FormShow(TObject*) {
  if (History_.empty()) return;
  // Laid out again now that the window has its size.
  for (TLabel* option : shownOptions_) delete option;
  shownOptions_.clear();
  BuildOptions(History_.back());
}
