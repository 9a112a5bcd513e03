/*
 * Sets up the engine's surroundings for a test and takes them down from the users to what they
 * use: engine objects, cached models, the resource bridge, then the settings pointer. The stream
 * count is checked last, when nothing is left that should hold one.
 */
#include "support/objects/previewengine.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/mediabuilders.h"
#include "support/modelcleanup.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace krtest {

PreviewEngine::PreviewEngine() : bridge(std::make_unique<CVeyraInterface>()) { KRTOptions = &options; }

PreviewEngine::~PreviewEngine() { Finish(); }

void PreviewEngine::Finish() {
    // An empty bridge marks a finished engine, so the destructor does nothing after a test has
    // called Finish itself.
    if (!bridge) return;
    List<Gob*>& objects = GobRegistry::Objects();
    while (objects.count > 0) delete objects[objects.count - 1];
    FreeAllCachedModels();
    bridge.reset();
    KRTOptions = nullptr;
    EXPECT_EQ(VeyResourceOpenCount(), 0);
}

std::string ChromeMapBytes() {
    support::TgaSpec chrome;
    chrome.width = chrome.height = 2;
    // 2 x 2 pixels of three bytes make 12; equal bytes give grey.
    chrome.pixels.assign(12, 200);
    const std::vector<uint8_t> tga = support::BuildTga(chrome);
    return std::string(tga.begin(), tga.end());
}

}  // namespace krtest
