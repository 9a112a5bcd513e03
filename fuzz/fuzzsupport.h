#pragma once
// Helpers shared by the fuzz targets: input bounds, a scratch folder per process, the base
// services over it, resource bytes handed over as the resource manager does, and a tiny reader
// of the length-prefixed pieces that targets needing several files take their input as.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exobase.h"
#include "exobase/exoresman.h"

class CRes;

namespace krfuzz {

// Inputs above this size are skipped, so that a slow path shows as a finding, not a stall.
inline constexpr size_t kMaxInputBytes = 4 * 1024 * 1024;

// The process's scratch folder (host form), created on first use and removed at exit. Every file a
// target writes goes below it. Targets write the same file names for every input, so each input
// replaces the last one's files; a file an input may leave out is removed with Remove.
class ScratchFolder {
 public:
  static ScratchFolder& Get();
  const std::string& HostPath() const { return m_hostPath; }
  // Windows form, as the program names files ("Z:\tmp\...").
  std::string Path() const;
  std::string PathOf(const std::string& relative) const;
  // Removes one file below the folder, if it is there; true when there was one.
  bool Remove(const std::string& relative) const;
  // Writes a host file below the folder, creating its parent folders.
  bool Write(const std::string& relative, const uint8_t* data, size_t size) const;
  bool Write(const std::string& relative, const std::string& text) const;

 private:
  ScratchFolder();
  std::string m_hostPath;
};

// The set-up every target shares, done once per process before the first input (from
// LLVMFuzzerInitialize, defined with it): the scratch folder and the base services. A target
// with set-up of its own (an application object, a GL context) defines SetUpTarget, which runs
// right after.
void SetUp();
[[gnu::weak]] void SetUpTarget();

// Set by the test suite's replay driver, which feeds each input once: a target that gives each
// input under libFuzzer only one of its cases (picked from the input, so that a finding replays)
// runs every case of every input there, so the replays check all that they checked before.
extern bool g_everyCase;

// g_pExoBase (user folder: the scratch folder's "user") and a fresh g_pExoResMan for one input;
// the current directory is the scratch folder's "install/bin/linux" while they live. The base
// services are the process's, as in the editor; a target that reads what they hold (the ini
// files, the aliases from them) asks for those two afresh per input.
class Services {
 public:
  enum class Lifetime { kShared, kPerInput };
  explicit Services(Lifetime base = Lifetime::kShared);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Defines the alias as a folder below the scratch folder (created) and returns "ALIAS:".
  std::string AddFolderAlias(const std::string& alias, const std::string& relative);
  CExoBase& Base() { return *g_pExoBase; }
  CExoResMan& ResMan() { return *m_resMan; }

 private:
  friend class WorkInput;  // keeps one instance for the process and sets the directory per input
  std::unique_ptr<class CurrentDirectory> m_directory;
  std::unique_ptr<CExoResMan> m_resMan;
  // The shared base's own aliases and ini access while the input's are in place.
  CExoBase* m_base = nullptr;
  std::unique_ptr<CExoAliasList> m_keptAliases;
  std::unique_ptr<CExoIni> m_keptIni;
};

// One input of a target whose input becomes files of the work folder (alias "WORKTEMP", a
// resource directory of the manager). The services and the folder's first scan are made once a
// process, by the first WorkInput, which writes the named files (empty) first so that the folder's
// key table lists them; inputs only rewrite them. While a WorkInput lives, the current directory
// is the services' one. At its end every resource's bytes the manager kept, and every object it
// keeps released, are dropped: a rewrite within the file system's clock tick may keep a file's
// stamp, so a rescan would not see it, and no input may read another's bytes.
class WorkInput {
 public:
  explicit WorkInput(std::initializer_list<const char*> files);
  ~WorkInput();
  WorkInput(const WorkInput&) = delete;
  WorkInput& operator=(const WorkInput&) = delete;

 private:
  std::unique_ptr<class CurrentDirectory> m_directory;
};

// Hands the bytes to a resource as the manager's read does (room before and after as the class
// asks, nothing more) and runs the after-read hook; its result is returned. ReleaseBytes frees them.
bool LoadBytes(CRes& res, const uint8_t* data, size_t size);
void ReleaseBytes(CRes& res);

// Demands a resource of the manager by name and type and returns how many bytes it held; -1 when
// no source has it or the read failed.
int64_t DemandAny(const char* name, uint16_t type);

// Splits input into pieces: each is a 32-bit little-endian length (cut to what is left) and that many bytes; the last
// piece takes what is left. Used by targets that need several files from one input.
class Pieces {
 public:
  Pieces(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}
  std::string Next();
  std::string Rest();
  bool Empty() const { return m_left == 0; }

 private:
  const uint8_t* m_data;
  size_t m_left;
};

// Builds such an input (for the seed corpus).
std::string JoinPieces(const std::vector<std::string>& pieces);

}  // namespace krfuzz

namespace krfuzz {

// Demands every resource of every known type that the manager's sources list, and reads the first
// bytes of each raw as well; returns how many were found.
int DemandEverything();

}  // namespace krfuzz
