// Modal forms and boxes answered from the script.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "plat/testkit/uitest.h"
#include "plat/ui/dialogs.h"
#include "plat/sys/codepage.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/ui/menus.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

#include <QWidget>

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class TdlgAsk : public TForm {
    PLAT_CLASS(TdlgAsk, TForm)
public:
    explicit TdlgAsk(TComponent* owner) : TForm(owner) {
        SetName("dlgAsk");
        SetCaption(u"Ask");
        bOK = New<TButton>(this, this, "bOK");
        bOK->SetCaption(u"OK");
        bOK->SetModalResult(mrOk);
        bOK->SetDefault(true);
        bCancel = New<TButton>(this, this, "bCancel");
        bCancel->SetCaption(u"Cancel");
        bCancel->SetModalResult(mrCancel);
        bCancel->SetCancel(true);
        bNested = New<TButton>(this, this, "bNested");
        bNested->SetCaption(u"More...");
        bNested->OnClick = [this](TObject*) {
            auto* inner = new TdlgAsk(this);
            inner->SetCaption(u"Inner");
            innerResult = inner->ShowModal();
            inner->Free();
        };
    }
    TButton *bOK, *bCancel, *bNested;
    int innerResult = -1;
};

class ModalTest : public plat::testkit::UiTest {};

TEST_F(ModalTest, ScriptedFormsNestAndReturnTheirResult) {
    ModalScript script;
    script.Form("TdlgAsk", Match::Exact(u"Ask"), [](TForm& form, Driver& d) {
        auto& dlg = static_cast<TdlgAsk&>(form);
        d.Click(dlg.bNested);
        d.Click(dlg.bOK);
    });
    script.Form("dlgAsk", Match::Exact(u"Inner"), [](TForm& form, Driver& d) {
        d.Click(static_cast<TdlgAsk&>(form).bCancel);
    });
    auto* dlg = new TdlgAsk(Application);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->innerResult, mrCancel);
    EXPECT_FALSE(dlg->Visible());
    dlg->Free();
    ASSERT_EQ(script.Log().size(), 2u);
    EXPECT_EQ(script.Log()[1].caption, u"Inner");
}

TEST_F(ModalTest, RefusedCloseQueryResetsModalResult) {
    auto* dlg = new TdlgAsk(Application);
    int queries = 0;
    dlg->OnCloseQuery = [&](TObject*, bool& can) { can = ++queries > 1; };
    ModalScript script;
    script.Form("TdlgAsk", Match::Any(), [&](TForm& form, Driver& d) {
        d.Click(dlg->bOK);
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.ModalResult(), mrNone);
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    dlg->Free();
}

TEST_F(ModalTest, ModalResultOutsideShowModalDoesNothing) {
    auto* dlg = new TdlgAsk(Application);
    dlg->Show();
    driver.Click(dlg->bOK);
    EXPECT_TRUE(dlg->Visible());
    dlg->Hide();
    dlg->Free();
}

TEST_F(ModalTest, BoxesMatchTextCaptionAndFlags) {
    ModalScript script;
    script.Box(Match::Contains(u"Save"), Match::Exact(u"Question"), IDNO, MB_YESNOCANCEL | MB_ICONQUESTION);
    script.Input(Match::Any(), Match::Exact(u"Name:"), UString(u"Ann"));
    script.Dlg(Match::Any(), mrYesToAll);
    EXPECT_EQ(MessageBox(nullptr, u"Save changes?", u"Question", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    UString value = u"x";
    EXPECT_TRUE(InputQuery(u"Who", u"Name:", value));
    EXPECT_EQ(value, u"Ann");
    EXPECT_EQ(MessageDlg(u"Replace?", mtConfirmation, mbYes | mbYesToAll), mrYesToAll);
}

// The real boxes are captioned after their kind, as the class library's are, never with the
// program file's name that the toolkit puts on an untitled window: MessageDlg's by its type, and
// a box given no caption by its icon, else with the program's title.
TEST_F(ModalTest, RealBoxesAreCaptionedAfterTheirKind) {
    const UString title = Application->Title();
    Application->SetTitle(u"Program Title");
    ModalHost* script = SetModalHost(nullptr);
    // The title of the box `open` shows, closed as soon as it is up.
    const auto shownTitle = [](const std::function<void()>& open) {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->windowTitle();
                box->reject();
            }
        });
        open();
        return shown.toStdString();
    };
    const struct {
        TMsgDlgType type;
        const char* caption;
    } dialogs[] = {{mtWarning, "Warning"}, {mtError, "Error"}, {mtInformation, "Information"},
                   {mtConfirmation, "Confirm"}, {mtCustom, "Program Title"}};
    for (const auto& c : dialogs)
        EXPECT_EQ(shownTitle([&] { MessageDlg(u"Go on?", c.type, mbYes | mbNo); }), c.caption);
    const struct {
        unsigned flags;
        const char* caption;
    } boxes[] = {{MB_YESNO | MB_ICONQUESTION, "Question"}, {MB_OK | MB_ICONWARNING, "Warning"},
                 {MB_OK | MB_ICONERROR, "Error"}, {MB_OK, "Program Title"}};
    for (const auto& c : boxes)
        EXPECT_EQ(shownTitle([&] { MessageBox(nullptr, u"Go on?", UString(), c.flags); }), c.caption);
    SetModalHost(script);
    Application->SetTitle(title);
}

