/*
 * Routes render-core requests through one process-wide table of function pointers and keeps the
 * pointer to the current scene. The forwarding functions test their entry first, so a null hook
 * turns the call into a no-op instead of a crash.
 */
#include "veyra/render/enginehooks.h"

VeyShadowFlags VeyShadows;

namespace {
const VeyCurrentSceneView* g_currentScene = nullptr;
}

VeyEngineHooks& VeyHooks() {
    static VeyEngineHooks hooks;
    return hooks;
}

void VeyCreateMasterPalette() {
    if (VeyHooks().createMasterPalette != nullptr) VeyHooks().createMasterPalette();
}

void VeyTextureShutdown() {
    if (VeyHooks().textureShutdown != nullptr) VeyHooks().textureShutdown();
}

void VeyDeleteAllFonts() {
    if (VeyHooks().deleteAllFonts != nullptr) VeyHooks().deleteAllFonts();
}

void VeyMessageBox(const char* caption, const char* text) {
    if (VeyHooks().messageBox != nullptr) VeyHooks().messageBox(caption, text);
}

void VeySetCurrentScene(const VeyCurrentSceneView* scene) { g_currentScene = scene; }
const VeyCurrentSceneView* VeyGetCurrentScene() { return g_currentScene; }
