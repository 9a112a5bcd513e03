// A dialog with one control of each basic kind, for layout checks and for
// looking at the layer's forms as real windows.
#pragma once
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/glhost.h"
#include "plat/ui/grids.h"
#include "plat/ui/listview.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

namespace plat::testkit {

class TfrmSample : public ui::TForm {
    PLAT_CLASS(TfrmSample, ui::TForm)
public:
    explicit TfrmSample(ui::TComponent* owner);
    ui::TLabel *lName, *lKind, *lCount, *lNote;
    ui::TEdit *eName, *eCount;
    ui::TComboBox* cbKind;
    ui::TUpDown* udCount;
    ui::TButton* bBrowse;
    ui::TCheckBox* xbEnabled;
    ui::TPageControl* pcMain;
    ui::TTabSheet *tsGeneral, *tsList;
    ui::TGroupBox* gbMode;
    ui::TRadioButton *rbFast, *rbSafe;
    ui::TListBox* lbItems;
    ui::TProgressBar* pbProgress;
    ui::TPanel* pButtons;
    ui::TButton *bOK, *bCancel, *bHelp;
};

// A window with one control of every kind of the layer: menus, bars, trees,
// list views, grids, drawing controls, the GL host and the basic controls.
class TfrmGallery : public ui::TForm {
    PLAT_CLASS(TfrmGallery, ui::TForm)
public:
    explicit TfrmGallery(ui::TComponent* owner);
    ui::TMainMenu* mmMain;
    ui::TControlBar* cbBars;
    ui::TToolBar* tbMain;
    ui::TToolButton *tbNew, *tbOpen, *tbSep, *tbPaint, *tbSelect;
    ui::TToolBar* tbView;
    ui::TToolButton *tbGrid, *tbFog;
    ui::TStatusBar* sbMain;
    ui::TTreeView* tvAreas;
    ui::TSplitter* spLeft;
    ui::TPanel* pBasics;
    ui::TSplitter* spRight;
    ui::TLabel *lName, *lTime, *lKind, *lCount;
    ui::TEdit* eName;
    ui::TMaskEdit* meTime;
    ui::TComboBox* cbKind;
    ui::TEdit* eCount;
    ui::TUpDown* udCount;
    ui::TCheckBox* xbShowAll;
    ui::TGroupBox* gbMode;
    ui::TRadioButton *rbFast, *rbSafe;
    ui::TRadioGroup* rgLight;
    ui::TTrackBar* trZoom;
    ui::TProgressBar* pbLoad;
    ui::TListBox* lbItems;
    ui::TCheckListBox* clbFlags;
    ui::TMemo* mNotes;
    ui::TButton* bApply;
    ui::TBitBtn* bbClose;
    ui::TPanel* pRight;
    ui::TListView* lvObjects;
    ui::TStringGrid* sgTable;
    ui::TPageControl* pcViews;
    ui::TTabSheet *tsDrawing, *tsAbout;
    ui::TPaintBox* pbSwatch;
    ui::TGLHost* glView;
    ui::TScrollBox* sbxShapes;
    ui::TShape* shMarker;
    ui::TBevel* bvLine;
    ui::TImage* imgIcon;
    ui::TStaticText* stInfo;
    ui::TSpeedButton* spbPick;
    ui::TLabel* lAbout;
};

}  // namespace plat::testkit