TEST_F(ModalTest, UnexpectedBoxFailsNamingItAndIsAnsweredSafely) {
    struct Case { unsigned flags; int safe; };
    for (const Case& c : {Case{MB_YESNOCANCEL, IDCANCEL}, Case{MB_YESNO, IDNO}, Case{MB_OK, IDOK}}) {
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(answer = MessageBox(nullptr, u"Delete everything?", u"Warn", c.flags),
                                "Delete everything?");
        EXPECT_EQ(answer, c.safe);
    }
}

TEST_F(ModalTest, UnexpectedFormFailsAndIsCancelled) {
    auto* dlg = new TdlgAsk(Application);
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = dlg->ShowModal(), "TdlgAsk");
    EXPECT_EQ(result, mrCancel);
    dlg->Free();
}

TEST_F(ModalTest, UnusedEntryFailsWhenTheScriptEnds) {
    EXPECT_NONFATAL_FAILURE(
        {
            ModalScript script;
            script.Box(Match::Exact(u"never shown"), Match::Any(), IDOK);
        },
        "never shown");
}

TEST_F(ModalTest, FormLeftOpenFails) {
    auto* dlg = new TdlgAsk(Application);
    dlg->Show();
    EXPECT_NONFATAL_FAILURE(plat::testkit::CheckNoFormsLeftOpen(), "left open");
    dlg->Free();
}

}  // namespace

