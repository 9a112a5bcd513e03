// What the script editor and the script wizard ask of the window that lists the open module's
// scripts: to show a script saved for the first time. The main window's contents pane installs
// itself in g_pScriptListLink while it exists; with none installed the call does nothing.
#pragma once

class CResRef;

class TScriptListLink {
public:
    virtual ~TScriptListLink() = default;
    virtual void AddScript(const CResRef& resRef) = 0;
};

// The installed list; null while no contents pane exists. Not owned.
extern TScriptListLink* g_pScriptListLink;

// Adds the script's leaf to the installed list; nothing without one.
void AddScriptToInventory(const CResRef& resRef);
