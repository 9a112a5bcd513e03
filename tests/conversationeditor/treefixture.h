// Conversation tree frames in a hidden host form over a scratch work folder, the editor settings
// they read, a window that records their notifications, and a text form of a tree.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversationeditor/fraconversationtree.h"
#include "conversationfixture.h"
#include "plat/testkit/driver.h"
#include "plat/ui/forms.h"
#include "services/krtoptions.h"

namespace krtest {

// Records what the frames send; deletes the pending node on WM_CONV_NODEREMOVED when asked to.
class NotificationWindow : public plat::ui::TForm {
 public:
  explicit NotificationWindow(TConversationOptions* options) : TForm(nullptr), options_(options) {}
  struct Sent {
    uint32_t message;
    uintptr_t first;
    intptr_t second;
  };
  std::vector<Sent> sent;
  bool deletePending = true;
  TfraConversationTree* scrap = nullptr;  // keeps what is removed, as the editor's scrap page does; not owned

 protected:
  void WndProc(plat::ui::TMessage& message) override;

 private:
  TConversationOptions* options_;  // not owned
};

class ConversationTreeTest : public ConversationTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new frame on the shared options (or none), in its own host form.
  TfraConversationTree* NewFrame(bool withOptions = true);
  // Writes the layout as `name` in the work folder and loads it into a new frame.
  TfraConversationTree* LoadLayout(const DlgLayout& layout, const std::string& name);

  TKRTOptions settings;
  TKRTOptions* savedSettings = nullptr;
  TConversationOptions options;
  std::vector<plat::ui::TForm*> hosts;
  plat::testkit::Driver driver;
};

// One line per node below the root in display order, indented by depth: "E" or "R", "->" for a
// link, and the text of language 0 of its payload.
std::string DescribeTree(const TfraConversationTree& frame);
// The node reached from the root by child positions.
plat::ui::TTreeNode* NodeAt(const TfraConversationTree& frame, const std::vector<int>& path);

}  // namespace krtest