namespace {

TEST_F(ModalTest, PopupMenusAndFileDialogsGoThroughTheScript) {
    auto* form = new TForm(Application);
    auto* list = New<TListBox>(form, form, "lbItems");
    auto* menu = new TPopupMenu(form);
    menu->SetName("pmItems");
    auto* remove = new TMenuItem(form);
    remove->SetName("miRemove");
    remove->SetCaption(u"&Remove");
    bool removed = false;
    remove->OnClick = [&](TObject*) { removed = menu->PopupComponent() == list; };
    menu->Items()->Add(remove);
    list->SetPopupMenu(menu);
    form->Show();

    std::string folder = TestFolder() + "\\sub";
    plat::sys::ForceDirectories(folder);
    auto* open = new TOpenDialog(form);
    open->SetTitle(u"Open Module");
    ModalScript script;
    script.Popup("pmItems", "miRemove");
    script.File(Match::Exact(u"Open Module"), folder + "\\a.mod");
    script.File(Match::Any(), TestFolder() + "\\b.mod");
    driver.ContextMenu(list);
    EXPECT_TRUE(removed);
    EXPECT_TRUE(open->Execute());
    EXPECT_EQ(open->FileName(), folder + "\\a.mod");
    EXPECT_TRUE(plat::sys::SameText(plat::sys::GetCurrentDirectory(), folder));  // the chosen folder
    open->SetOptions(open->Options() | ofNoChangeDir);
    EXPECT_TRUE(open->Execute());
    EXPECT_TRUE(plat::sys::SameText(plat::sys::GetCurrentDirectory(), folder));
    form->Hide();
    form->Free();
}

TEST_F(ModalTest, ColourAndFontDialogsGoThroughTheScript) {
    auto* form = new TForm(Application);
    auto* color = new TColorDialog(form);
    auto* font = new TFontDialog(form);
    color->CustomColors().Clear();
    color->CustomColors().Add(u"ColorA=FFFFFF");
    font->Font().SetName(u"Courier New");
    font->Font().SetSize(9);
    ModalScript script;
    script.Color(0x123456);
    script.Color(0x00FF00, {u"ColorA=00FF00", u"ColorB=0000FF"});
    script.Color(std::nullopt, {u"ColorA=000000"});
    script.Font(ModalScript::FontChoice{u"Liberation Mono", 14});
    script.Font(std::nullopt);
    ASSERT_TRUE(color->Execute());
    EXPECT_EQ(color->Color(), 0x123456);
    EXPECT_EQ(color->CustomColors().Count(), 1);  // left alone when the entry names none
    ASSERT_TRUE(color->Execute());
    ASSERT_EQ(color->CustomColors().Count(), 2);
    EXPECT_EQ(color->CustomColors()[1], u"ColorB=0000FF");
    EXPECT_FALSE(color->Execute());  // a cancel changes nothing
    EXPECT_EQ(color->CustomColors()[0], u"ColorA=00FF00");
    ASSERT_TRUE(font->Execute());
    EXPECT_EQ(font->Font().Name(), u"Liberation Mono");
    EXPECT_EQ(font->Font().Size(), 14);
    EXPECT_FALSE(font->Execute());
    EXPECT_EQ(font->Font().Name(), u"Liberation Mono");
    ASSERT_EQ(script.Log().size(), 5u);
    EXPECT_EQ(script.Log()[3].text, u"Courier New 9");  // the font it opened on
    form->Free();
}

// A view that holds the mouse from its press (as the area view does) and opens its menu from
// the press: the menu and the dialog the chosen item opens get the pointer, for every click on
// the dialog, its frame included, would otherwise go to the view. A dialog opened while a
// control still holds the mouse from a press takes it over the same way.
TEST_F(ModalTest, APopupAndAModalFormTakeTheMouseFromTheControlHoldingIt) {
    auto* form = new TForm(Application);
    auto* view = New<TPanel>(form, form, "pnView");
    view->SetBounds(0, 0, 200, 100);
    auto* menu = new TPopupMenu(form);
    menu->SetName("pmView");
    auto* properties = new TMenuItem(form);
    properties->SetName("miProperties");
    properties->SetCaption(u"&Properties");
    menu->Items()->Add(properties);
    bool heldAtMenu = true;
    std::vector<bool> heldAtDialog;
    const auto holds = [&] { return view->MouseCapture() || QWidget::mouseGrabber() != nullptr; };
    properties->OnClick = [&](TObject*) {
        heldAtMenu = holds();
        auto* dialog = new TdlgAsk(form);
        dialog->ShowModal();
        dialog->Free();
    };
    bool fromMenu = true;
    view->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        view->SetMouseCapture(true);
        ASSERT_TRUE(holds());
        if (fromMenu) menu->Popup(10, 10);
    };
    form->Show();
    ModalScript script;
    script.Popup("pmView", "miProperties");
    const auto answer = [&](TForm& f, Driver& d) {
        heldAtDialog.push_back(holds());
        d.Click(static_cast<TdlgAsk&>(f).bOK);
    };
    script.Form("TdlgAsk", Match::Any(), answer);
    script.Form("TdlgAsk", Match::Any(), answer);
    driver.MouseDown(view, mbRight, 0, 20, 20);
    EXPECT_FALSE(heldAtMenu) << "the view kept the mouse through its menu";
    fromMenu = false;
    driver.MouseDown(view, mbLeft, 0, 20, 20);
    auto* dialog = new TdlgAsk(form);
    dialog->ShowModal();
    dialog->Free();
    EXPECT_EQ(heldAtDialog, (std::vector<bool>{false, false})) << "true: the view kept the mouse while the dialog ran";
    script.VerifyAllUsed();
    form->Hide();
    form->Free();
}

