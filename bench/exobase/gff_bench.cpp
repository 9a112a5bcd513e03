// GFF throughput over generated files of about 0.4 and 4 megabytes (nested structs and lists,
// every field type), each benchmark reporting bytes per second so they stand side by side. The
// floors: memcpy of the same bytes for the read and walk, and writing the same bytes to a
// temporary file and renaming it over the target for the build and write.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "exobase/resgff.h"
#include "plat/sys/file.h"
#include "support/gffbenchtree.h"
#include "support/scratchfolder.h"

namespace {


// Visits every field of every struct through its getter; a struct already on the path is not
// entered again. Returns a checksum so the work is not optimised away.
class Walker {
 public:
  explicit Walker(CResGFF& gff) : m_gff(gff) {}

  uint64_t Walk(CResStruct handle) {
    for (uint32_t onPath : m_path)
      if (onPath == handle.m_nStructIndex) return 1;
    m_path.push_back(handle.m_nStructIndex);
    uint64_t sum = 0;
    const uint32_t count = m_gff.GetFieldCount(&handle);
    for (uint32_t n = 0; n < count && count != 0xFFFFFFFF; ++n) {
      const char* label = m_gff.GetFieldLabel(&handle, n);
      if (!label) break;
      char copy[17];
      std::memcpy(copy, label, 17);
      bool found;
      switch (m_gff.GetFieldType(&handle, nullptr, n)) {
        case CResGFF::FIELD_BYTE: sum += m_gff.GetByte(&handle, copy, found); break;
        case CResGFF::FIELD_WORD: sum += m_gff.GetWord(&handle, copy, found); break;
        case CResGFF::FIELD_SHORT: sum += static_cast<uint16_t>(m_gff.GetShort(&handle, copy, found)); break;
        case CResGFF::FIELD_DWORD: sum += m_gff.GetDword(&handle, copy, found); break;
        case CResGFF::FIELD_INT: sum += static_cast<uint32_t>(m_gff.GetInt(&handle, copy, found)); break;
        case CResGFF::FIELD_FLOAT: sum += static_cast<uint64_t>(m_gff.GetFloat(&handle, copy, found)); break;
        case CResGFF::FIELD_CEXOSTRING: sum += m_gff.GetString(&handle, copy, found).GetLength(); break;
        case CResGFF::FIELD_RESREF: sum += m_gff.GetResRef(&handle, copy, found).GetLength(); break;
        case CResGFF::FIELD_CEXOLOCSTRING: sum += m_gff.GetLocString(&handle, copy, found).GetStringCount(); break;
        case CResGFF::FIELD_BINARY: {
          uint8_t buffer[32];
          m_gff.GetData(&handle, buffer, sizeof buffer, copy, found, nullptr);
          sum += buffer[0];
          break;
        }
        case CResGFF::FIELD_STRUCT: {
          CResStruct child;
          if (m_gff.GetStruct(&child, &handle, copy)) sum += Walk(child);
          break;
        }
        case CResGFF::FIELD_LIST: {
          CResList list;
          if (!m_gff.GetList(&list, &handle, copy)) break;
          const uint32_t elements = m_gff.GetListCount(&list);
          for (uint32_t i = 0; i < elements; ++i) {
            CResStruct element;
            if (m_gff.GetListElement(&element, &list, i)) sum += Walk(element);
          }
          break;
        }
        default: break;
      }
    }
    m_path.pop_back();
    return sum;
  }

 private:
  CResGFF& m_gff;
  std::vector<uint32_t> m_path;
};

// The generated file's bytes for a number of top-level elements, built once.
const std::vector<uint8_t>& FileBytes(uint32_t elements) {
  static std::map<uint32_t, std::vector<uint8_t>> built;
  auto found = built.find(elements);
  if (found == built.end()) {
    krtest::ScratchFolder folder;
    krtest::BaseServices services(folder);
    CResGFF gff;
    krtest::BuildGffBenchmarkTree(gff, elements);
    gff.WriteFile((folder.Path() + "\\bench.git").c_str());
    found = built.emplace(elements, krtest::ReadHostFile(folder.HostPath() + "/bench.git")).first;
  }
  return found->second;
}

uint32_t Elements(const benchmark::State& state) { return static_cast<uint32_t>(state.range(0)); }

void BM_GffReadAndWalk(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = FileBytes(Elements(state));
  for (auto _ : state) {
    krtest::GffFromBytes file(bytes.data(), bytes.size());
    CResStruct top;
    file.Gff().GetTopLevelStruct(&top);
    benchmark::DoNotOptimize(Walker(file.Gff()).Walk(top));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GffReadAndWalk)->Arg(1200)->Arg(12000)->Unit(benchmark::kMillisecond);

void BM_GffBuildAndWrite(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = FileBytes(Elements(state));
  krtest::ScratchFolder folder;
  krtest::BaseServices services(folder);
  const std::string path = folder.Path() + "\\bench.git";
  for (auto _ : state) {
    CResGFF gff;
    krtest::BuildGffBenchmarkTree(gff, Elements(state));
    benchmark::DoNotOptimize(gff.WriteFile(path.c_str()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GffBuildAndWrite)->Arg(1200)->Arg(12000)->Unit(benchmark::kMillisecond);

// The two halves of BM_GffBuildAndWrite apart: the tree built in memory, then its write alone (the
// build is done with the clock stopped).
void BM_GffBuild(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = FileBytes(Elements(state));
  for (auto _ : state) {
    CResGFF gff;
    krtest::BuildGffBenchmarkTree(gff, Elements(state));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GffBuild)->Arg(1200)->Arg(12000)->Unit(benchmark::kMillisecond);

void BM_GffWrite(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = FileBytes(Elements(state));
  krtest::ScratchFolder folder;
  krtest::BaseServices services(folder);
  const std::string path = folder.Path() + "\\bench.git";
  for (auto _ : state) {
    state.PauseTiming();
    auto gff = std::make_unique<CResGFF>();
    krtest::BuildGffBenchmarkTree(*gff, Elements(state));
    state.ResumeTiming();
    benchmark::DoNotOptimize(gff->WriteFile(path.c_str()));
    state.PauseTiming();
    gff.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GffWrite)->Arg(1200)->Arg(12000)->Unit(benchmark::kMillisecond);

void BM_MemcpyBaseline(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = FileBytes(Elements(state));
  std::vector<uint8_t> target(bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpyBaseline)->Arg(1200)->Arg(12000)->Unit(benchmark::kMillisecond);

// The floor of a build and write: the finished bytes written to a temporary file beside the
// target through the same file layer, then renamed over it.
void BM_WriteSameBytesAndRename(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = FileBytes(Elements(state));
  krtest::ScratchFolder folder;
  krtest::BaseServices services(folder);
  const std::string temporary = folder.Path() + "\\bench.~git";
  const std::string target = folder.HostPath() + "/bench.git";
  for (auto _ : state) {
    std::string hostTemporary;
    {
      const std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(temporary, "wb");
      if (!file) {
        state.SkipWithError("cannot write");
        break;
      }
      const plat::sys::WritePiece piece{bytes.data(), bytes.size()};
      benchmark::DoNotOptimize(file->WriteGathered(&piece, 1));
      file->Flush();
      hostTemporary = file->HostPath();
    }
    if (std::rename(hostTemporary.c_str(), target.c_str()) != 0) state.SkipWithError("cannot rename");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WriteSameBytesAndRename)->Arg(1200)->Arg(12000)->Unit(benchmark::kMillisecond);

}  // namespace
