// DLG throughput over generated conversations of 4,000 and 40,000 lines with links, in nodes per
// second: the conversation reader and writer beside the plain GFF parse (with a walk of every
// list) and the plain GFF build and write of the same layout. The reader should stay within ten
// times the parse at both sizes; the rate staying put from one size to the other shows it linear.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "dlglistwalk.h"
#include "support/dlgfixture.h"
#include "support/scratchfolder.h"

namespace {

// A work folder holding the generated conversation as "bench.dlg".
struct Workspace {
  explicit Workspace(uint32_t nodes) : services(folder) {
    work = folder.MakeSubfolder("work");
    services.AddResourceFolder("WORKTEMP", work);
    layout = krtest::BushLayout(nodes);
    krtest::WriteDlgFixture(layout, folder.Path() + "\\work\\bench.dlg");
    services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    bytes = krtest::ReadHostFile(work + "/bench.dlg");
  }
  int64_t Nodes() const { return static_cast<int64_t>(layout.entries.size() + layout.replies.size()); }

  krtest::ScratchFolder folder;
  krtest::BaseServices services;
  std::string work;
  krtest::DlgLayout layout;
  std::vector<uint8_t> bytes;
};

void BM_DlgRead(benchmark::State& state) {
  Workspace space(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    TDataFile file;
    benchmark::DoNotOptimize(ReadConversationFile(&file, CExoString("bench"), false));
  }
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_DlgRead)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_DlgWrite(benchmark::State& state) {
  Workspace space(static_cast<uint32_t>(state.range(0)));
  TDataFile file;
  ReadConversationFile(&file, CExoString("bench"), false);
  for (auto _ : state) benchmark::DoNotOptimize(WriteConversationFile(&file, CExoString("written")));
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_DlgWrite)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_GffParseSameBytes(benchmark::State& state) {
  Workspace space(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    krtest::GffFromBytes gff(space.bytes.data(), space.bytes.size());
    CResStruct top;
    gff.Gff().GetTopLevelStruct(&top);
    benchmark::DoNotOptimize(WalkLists(gff.Gff(), top));
  }
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_GffParseSameBytes)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_GffWriteSameLayout(benchmark::State& state) {
  Workspace space(static_cast<uint32_t>(state.range(0)));
  const std::string path = space.folder.Path() + "\\work\\plain.dlg";
  for (auto _ : state) benchmark::DoNotOptimize(krtest::WriteDlgFixture(space.layout, path));
  state.SetItemsProcessed(state.iterations() * space.Nodes());
}
BENCHMARK(BM_GffWriteSameLayout)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