// A window the modal form blocks that the window manager activates anyway (the main window
// mapped after a dialog its start-up opened) gives the keyboard back to the modal form.
// Either the display really activates it, or only its activation event arrives late (a click
// on the main window that a loaded window manager handles after the dialog took the focus), so
// that no activation of the dialog follows.
TEST_F(ModalTest, AnActivatedWindowThatAModalFormBlocksHandsTheKeyboardBack) {
    const std::function<void(TForm*)> activations[] = {
        [](TForm* main) { WidgetOf(main)->activateWindow(); },
        [](TForm* main) { main->UserActivate(true); },
    };
    for (size_t way = 0; way < std::size(activations); ++way) {
        auto* main = new TForm(Application);
        main->SetCaption(u"Main");
        main->Show();
        auto* dialog = new TdlgAsk(main);
        ModalScript script;
        TCustomForm* activeAfter = nullptr;
        script.Form("TdlgAsk", Match::Any(), [&](TForm& f, Driver& d) {
            d.ProcessMessages();
            activations[way](main);
            for (int pass = 0; pass < 3; ++pass) d.ProcessMessages();
            activeAfter = Screen->ActiveForm();
            d.Click(static_cast<TdlgAsk&>(f).bOK);
        });
        dialog->ShowModal();
        EXPECT_EQ(activeAfter, dialog) << "way " << way << ": the blocked main window kept the keyboard";
        dialog->Free();
        main->Hide();
        main->Free();
    }
}

// While a modal form runs, the main menu of the window it blocks does nothing: a click on the
// menu bar opens no menu, and its items run nothing; once the modal form is gone they run again.
TEST_F(ModalTest, AModalFormBlocksTheMainMenuOfTheWindowBehind) {
    auto* main = new TForm(Application);
    main->SetCaption(u"Main");
    auto* menu = new TMainMenu(main);
    auto* file = new TMenuItem(main);
    file->SetCaption(u"&File");
    int opened = 0, chosen = 0;
    file->OnClick = [&](TObject*) { ++opened; };
    menu->Items()->Add(file);
    auto* item = new TMenuItem(main);
    item->SetCaption(u"&Find");
    item->OnClick = [&](TObject*) { ++chosen; };
    file->Add(item);
    main->SetMenu(menu);
    main->Show();
    auto* dialog = new TdlgAsk(main);
    ModalScript script;
    script.Form("TdlgAsk", Match::Any(), [&](TForm& f, Driver& d) {
        d.Choose(item);
        QMenuBar* bar = WidgetOf(main)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(bar->actions().isEmpty());
        QAction* title = bar->actions().front();
        const QPoint at = bar->actionGeometry(title).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        d.ProcessMessages();
        EXPECT_FALSE(title->menu() != nullptr && title->menu()->isVisible()) << "the blocked window's menu opened";
        d.Click(static_cast<TdlgAsk&>(f).bOK);
    });
    dialog->ShowModal();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(chosen, 0) << "the blocked window's menu item ran behind the modal form";
    driver.Choose(item);
    EXPECT_EQ(chosen, 1);
    dialog->Free();
    main->Hide();
    main->Free();
}

// A stay-on-top form that belongs to a shown window stays above that window as its transient,
// not above every window of the screen (there it would cover the modal forms opened after it);
// one with no shown owner window keeps the hint. The style changed around a search makes no new
// native window.
TEST_F(ModalTest, AStayOnTopFormOfAWindowIsItsTransient) {
    auto* main = new TForm(Application);
    main->Show();
    auto* owned = new TForm(main);
    owned->SetFormStyle(fsStayOnTop);
    owned->Show();
    QWidget* w = WidgetOf(owned);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), WidgetOf(main)->windowHandle());
    const WId native = w->winId();
    owned->SetFormStyle(fsNormal);
    owned->SetFormStyle(fsStayOnTop);
    EXPECT_EQ(w->winId(), native) << "the style's change made a new native window";
    auto* alone = new TForm(nullptr);
    alone->SetFormStyle(fsStayOnTop);
    alone->Show();
    EXPECT_TRUE(WidgetOf(alone)->windowFlags() & Qt::WindowStaysOnTopHint);
    alone->Free();
    owned->Free();
    main->Hide();
    main->Free();
}

}  // namespace
