// The console of the render core: the input is a batch file of console lines, executed once from
// the resource-open hook (a memory stream) and once from a plain file, with entries of every kind
// registered (commands with and without arguments and replies, int, float and vector variables).
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzzsupport.h"
#include "veyra/render/console.h"
#include "veyra/render/resourcestream.h"

namespace {

int g_count = 0;
float g_scale = 1.0f;
Vector g_offset;
char g_reply[64];

void Bump() { ++g_count; }
void Take(char* arguments) { g_count += arguments != nullptr && arguments[0] != '\0' ? 1 : 0; }
char* Echo(char* arguments) {
  std::snprintf(g_reply, sizeof g_reply, "%s", arguments != nullptr ? arguments : "");
  return g_reply;
}
char* Refused(char*) { return g_reply; }

ConsoleFunc g_bumpEntry("fuzzbump", &Bump);
ConsoleFunc g_takeEntry("fuzztake", &Take);
ConsoleFunc g_echoEntry("fuzzecho", &Echo);
ConsoleFunc g_refusedEntry("fuzzrefused", &Refused, ConsoleAccess::NotFromScripts);
ConsoleFunc g_countEntry("fuzzcount", &g_count);
ConsoleFunc g_scaleEntry("fuzzscale", &g_scale);
ConsoleFunc g_offsetEntry("fuzzoffset", &g_offset);

std::string g_batch;

void* OpenBatch(const char* name, const char* extension, int* size) {
  if (std::strcmp(name, "fuzzbatch") != 0 || std::strcmp(extension, "txt") != 0) return nullptr;
  *size = static_cast<int>(g_batch.size());
  return g_batch.data();
}

void CloseBatch(void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  g_count = 0;
  g_scale = 1.0f;
  g_offset = Vector();
  g_batch.assign(reinterpret_cast<const char*>(data), size);
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;  // the current directory is the scratch folder's install/bin/linux
  folder.Write("install/bin/linux/filebatch.txt", data, size);

  VeyResourceOpenHook = &OpenBatch;
  VeyResourceCloseHook = &CloseBatch;
  VeyConsoleExecuteFile("fuzzbatch.txt");
  VeyResourceOpenHook = nullptr;
  VeyResourceCloseHook = nullptr;
  VeyConsoleExecuteFile("filebatch.txt");
  // The first line again, as typed at the console.
  const std::string line = g_batch.substr(0, g_batch.find('\n'));
  VeyConsoleExecute(line.c_str());

  VeyConsoleDeleteTraceList();
  VeyConsoleDeletePostedStrings();
  return 0;
}
