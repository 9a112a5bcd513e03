/*
 * Forwards a script's name to the installed list, if any.
 */
#include "scriptlistlink.h"

TScriptListLink* g_pScriptListLink = nullptr;

void AddScriptToInventory(const CResRef& resRef) {
    if (g_pScriptListLink != nullptr) g_pScriptListLink->AddScript(resRef);
}
