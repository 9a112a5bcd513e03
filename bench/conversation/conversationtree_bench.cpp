// The conversation tree frame over generated conversations of 20,000 lines, in lines per second:
// filling the tree from a file object, building the file object back, and pasting the whole
// conversation into a second frame (links re-pointed at the copies).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversation/fraconversationtree.h"
#include "exobase/exoresman.h"
#include "plat/ui/forms.h"
#include "services/krtoptions.h"
#include "support/dlgfixture.h"
#include "support/scratchfolder.h"

namespace {

using namespace plat::ui;

// Every benchmark builds its own Workspace before its timed loop: a generated layout is written to
// a scratch folder as bench.dlg, and two frames are created that load it by name. LoadFile has to
// come before BuildDataFile or a paste, because both work on the tree it leaves in a frame. The
// global KRTOptions points into the current Workspace, so two of them must not be alive at once.
constexpr uint32_t kNodes = 20000;

// The static initialiser runs on the first call alone, so later workspaces share one application.
// Its argc and argv are static too and stay valid after the lambda returns.
void EnsureApplication() {
  static TApplication* application = [] {
    // Set before the application is constructed, since Qt picks its platform then; the final 0
    // keeps a value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "conversationtree_bench";
    static char* argv[] = {name, nullptr};
    return new TApplication(argc, argv);
  }();
  (void)application;
}

// Two frames in a hidden form over a work folder holding the generated conversation.
struct Workspace {
  explicit Workspace(const krtest::DlgLayout& generated) : services(folder) {
    EnsureApplication();
    KRTOptions = &settings;
    work = folder.MakeSubfolder("work");
    services.AddResourceFolder("WORKTEMP", work);
    layout = generated;
    krtest::WriteDlgFixture(layout, folder.Path() + "\\work\\bench.dlg");
    // The file was written after its folder was registered, so the directory is read again before
    // a frame looks up "bench".
    services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    form = new TForm(nullptr);
    frame = new TfraConversationTree(form);
    other = new TfraConversationTree(form);
    frame->SetOptions(&options);
    other->SetOptions(&options);
  }
  ~Workspace() {
    // Takes both frames with it while the options they were given still exist, as members are
    // destroyed only after this body.
    delete form;
    KRTOptions = nullptr;
  }
  int64_t Nodes() const { return static_cast<int64_t>(layout.entries.size() + layout.replies.size()); }

  // Declared before services, which is constructed from it and so is also destroyed first.
  krtest::ScratchFolder folder;
  krtest::BaseServices services;
  TKRTOptions settings;
  TConversationOptions options;
  std::string work;
  krtest::DlgLayout layout;
  TForm* form = nullptr;
  TfraConversationTree* frame = nullptr;  // owned by the form
  TfraConversationTree* other = nullptr;  // owned by the form
};

krtest::DlgLayout Generated(int64_t shape) { return shape == 0 ? krtest::BushLayout(kNodes) : krtest::ChainLayout(kNodes); }

void BM_TreeFill(benchmark::State& state) {
  Workspace space(Generated(state.range(0)));
  // From the second round on, the frame still holds the previous round's tree when the load
  // starts.
  for (auto _ : state) benchmark::DoNotOptimize(space.frame->LoadFile(CExoString("bench"), nullptr));
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_TreeFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TreeBuild(benchmark::State& state) {
  Workspace space(Generated(state.range(0)));
  space.frame->LoadFile(CExoString("bench"), nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(space.frame->BuildDataFile());
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_TreeBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The target is reloaded inside the timed loop, so the rate covers a load plus a paste. Without
// the reload each round would paste into a larger tree than the last.
void BM_TreePasteAcross(benchmark::State& state) {
  Workspace space(Generated(0));
  space.frame->LoadFile(CExoString("bench"), nullptr);
  // Stays valid through the loop because only the other frame is reloaded.
  TTreeNode* top = space.frame->RootNode()->getFirstChild();
  for (auto _ : state) {
    space.other->LoadFile(CExoString("bench"), nullptr);
    space.other->SelectNode(space.other->RootNode());
    benchmark::DoNotOptimize(space.other->PasteNode(top));
  }
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_TreePasteAcross)->Unit(benchmark::kMillisecond);

}  // namespace
