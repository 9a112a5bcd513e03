// "Situated Object Properties": the base of the door and placeable property dialogs. It holds
// the pages of the part doors and placeables share (basic, lock, trap, events, advanced,
// description, comments), moves that part between the pages and one object, resets it to the
// defaults, edits the object's conversation, and shows the object in a small 3-D preview drawn
// from the application's idle time, which the mouse turns, moves and zooms. The preview never
// changes the edited object.
//
// A subclass builds its own controls into the pages, localises the form's own captions, sets the
// event frame's object kind, fills the three virtual operations and binds bOK. It may show
// bDefaults and bind it. For its blueprint mode the base keeps the palette category with its
// chooser and row (the subclass makes them), the write flag and the steps of saving a blueprint.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "exobase/exostring.h"
#include "panels/previewidleowner.h"
#include "plat/rtl/strings.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/idlehandler.h"
#include "plat/ui/stdctrls.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class C2DA;
struct Camera;
class DialogHost;
class Gob;
class TdlgPaletteChooser;
class TGITFile;
class TKRTemplate;
class TfraSituatedAdvanced;
class TfraSituatedBasic;
class TfraSituatedComments;
class TfraSituatedDesc;
class TfraSituatedLock;
class TfraSituatedScripts;
class TfrmTrap;
class TKRSituated;
class TVeyraPanel;

namespace plat::gl {
class Context;
}  // namespace plat::gl

// The preview's mouse rules, apart from any window.
namespace situated_preview {

constexpr float kPitchStep = 0.09817477f;  // pi / 32, about the world x axis
constexpr float kTurnStep = 0.1308997f;    // pi / 24, about the object's own up axis
constexpr float kWheelStep = 0.3f;
constexpr float kNearestCameraY = 0.5f;

// Where the line from the camera at `eye` along `direction` meets the plane y = 0.
Vector PickPoint(const Vector& eye, const Vector& direction);
// The orientation after a right drag of (dx, dz) on the pick plane: a mostly vertical drag
// pitches about the world x axis, any other turns about the object's own up axis; no drag
// leaves it as it is.
Quaternion DragRotation(const Quaternion& orientation, float dx, float dz);
// The camera height after one wheel step away from (`down`) or towards the object.
float WheelCameraY(float y, bool down);

}  // namespace situated_preview

class TdlgSituatedEdit : public plat::ui::TForm, public PreviewIdleOwner {
    PLAT_CLASS(TdlgSituatedEdit, plat::ui::TForm)
public:
    static constexpr uint16_t kScriptType = 2009;
    static constexpr uint16_t kConversationType = 2029;
    static constexpr uint16_t kModelType = 2002;
    // The conversation box's first entry, which starts a new conversation.
    static constexpr const char* kNewConversation = "<NEW CONVERSATION>";
    static constexpr uint8_t kNoCategory = 255;

    // `shareContext` (may be null) lends its display lists to the preview.
    TdlgSituatedEdit(plat::rtl::TComponent* owner, bool copyMode, CResRef blueprintResRef,
                     plat::gl::Context* shareContext);
    ~TdlgSituatedEdit() override;

    // Makes PreviewObject for the current appearance; the base has no preview of its own.
    virtual void BuildPreview() {}
    // Asked first by OK; false keeps the dialog open.
    virtual bool ValidateProperties() { return true; }
    // Gives a new list of script names to the trap frame's script boxes.
    virtual void RefreshScriptLists(plat::rtl::TStrings& names);

    // The shared part between the pages and one object.
    void LoadFromObject(TKRSituated& object);
    void SaveToObject(TKRSituated& object);
    void ResetToDefaults();
    // Adds one more object to every frame's object list; a null object is ignored.
    void PrepareFrames(TKRSituated* object);
    void InitFrames();
    void SetAppearanceEnabled(bool enabled);
    void SetTrapEnabled(bool enabled);
    // The basic page's tag in the ANSI code page.
    CExoString GetTag() const;
    // Makes the preview animation the application's idle handler (again, after a nested
    // dialog took it over).
    void StartIdleAnimation();
    void RestartPreviewIdle() override { StartIdleAnimation(); }
    // The idle handler: renders while the application is active, else lets the loop sleep.
    void PreviewIdle(bool& done);
    void EditConversation(const CExoString& name);
    // "po_<ModelName>_" of that row of AppearanceTable.
    CExoString GetDefaultSuffixlessPortrait(int appearanceRow) const;
    void SetDefaultPortraitByAppearance(int appearanceRow);

    // The main window's services; the owner when it offers them, else what the caller sets.
    void SetHost(DialogHost* host) { Host = host; }
    DialogHost* GetHost() const { return Host; }
    TfrmTrap* TrapFrame() const { return Trap; }

    // Blueprint mode.
    void SetPaletteCategory(uint8_t category);
    // "Update instances in current area" ran.
    bool InstancesUpdated() const { return instancesUpdated_; }
    void bPaletteCategoryClick(plat::rtl::TObject* sender);

