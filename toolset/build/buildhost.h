// What the resource browser and its choosers ask of the main window: copies of
// its palette trees, deleting scripts and conversations with their contents
// nodes, the module's modified mark and the open module's information holder;
// and what the Build dialog asks: the area viewer, the palettes, the module
// and the editors its result lines open.
// The main window installs itself in g_pBuildHost; while the pointer is null
// every helper below answers as a main window with nothing open would.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "exobase/resgff.h"
#include "exobase/reshelper.h"
#include "palette/palettedata.h"

namespace plat::rtl {
class TStrings;
}  // namespace plat::rtl
namespace plat::ui {
class TTreeView;
class TWinControl;
}  // namespace plat::ui

class TArea;
class TGITFile;
class TKRBase;
class TModule;

using TModuleInfoHolder = CResHelper<CResGFF, 2014>;


// What a Build reads of the open area: the view's file (it has nothing unsaved, or was just
// saved), its saved copy (the designer keeps the changes unsaved), or nothing (Cancel).
enum class BuildAreaChoice { kBuildFromView, kBuildFromSavedCopy, kStop };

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

    // What the Build dialog asks. Each answers as a main window without an open module or
    // area until the main window overrides it.
    // Null while no module is open.
    virtual TModule* CurrentModule() { return nullptr; }
    // Before a Build reads the areas: when the open area has unsaved changes, asks whether to
    // save them. The view stays open whatever the answer.
    virtual BuildAreaChoice AskSaveOpenArea() { return BuildAreaChoice::kBuildFromView; }
    // Hides the palette pane when no area viewer is open.
    virtual void UpdatePalettePane() {}
    // Reloads the module's custom palettes from their files and blueprints, and writes them.
    virtual void ReloadCustomPalettes() {}
    virtual void SaveCustomPalettes(const CExoString& directory) { (void)directory; }
    // Brings up the palette page of the blueprint (custom first) and selects its node.
    virtual void SelectBlueprint(uint16_t type, const CExoString& resRef) { (void)type, (void)resRef; }
    // Shows the area in the viewer, opening it when needed; true on success.
    virtual bool SelectArea(const CExoString& resRef) { (void)resRef; return false; }
    // True when the area exists and its properties were shown.
    virtual bool ShowAreaProperties(const CExoString& resRef) { (void)resRef; return false; }
    virtual void ShowModuleProperties() {}
    // Presses the object-mode button when it is not down, switching the viewer's mode.
    virtual void SetObjectMode() {}
    // The area viewer's area and its instance file; null without a viewer.
    virtual TArea* ViewerArea() { return nullptr; }
    virtual TGITFile* ViewerInstances() { return nullptr; }
    // Whether the viewer holds changes not saved yet.
    virtual bool ViewerModified() { return false; }
    // Clears the viewer's selection and selects the object; centres the camera on it; opens
    // its property dialog, on the page that holds the localized-string field `textField` when
    // one is named.
    virtual void SelectInstance(TKRBase* object) { (void)object; }
    virtual void CenterCameraOn(TKRBase* object) { (void)object; }
    virtual void ShowObjectProperties(TKRBase* object, const CExoString& textField) { (void)object, (void)textField; }
    // The script editor on a script (compiling it on opening when asked), the conversation
    // editor on a conversation of the work folder, the journal editor.
    virtual void EditScript(plat::ui::TWinControl* owner, const CExoString& name, bool compile) {
        (void)owner, (void)name, (void)compile;
    }
    virtual void EditConversation(plat::ui::TWinControl* owner, const CExoString& name) { (void)owner, (void)name; }
    virtual void EditJournal() {}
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
TModule* CurrentModule();
// kBuildFromView without a main window.
BuildAreaChoice AskSaveOpenArea();
void UpdatePalettePane();
void ReloadCustomPalettes();
void SaveCustomPalettes(const CExoString& directory);
void SelectBlueprint(uint16_t type, const CExoString& resRef);
bool SelectArea(const CExoString& resRef);
void ShowAreaProperties(const CExoString& resRef);
void ShowModuleProperties();
void SetObjectMode();
TArea* ViewerArea();
TGITFile* ViewerInstances();
bool ViewerModified();
void SelectInstance(TKRBase* object);
void CenterCameraOn(TKRBase* object);
void ShowObjectProperties(TKRBase* object, const CExoString& textField = CExoString());
void EditScript(plat::ui::TWinControl* owner, const CExoString& name, bool compile);
void EditConversation(plat::ui::TWinControl* owner, const CExoString& name);
void EditJournal();
}  // namespace buildhost
