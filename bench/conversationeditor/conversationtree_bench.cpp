// The conversation tree frame over generated conversations of 2,000 and 20,000 lines, in lines per
// second: filling the tree from a file object, building the file object back, and pasting the
// whole conversation into a second frame (links re-pointed at the copies); beside them the plain
// GFF parse of the same file with a walk of its lists, the floor the fill is measured against.
// The fill also reports the heap a reload keeps.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "conversationeditor/fraconversationtree.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "plat/ui/forms.h"
#include "services/krtoptions.h"
#include "dlglistwalk.h"
#include "support/dlgfixture.h"
#include "support/scratchfolder.h"

namespace {

using namespace plat::ui;


void EnsureApplication() {
  static TApplication* application = [] {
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
    services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    form = new TForm(nullptr);
    frame = new TfraConversationTree(form);
    other = new TfraConversationTree(form);
    frame->SetOptions(&options);
    other->SetOptions(&options);
  }
  ~Workspace() {
    delete form;
    KRTOptions = nullptr;
  }
  int64_t Nodes() const { return static_cast<int64_t>(layout.entries.size() + layout.replies.size()); }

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

// Shape 0 is a bush of short branches with links, 1 a single chain.
krtest::DlgLayout Generated(int64_t shape, int64_t nodes) {
  const uint32_t count = static_cast<uint32_t>(nodes);
  return shape == 0 ? krtest::BushLayout(count) : krtest::ChainLayout(count);
}

void Sizes(benchmark::internal::Benchmark* bench) {
  for (int64_t shape : {0, 1})
    for (int64_t nodes : {2000, 20000}) bench->Args({shape, nodes});
}

// The heap the process holds, in bytes.
size_t HeapInUse() { return mallinfo2().uordblks; }

// Every round loads the file again over the tree of the one before. The memory a load keeps
// once its tree is gone again shows as kept bytes a load.
void BM_TreeFill(benchmark::State& state) {
  Workspace space(Generated(state.range(0), state.range(1)));
  space.frame->LoadFile(CExoString("bench"), nullptr);
  const size_t before = HeapInUse();
  for (auto _ : state) benchmark::DoNotOptimize(space.frame->LoadFile(CExoString("bench"), nullptr));
  const double kept = static_cast<double>(HeapInUse()) - static_cast<double>(before);
  state.counters["kept_bytes_per_load"] = kept / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_TreeFill)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_TreeBuild(benchmark::State& state) {
  Workspace space(Generated(state.range(0), state.range(1)));
  space.frame->LoadFile(CExoString("bench"), nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(space.frame->BuildDataFile());
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_TreeBuild)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_TreePasteAcross(benchmark::State& state) {
  Workspace space(Generated(0, state.range(0)));
  space.frame->LoadFile(CExoString("bench"), nullptr);
  TTreeNode* top = space.frame->RootNode()->getFirstChild();
  for (auto _ : state) {
    space.other->LoadFile(CExoString("bench"), nullptr);
    space.other->SelectNode(space.other->RootNode());
    benchmark::DoNotOptimize(space.other->PasteNode(top));
  }
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_TreePasteAcross)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The floor: the same file's bytes parsed as plain GFF, every line's text and references read.
void BM_GffParseSameFile(benchmark::State& state) {
  Workspace space(Generated(state.range(0), state.range(1)));
  const std::vector<uint8_t> bytes = krtest::ReadHostFile(space.work + "/bench.dlg");
  for (auto _ : state) {
    krtest::GffFromBytes file(bytes.data(), bytes.size());
    CResGFF& gff = file.Gff();
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    const uint64_t sum = WalkLists(gff, top);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_GffParseSameFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
