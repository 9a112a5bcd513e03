#include "fuzzsupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "exobase/exoaliaslist.h"
#include "exobase/exoini.h"
#include "exobase/res.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"

namespace krfuzz {

namespace {

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder::Get().HostPath(), ignored);
}

}  // namespace

ScratchFolder& ScratchFolder::Get() {
  static ScratchFolder* folder = new ScratchFolder();  // lives until exit
  return *folder;
}

ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/krfuzz-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    std::perror("krfuzz: cannot make a scratch folder");
    std::abort();
  }
  m_hostPath = buffer.data();
  std::atexit(RemoveScratchFolder);
}

std::string ScratchFolder::Path() const { return plat::sys::FromHost(m_hostPath); }

std::string ScratchFolder::PathOf(const std::string& relative) const {
  return plat::sys::FromHost(m_hostPath + "/" + relative);
}

bool ScratchFolder::Remove(const std::string& relative) const {
  return std::remove((m_hostPath + "/" + relative).c_str()) == 0;
}

bool ScratchFolder::Write(const std::string& relative, const uint8_t* data, size_t size) const {
  const std::filesystem::path path = m_hostPath + "/" + relative;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

bool ScratchFolder::Write(const std::string& relative, const std::string& text) const {
  return Write(relative, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Keeps the current directory of the services' lifetime.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) : m_scope(path) {}

 private:
  plat::sys::ScopedCurrentDirectory m_scope;
};

namespace {

// The base services of the process, over the scratch folder's "user", made on first use.
CExoBase& SharedBase() {
  static CExoBase* shared = [] {
    const ScratchFolder& folder = ScratchFolder::Get();
    std::error_code ignored;
    std::filesystem::create_directories(folder.HostPath() + "/install/bin/linux", ignored);
    std::filesystem::create_directories(folder.HostPath() + "/user", ignored);
    return new CExoBase(CExoString(folder.PathOf("user").c_str()));  // lives until exit
  }();
  return *shared;
}

}  // namespace

bool g_everyCase = false;

void SetUp() { SharedBase(); }

Services::Services(Lifetime base) {
  const ScratchFolder& folder = ScratchFolder::Get();
  CExoBase& shared = SharedBase();
  m_directory = std::make_unique<CurrentDirectory>(folder.PathOf("install/bin/linux"));
  const CExoString userFolder(folder.PathOf("user").c_str());
  g_pExoBase = m_base = &shared;
  // The aliases an input defines are its own: an alias added again is another entry of its name,
  // so a list kept across inputs would grow with every one (and every input would leave memory
  // behind, which makes the fuzzer look for a leak after each). The base's own list comes back at
  // the end of the input; so does its ini access, where a target asks for that afresh. The rest
  // of the base (its random source reads the processor's description) is made once.
  m_keptAliases = std::move(shared.Aliases);
  shared.Aliases = std::make_unique<CExoAliasList>();
  if (base == Lifetime::kPerInput) {
    m_keptIni = std::move(shared.Ini);
    shared.Ini = std::make_unique<CExoIni>(userFolder);
    shared.InstalledExpansions = 3;
  }
  m_resMan = std::make_unique<CExoResMan>();
  g_pExoResMan = m_resMan.get();
}

Services::~Services() {
  m_resMan.reset();
  g_pExoResMan = nullptr;
  m_base->Aliases = std::move(m_keptAliases);
  if (m_keptIni) m_base->Ini = std::move(m_keptIni);
  g_pExoBase = nullptr;  // the shared instance stays for the next input
  m_directory.reset();
}

std::string Services::AddFolderAlias(const std::string& alias, const std::string& relative) {
  const ScratchFolder& folder = ScratchFolder::Get();
  std::error_code ignored;
  std::filesystem::create_directories(folder.HostPath() + "/" + relative, ignored);
  g_pExoBase->Aliases->AddAlias(CExoString(alias.c_str()), CExoString(folder.PathOf(relative).c_str()));
  return alias + ":";
}

WorkInput::WorkInput(std::initializer_list<const char*> files) {
  static Services* services = [files] {
    auto* made = new Services();  // lives until exit, as the editor's do
    const std::string work = made->AddFolderAlias("WORKTEMP", "work");
    for (const char* file : files) ScratchFolder::Get().Write(std::string("work/") + file, std::string());
    made->ResMan().AddResourceDirectory(CExoString(work.c_str()));
    made->m_directory.reset();  // set per input: the fuzzer reads its corpus by relative names
    return made;
  }();
  (void)services;
  m_directory = std::make_unique<CurrentDirectory>(ScratchFolder::Get().PathOf("install/bin/linux"));
}

WorkInput::~WorkInput() {
  if (g_pExoResMan != nullptr) {
    g_pExoResMan->DumpAll();
    // The objects released this input go too, so that each input frees what it made: otherwise
    // the fuzzer would look for a leak after every one.
    while (g_pExoResMan->TrimReleasedList()) {
    }
  }
  m_directory.reset();
}

bool LoadBytes(CRes& res, const uint8_t* data, size_t size) {
  const size_t before = res.m_bRoomBefore ? CRes::kRoomBeforeBytes : 0;
  const size_t after = res.m_bRoomAfter ? CRes::kRoomAfterBytes : 0;
  auto* buffer = static_cast<uint8_t*>(::operator new(before + size + after));
  std::memset(buffer, 0, before + size + after);
  if (size != 0) std::memcpy(buffer + before, data, size);
  res.m_pData = buffer + before;
  res.m_nSize = static_cast<uint32_t>(size);
  return res.AfterRead();
}

void ReleaseBytes(CRes& res) {
  if (res.m_pData == nullptr) return;
  res.BeforeFree();
  ::operator delete(static_cast<uint8_t*>(res.m_pData) - (res.m_bRoomBefore ? CRes::kRoomBeforeBytes : 0));
  res.m_pData = nullptr;
  res.m_nSize = 0;
}

int64_t DemandAny(const char* name, uint16_t type) {
  if (g_pExoResMan == nullptr) return -1;
  const CResRef resRef(name);
  CRes* res = g_pExoResMan->GetResObject(resRef, type);
  if (res == nullptr) {
    res = new CRes();
    g_pExoResMan->SetResObject(resRef, type, res);
    if (res->m_pKeyEntry == nullptr) {
      delete res;
      return -1;
    }
  }
  int64_t size = -1;
  if (res->Demand() != nullptr) {
    size = res->GetSize();
    res->Release();
  }
  g_pExoResMan->ReleaseResObject(res);
  return size;
}

std::string Pieces::Next() {
  if (m_left < 4) return Rest();
  size_t length = static_cast<size_t>(m_data[0]) | static_cast<size_t>(m_data[1]) << 8 |
                  static_cast<size_t>(m_data[2]) << 16 | static_cast<size_t>(m_data[3]) << 24;
  m_data += 4;
  m_left -= 4;
  if (length > m_left) length = m_left;
  std::string piece(reinterpret_cast<const char*>(m_data), length);
  m_data += length;
  m_left -= length;
  return piece;
}

std::string Pieces::Rest() {
  std::string piece(reinterpret_cast<const char*>(m_data), m_left);
  m_data += m_left;
  m_left = 0;
  return piece;
}

std::string JoinPieces(const std::vector<std::string>& pieces) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i + 1 == pieces.size()) {
      out += pieces[i];
      break;
    }
    const uint32_t length = static_cast<uint32_t>(pieces[i].size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
    out += pieces[i];
  }
  return out;
}

}  // namespace krfuzz

#include "exobase/exostringlist.h"

namespace krfuzz {

int DemandEverything() {
  if (g_pExoResMan == nullptr) return 0;
  int found = 0;
  for (uint32_t type = 0; type < 10000; ++type) {
    if (type == 11) type = 2000;
    if (type == 2076) type = 9997;
    CExoStringList* names = g_pExoResMan->GetResOfType(static_cast<uint16_t>(type));
    for (int32_t i = 0; names != nullptr && i < names->GetCount() && i < 4096; ++i) {
      const CExoString* name = names->GetString(i);
      if (name == nullptr) continue;
      ++found;
      DemandAny(name->Text(), static_cast<uint16_t>(type));
      const CResRef resRef(name->Text());
      if (CRes* res = g_pExoResMan->GetResObject(resRef, static_cast<uint16_t>(type))) {
        uint8_t head[16];
        res->ReadRaw(sizeof head, head);
        g_pExoResMan->ReleaseResObject(res);
      }
    }
    delete names;
  }
  return found;
}

}  // namespace krfuzz

// libFuzzer calls this once before the first input (so does the replay driver).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  krfuzz::SetUp();
  if (krfuzz::SetUpTarget) krfuzz::SetUpTarget();
  return 0;
}
