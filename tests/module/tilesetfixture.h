// Tileset tests: the module fixture with a talk table for the tileset texts, the message
// queue collecting warnings, and tileset texts written into a folder source.
#pragma once
#include <memory>
#include <string>

#include "module/tileset.h"
#include "plat/rtl/strings.h"
#include "services/messagequeue.h"
#include "support/modulefixture.h"
#include "support/tilesettext.h"

namespace krtest {

inline constexpr char kOlderLayoutText[] = "This tileset is of an older layout.";
inline constexpr char kOlderLayoutCaption[] = "Older tileset";

class TileSetTest : public ModuleTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes "<resRef>.set" into the folder source "SETS:" (or "SETS2:") and rescans it.
    void WriteSet(const TileSetText& text, const std::string& resRef, const std::string& lineEnd = "\r\n",
                  bool secondSource = false);
    void WriteSetBytes(const std::string& bytes, const std::string& resRef);
    // A tileset bound to the resref and loaded; `loaded` is Load's result.
    std::unique_ptr<TTileSet> LoadSet(const std::string& resRef, bool* loaded = nullptr);
    std::string MessageLines() const;

    plat::rtl::TStringList messages;
    TMessageQueue queue;
    bool registered_[2] = {false, false};
};

}  // namespace krtest
