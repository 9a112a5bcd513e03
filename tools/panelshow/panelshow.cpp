// Shows an engine panel (the sample crate on a blue background) beside an
// OpenGL panel (a green triangle on orange) as a real window.
//
//   krpanelshow [--screenshot FILE.png]
//
// With --screenshot the window is read back from the display server (so the
// panels' native GL windows are included) and saved; the exit code is 0 only
// when both panels' colours are in the picture, before and after the window
// has grown.
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "openglpanel.h"
#include "plat/testkit/displaygrab.h"
#include "plat/ui/forms.h"
#include "support/samplefolders.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyrapanel.h"

namespace {

using namespace plat::ui;
using plat::testkit::Image;

// Opens a form holding two OpenGL-backed panels side by side, an engine scene and a fixed-function
// chart. BuildWindow creates the controls and handlers in a Window, which the layout, drawing and
// checking code then share. Given a file name, Shoot draws, reads the window back, compares pixels
// at known points, then repeats this at a larger size. Otherwise the idle handler draws until the
// form is closed.
constexpr int kMargin = 8;
// A TColor here keeps red in the lowest byte and blue in the third, so the literal reads backwards
// from RGB: 0x1A is red 26, 0x4D green 77, 0xCC blue 204.
constexpr TColor kSceneBlue = 0xCC4D1A;     // RGB(26, 77, 204)
constexpr TColor kChartOrange = 0x1A99E6;   // RGB(230, 153, 26)
constexpr TColor kChartGreen = 0x33B31A;    // RGB(26, 179, 51)

struct Window {
    TForm* form = nullptr;
    TVeyraPanel* engine = nullptr;
    TOpenGLPanel* chart = nullptr;
    Gob* crate = nullptr;

