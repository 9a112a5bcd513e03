// Writing compiled images to "compiled/" below the current working folder.
// The image goes to a temporary file beside the target first and replaces the
// target only when every byte and the close succeeded, so a full disk never
// leaves a truncated image that looks written.

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat/sys/paths.h"
#include "veyra/model/compiledmodel.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"

namespace {

constexpr const char* kCompiledFolder = "compiled";

// The file name below the folder, or "" when the name is refused.
std::string OutputLeaf(const Model* model, const char* fileName) {
    if (fileName == nullptr) return VeyIsCompiledOutputName(model->name) ? std::string(model->name) + ".mdl" : std::string();
    std::string stem = fileName;
    if (stem.size() > 4 && strcasecmp(stem.c_str() + stem.size() - 4, ".mdl") == 0) stem.resize(stem.size() - 4);
    return VeyIsCompiledOutputName(stem.c_str()) ? std::string(fileName) : std::string();
}

// The name as it may appear on the error output: control bytes shown as '?'.
std::string Printable(const char* name) {
    std::string shown = name;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

bool WriteAll(std::FILE* file, const std::vector<uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

bool IODispatcher::Write(const Model* model, const char* fileName) {
    if (model == nullptr) return false;
    const std::string leaf = OutputLeaf(model, fileName);
    if (leaf.empty()) {
        VeyModelWarning("%s: not a name a compiled image is written under; skipped",
                        Printable(fileName != nullptr ? fileName : model->name).c_str());
        return false;
    }
    std::vector<uint8_t> image;
    if (!VeyCompileModelImage(model, image)) return false;
    // An existing file whose name differs only in case is the one replaced.
    const std::string target = plat::sys::ToHost(std::string(kCompiledFolder) + "\\" + leaf);
    const size_t slash = target.find_last_of('/');
    if (target.empty() || slash == std::string::npos) return false;
    std::string temporary = target.substr(0, slash + 1) + "." + leaf + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return false;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    bool written = WriteAll(file, image);
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
