// What the resource browser and its choosers ask of the main window: copies of
// its palette trees, deleting scripts and conversations with their contents
// nodes, the module's modified mark and the open module's information holder.
// The main window installs itself in g_pBuildHost; while the pointer is null
// every helper below answers as a main window with nothing open would.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "exobase/resgff.h"
#include "exobase/reshelper.h"
#include "frame/palette/palettedata.h"

namespace plat::rtl {
class TStrings;
}  // namespace plat::rtl
namespace plat::ui {
class TTreeView;
class TWinControl;
}  // namespace plat::ui

using TModuleInfoHolder = CResHelper<CResGFF, 2014>;


class BuildHost {
public:
    virtual ~BuildHost() = default;

    // Replaces the nodes of `tree` with copies of the standard (`custom` false) or the
    // custom palette tree of the blueprint type: texts, images and node data. The data
    // are the palette's own records; the copy does not own them. An empty tree when the
    // type has no palette.
    virtual void CopyPaletteTree(uint16_t type, bool custom, plat::ui::TTreeView& tree) = 0;
    // True when the files were deleted, after the main window's own questions.
    virtual bool DeleteScript(plat::ui::TWinControl* owner, const CExoString& name) = 0;
    virtual bool DeleteConversation(plat::ui::TWinControl* owner, const CExoString& name) = 0;
    // Takes the node of that name out of the module contents tree.
    virtual void RemoveScriptNode(const CExoString& name) = 0;
    virtual void RemoveConversationNode(const CExoString& name) = 0;
    virtual void MarkModuleModified() = 0;
    // Null while no module is open.
    virtual TModuleInfoHolder* ModuleInfoHolder() = 0;
    // Before an export goes on: when the list (names, types as objects) holds the area open in
    // the area viewer, asks whether to save it first; false when the designer says No. True at
    // once for a null list or without an open area.
    virtual bool ConfirmExportOfOpenArea(plat::ui::TWinControl* dialog, const plat::rtl::TStrings* exportList) = 0;
};

// The main window; null without one.
extern BuildHost* g_pBuildHost;

// The calls through g_pBuildHost, answering as described above when it is null.
namespace buildhost {
void CopyPaletteTree(uint16_t type, bool custom, plat::ui::TTreeView& tree);
bool DeleteScript(plat::ui::TWinControl* owner, const CExoString& name);
bool DeleteConversation(plat::ui::TWinControl* owner, const CExoString& name);
void RemoveScriptNode(const CExoString& name);
void RemoveConversationNode(const CExoString& name);
void MarkModuleModified();
TModuleInfoHolder* ModuleInfoHolder();
// True without a main window.
bool ConfirmExportOfOpenArea(plat::ui::TWinControl* dialog, const plat::rtl::TStrings* exportList);
}  // namespace buildhost