    // Both panels fill the client height, side by side.
    void Layout() {
        // Three margins: left, middle and right. A 480 by 240 client area gives panels of (480 -
        // 24) / 2 = 228 by 224, with the chart starting at x = 244 and ending at 472.
        const int width = (form->ClientWidth() - 3 * kMargin) / 2;
        const int height = form->ClientHeight() - 2 * kMargin;
        engine->SetBounds(kMargin, kMargin, width, height);
        chart->SetBounds(2 * kMargin + width, kMargin, width, height);
    }
    void Draw() {
        for (int i = 0; i < 3; ++i) {
            engine->VeyraAnimate(0.02f);
            chart->Render();
            Application->ProcessMessages();
        }
    }
};

// Picks one byte by its shift (0 red, 8 green, 16 blue) and scales it to 0..1; kSceneBlue with
// shift 8 gives 77 / 255, about 0.30.
float Channel(TColor colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

void BuildWindow(Window& w) {
    w.form = new TForm(Application);
    w.form->SetCaption(u"Panels");
    w.form->SetClientWidth(480);
    w.form->SetClientHeight(240);
    w.engine = new TVeyraPanel(w.form);
    w.engine->BGRed = Channel(kSceneBlue, 0);
    w.engine->BGGreen = Channel(kSceneBlue, 8);
    w.engine->BGBlue = Channel(kSceneBlue, 16);
    w.crate = VeyObjectCreate("kr_box", nullptr, nullptr);
    // A crate that could not be created leaves the window usable, but PictureShowsBoth then finds
    // plain background at the panel's centre and fails.
    if (w.crate != nullptr) {
        w.crate->AddToScene(w.engine->GetScene());
        w.crate->SetPosition(Vector{0.0f, 0.0f, 3.0f});
    }
    w.chart = new TOpenGLPanel(w.form);
    w.chart->OnPaint = [](TObject*) {
        glClearColor(Channel(kChartOrange, 0), Channel(kChartOrange, 8), Channel(kChartOrange, 16), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // With both matrices set to identity the vertices are already in the -1..1 range of the
        // viewport. The triangle covers the panel's centre and leaves its corners orange, which
        // PictureShowsBoth relies on.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(Channel(kChartGreen, 0), Channel(kChartGreen, 8), Channel(kChartGreen, 16));
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.8f, -0.8f), glVertex2f(0.8f, -0.8f), glVertex2f(0.0f, 0.8f);
        glEnd();
    };
    // The drawing follows the panel's size, as a form's chart does.
    w.chart->OnInit = w.chart->OnResize = [&w](TObject*) {
        glViewport(0, 0, w.chart->ClientWidth(), w.chart->ClientHeight());
    };
    w.chart->SetParent(w.form);
    w.Layout();
    // The handler captures the Window by reference, so that object has to outlive the form.
    w.form->OnResize = [&w](TObject*) { w.Layout(); };
}

// True when the picture's pixel at the control's client point is the colour (within 2 per channel).
bool ColourAt(const Image& shot, TForm* form, TControl* control, int x, int y, TColor expected, const char* what) {
    // Both points are taken to screen coordinates and subtracted, giving the position relative to
    // the form's client origin, which is where the picture is taken to start.
    const TPoint at = control->ClientToScreen({x, y});
    const TPoint origin = form->ClientToScreen({0, 0});
    const TColor c = shot.Pixel(at.X - origin.X, at.Y - origin.Y);
    bool near = true;
    for (int shift : {0, 8, 16}) near = near && std::abs(((c >> shift) & 0xFF) - ((expected >> shift) & 0xFF)) <= 2;
    // Printed in TColor order, blue first, so the expected scene colour appears as CC4D1A.
    std::printf("%s at %d,%d: %06X (want %06X)\n", what, x, y, static_cast<unsigned>(c) & 0xFFFFFF,
                static_cast<unsigned>(expected) & 0xFFFFFF);
    return near;
}

bool PictureShowsBoth(const Image& shot, const Window& w) {
    const int ew = w.engine->ClientWidth(), eh = w.engine->ClientHeight();
    const int cw = w.chart->ClientWidth(), ch = w.chart->ClientHeight();
    bool ok = ColourAt(shot, w.form, w.engine, 3, 3, kSceneBlue, "scene background");
    // ColourAt stands before "&& ok" so that it still runs, and prints its line, after an earlier
    // point has failed.
    ok = ColourAt(shot, w.form, w.engine, ew - 3, eh - 3, kSceneBlue, "scene background, far corner") && ok;
    ok = !ColourAt(shot, w.form, w.engine, ew / 2, eh / 2, kSceneBlue, "scene crate (not background)") && ok;
    ok = ColourAt(shot, w.form, w.chart, 3, 3, kChartOrange, "chart background") && ok;
    ok = ColourAt(shot, w.form, w.chart, cw - 3, ch - 3, kChartOrange, "chart background, far corner") && ok;
    ok = ColourAt(shot, w.form, w.chart, cw / 2, ch / 2, kChartGreen, "chart triangle") && ok;
    return ok;
}

// Returns 2 when the window never appears, 4 when the first picture cannot be saved, 1 when a
// colour check fails and 0 otherwise.
int Shoot(Window& w, const std::string& path) {
    w.form->Show();
    if (!plat::testkit::WaitForExposed(w.form)) {
        std::fprintf(stderr, "the window was not exposed\n");
        return 2;
    }
    w.Draw();
    Image shot = plat::testkit::GrabFromDisplay(w.form);
    if (!plat::testkit::SaveImage(shot, path)) {
        std::fprintf(stderr, "could not save %s\n", path.c_str());
        return 4;
    }
    std::printf("%s\n", path.c_str());
    if (!PictureShowsBoth(shot, w)) return 1;
    // The panels' surfaces follow the window when it grows.
    plat::testkit::ResizeWindow(w.form, w.form->ClientWidth() + 160, w.form->ClientHeight() + 120);
    w.Draw();
    shot = plat::testkit::GrabFromDisplay(w.form);
    std::string grown = path;
    const size_t dot = grown.rfind(".png");
    // "shot.png" becomes "shot-grown.png"; a name without ".png" gets the suffix at its end.
    grown.insert(dot == std::string::npos ? grown.size() : dot, "-grown");
    plat::testkit::SaveImage(shot, grown);
    return PictureShowsBoth(shot, w) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this variable while the application object is constructed, so it is set first; a
    // value the user has already chosen is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "xcb", 1);
    TApplication app(argc, argv);
    std::string screenshot;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    krtest::ServeSampleFolders served(KR_SAMPLE_SHADER_DIR, KR_SAMPLE_MODEL_DIR);
    Window w;
    BuildWindow(w);
    int result = 0;
    if (!screenshot.empty()) {
        result = Shoot(w, screenshot);
    } else {
        w.form->Show();
        Application->OnIdle = [&w](TObject*, bool& done) {
            w.engine->VeyraAnimate(0.02f);
            w.chart->Render();
            // Reporting the idle work as unfinished asks for another idle call, which keeps the
            // animation running.
            done = false;
        };
        w.form->OnClose = [](TObject*, TCloseAction&) { Application->Terminate(); };
        Application->Run();
    }
    // The crate was added to the scene of a panel the form owns, so it is deleted before the form
    // goes.
    delete w.crate;
    w.form->Free();
    return result;
}