    // Handlers.
    void FormShow(plat::rtl::TObject* sender);
    void FormClose(plat::rtl::TObject* sender, plat::ui::TCloseAction& action);
    void FormPaint(plat::rtl::TObject* sender);
    void xbTrapFlagClick(plat::rtl::TObject* sender);
    void eEditUpDownEnter(plat::rtl::TObject* sender);
    void eHPExit(plat::rtl::TObject* sender);
    void eSaveExit(plat::rtl::TObject* sender);
    void eDCExit(plat::rtl::TObject* sender);
    void vpAppearanceMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                               int x, int y);
    void vpAppearanceMouseMove(plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void vpAppearanceMouseUp(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                             int x, int y);
    void vpAppearanceMouseWheelDown(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint at,
                                    bool& handled);
    void vpAppearanceMouseWheelUp(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint at,
                                  bool& handled);
    void fraSituatedAdvanced1cbConversationChange(plat::rtl::TObject* sender);
    void fraSituatedAdvanced1bEditConversationClick(plat::rtl::TObject* sender);
    void fraSituatedAdvanced1bVariablesClick(plat::rtl::TObject* sender);

    TVeyraPanel* vpAppearance;
    plat::ui::TPanel* pButtons;
    plat::ui::TButton *bOK, *bCancel, *bDefaults;
    plat::ui::TPageControl* pcProperties;
    plat::ui::TTabSheet *tsBasic, *tsLock, *tsTrap, *tsEvents, *tsAdvanced, *tsDescription, *tsComments;
    TfraSituatedBasic* fraSituatedBasic1;
    TfraSituatedLock* fraSituatedLock1;
    TfraSituatedScripts* fraSituatedScripts1;
    TfraSituatedAdvanced* fraSituatedAdvanced1;
    TfraSituatedDesc* fraSituatedDesc1;
    TfraSituatedComments* fraSituatedComments1;
    plat::ui::TCheckBox* xbTrapFlag;
    plat::ui::TGroupBox* gbTrap;
    plat::ui::TPanel* pTrap;

    bool CopyMode = false;
    CResRef BlueprintResRef;
    plat::gl::Context* ShareContext = nullptr;  // not owned
    Gob* PreviewObject = nullptr;               // owned; in the panel's scene
    bool LeftDrag = false, RightDrag = false;
    float DragAnchor[2] = {0.0f, 0.0f};  // x and z of the last pick point
    float HitPointRatio = 0.0f;
    std::unique_ptr<C2DA> AppearanceTable;  // loaded by the subclass
    // The palette category row of the basic page and the chooser, made by the subclass.
    plat::ui::TPanel* pPaletteCategory = nullptr;
    plat::ui::TLabel* lPaletteCategory = nullptr;
    plat::ui::TEdit* ePaletteCategory = nullptr;
    plat::ui::TButton* bPaletteCategory = nullptr;
    TdlgPaletteChooser* PaletteChooser = nullptr;  // owned through the component tree
    uint8_t PaletteCategory = kNoCategory;
    TGITFile* AreaInstanceFile = nullptr;  // not owned
    // Cleared by a caller that takes the values itself: OK then writes no file.
    bool WriteFlag = true;
    // The dialog was opened without a resref.
    bool NewBlueprint = false;

protected:
    // Takes the preview object out of its scene and deletes it.
    void DeletePreviewObject();
    // The preview camera at (0, 8, 4) looking at (0, 0, 1.5).
    void PlacePreviewCamera();
    // The panel's camera; null without one. Tests put a recording camera in its place.
    virtual Camera* PreviewCamera() const;
    // The work folder ("WORKTEMP") as its alias gives it.
    static CExoString WorkFolder();
    virtual int ShowChooser();
    // The area "Update instances in current area" reaches: the one given, else the open view's.
    TGITFile* InstanceUpdateArea() const;
    // Refuses OK with a box while no palette category is chosen.
    bool PaletteCategoryChosen();
    // The blueprint branch of OK once `blueprint` holds the controls: a new blueprint or a copy
    // that is written to a file refuses a taken resref; then `save`, with a warning when the file
    // could not be written. True when saved.
    bool AcceptBlueprint(const CResRef& resRef, uint16_t type, const std::function<bool(bool& cancelled)>& save);
    // Writes the blueprint as `extension` (".UTD") into the work folder after making its resref
    // safe (`fallback` for a name with nothing usable); nothing is written with the write flag
    // clear. `cancelled` tells a refusal of the designer's.
    bool WriteBlueprint(TKRTemplate& blueprint, CResRef& resRef, const char* fallback, uint16_t type,
                        const char* extension, bool& cancelled);
    bool instancesUpdated_ = false;

    DialogHost* Host = nullptr;  // not owned
    TfrmTrap* Trap = nullptr;    // owned through the component tree

private:
    Vector PickPointAt(int x, int y) const;
    std::optional<plat::ui::ScopedIdleHandler> idle_;
    bool conversationBusy_ = false;
};
