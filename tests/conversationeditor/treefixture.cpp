/*
 * Builds and takes down the conversation tree frames the tests work on, and turns a tree into text
 * that can be compared. SetUp points the global KRTOptions at the fixture's own settings, and
 * TearDown puts the old pointer back. NewFrame gives each frame a host form and records the host
 * in the hosts vector, through which TearDown deletes them. NotificationWindow stands in for the
 * editor window and acts on the node that the shared options hold as pending.
 */
#include "treefixture.h"

#include "conversationeditor/convmessages.h"
#include "plat/testkit/uitest.h"

namespace krtest {

void NotificationWindow::WndProc(plat::ui::TMessage& message) {
  if (message.Msg >= WM_CONV_NODEREMOVED && message.Msg <= WM_CONV_BOOKMARK) {
    sent.push_back({message.Msg, message.WParam, message.LParam});
    // The scrap frame has its turn before the deletion below, because the pending node is gone
    // afterwards.
    if (message.Msg == WM_CONV_NODEREMOVED && scrap != nullptr) scrap->actGetDelete->Execute();
    if (message.Msg == WM_CONV_NODEREMOVED && deletePending && options_->PendingDelete)
      options_->PendingDelete->Delete();
    return;
  }
  TForm::WndProc(message);
}

void ConversationTreeTest::SetUp() {
  ConversationTest::SetUp();
  savedSettings = KRTOptions;
  KRTOptions = &settings;
  settings.TextPopup = false;
  settings.ShowNames = false;
}

void ConversationTreeTest::TearDown() {
  // The hosts take their frames with them, and this happens while KRTOptions still points at
  // settings. Remaining messages are then drained before the check for open forms.
  for (plat::ui::TForm* host : hosts) delete host;
  hosts.clear();
  KRTOptions = savedSettings;
  driver.ProcessMessages();
  plat::testkit::CheckNoFormsLeftOpen();
  ConversationTest::TearDown();
}

TfraConversationTree* ConversationTreeTest::NewFrame(bool withOptions) {
  auto* host = new plat::ui::TForm(nullptr);
  host->SetClientWidth(400);
  host->SetClientHeight(300);
  hosts.push_back(host);
  auto* frame = new TfraConversationTree(host);
  frame->SetParent(host);
  frame->SetAlign(plat::ui::alClient);
  if (withOptions) frame->SetOptions(&options);
  return frame;
}

TfraConversationTree* ConversationTreeTest::LoadLayout(const DlgLayout& layout, const std::string& name) {
  WriteLayout(layout, name + ".dlg");
  TfraConversationTree* frame = NewFrame();
  EXPECT_TRUE(frame->LoadFile(CExoString(name.c_str()), nullptr));
  return frame;
}

std::string DescribeTree(const TfraConversationTree& frame) {
  std::string out;
  plat::ui::TTreeNode* root = frame.RootNode();
  if (root == nullptr) return out;
  // GetNext leaves the root's subtree once that is exhausted and goes on to nodes beside the root,
  // so scrap lines are listed too.
  for (plat::ui::TTreeNode* node = root->GetNext(); node; node = node->GetNext()) {
    const TTreeLink* data = TfraConversationTree::DataOf(node);
    if (data == nullptr) continue;
    CExoString text;
    data->Dialogue->Text.GetString(0, text);
    // Lines the scrap page keeps beside the root count from the top level too.
    const int depth = node->Level() - (node->HasAsParent(root) ? 1 : 0);
    // Two spaces per depth: a child of the root has level 1 and depth 0, its own child has depth
    // 1. A node beside the root has level 0 and keeps it, so it is not indented either.
    out += std::string(2 * static_cast<size_t>(depth), ' ') + (data->IsReply ? "R " : "E ") +
           (data->LinkNode ? "-> " : "") + text.Text() + "\n";
  }
  return out;
}

plat::ui::TTreeNode* NodeAt(const TfraConversationTree& frame, const std::vector<int>& path) {
  plat::ui::TTreeNode* node = frame.RootNode();
  // Once a step yields null the remaining steps keep it, so a path that breaks off gives null and
  // not a crash.
  for (int index : path) node = node ? node->Item(index) : nullptr;
  return node;
}

}  // namespace krtest
