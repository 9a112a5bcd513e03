// The OpenGL panel offscreen: its flags and palette rules, its events on its
// private context, paints read back, the engine's frames untouched by it,
// fonts, and extension queries.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panelfixture.h"

namespace {

using namespace paneltest;
using namespace plat::ui;

class OpenGLPanelTest : public PanelTest {
protected:
    // A panel on the form with its events assigned before it gets its parent.
    TOpenGLPanel* NewPanel(const std::function<void(TOpenGLPanel*)>& prepare = {}) {
        // The form is the panel's owner and frees it, so the tests never delete what they get from
        // here.
        auto* panel = new TOpenGLPanel(form);
        panel->SetBounds(0, 0, 96, 64);
        // Must come before SetParent: getting a parent creates the context and runs OnPreInit and
        // OnInit, so handlers, colour bits and font settings given later would miss that.
        if (prepare) prepare(panel);
        panel->SetParent(form);
        return panel;
    }
    // Pixels of the panel's last frame that are not black.
    static int LitPixels(const plat::gl::Image& frame) {
        // Counts pixels with any colour. The mask drops the alpha byte, since an opaque black
        // pixel would otherwise count as lit.
        int lit = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) lit += (frame.Pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
        return lit;
    }
};

// The previous flags matter only when the new ones name both or neither of the pair; other flags,
// such as stereo, pass through as given. With double buffer before and both given, support-GDI is
// the newcomer and stays alone.
TEST(PFDFlagRules, AssignmentKeepsExactlyOneOfGdiAndDoubleBuffer) {
    struct Case {
        TPFDFlagSet previous, given, kept;
    };
    const auto S = [](std::initializer_list<TPFDFlags> f) { return PFDFlagSet(f); };
    const Case cases[] = {
        // both given: the one already there goes
        {S({f_PFD_SUPPORT_OPENGL, f_PFD_DOUBLEBUFFER}), S({f_PFD_SUPPORT_GDI, f_PFD_DOUBLEBUFFER}),
         S({f_PFD_SUPPORT_GDI})},
        {S({f_PFD_SUPPORT_GDI}), S({f_PFD_SUPPORT_GDI, f_PFD_DOUBLEBUFFER, f_PFD_STEREO}),
         S({f_PFD_DOUBLEBUFFER, f_PFD_STEREO})},
        // neither given: the partner of the previous choice comes
        {S({f_PFD_DOUBLEBUFFER}), S({f_PFD_DRAW_TO_WINDOW}), S({f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_GDI})},
        {S({f_PFD_SUPPORT_GDI}), S({}), S({f_PFD_DOUBLEBUFFER})},
        // one given: kept as given
        {S({f_PFD_DOUBLEBUFFER}), S({f_PFD_SUPPORT_GDI}), S({f_PFD_SUPPORT_GDI})},
        {S({f_PFD_SUPPORT_GDI}), S({f_PFD_DOUBLEBUFFER, f_PFD_SUPPORT_OPENGL}),
         S({f_PFD_DOUBLEBUFFER, f_PFD_SUPPORT_OPENGL})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignPFDFlags(c.previous, c.given), c.kept) << c.previous << " + " << c.given;
}

TEST(PFDFlagRules, DescriptorFlagsMapEachElement) {
    struct Case {
        TPFDFlagSet flags;
        uint32_t descriptor;
    };
    // The values are sums of the Windows PFD bits: window 4, OpenGL 0x20 and double buffer 1 make
    // 0x25. Bit 0 is also set where support-GDI is absent though double buffer wasn't listed: the
    // third row is 0x1000 + 0x40 + 0x80 + 1.
    const Case cases[] = {
        {PFDFlagSet({f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_OPENGL, f_PFD_DOUBLEBUFFER}), 0x25},
        {PFDFlagSet({f_PFD_DRAW_TO_BITMAP, f_PFD_SUPPORT_GDI, f_PFD_SUPPORT_OPENGL}), 0x38},
        {PFDFlagSet({f_PFD_GENERIC_ACCELERATED, f_PFD_GENERIC_FORMAT, f_PFD_NEED_PALETTE}), 0x10C1},
        {PFDFlagSet({f_PFD_NEED_SYSTEM_PALETTE, f_PFD_STEREO, f_PFD_SWAP_LAYER_BUFFERS}), 0x903},
        {PFDFlagSet({f_PFD_SUPPORT_GDI, f_PFD_DOUBLEBUFFER}), 0x10},  // support-GDI wins in the descriptor
    };
    for (const Case& c : cases) EXPECT_EQ(DescriptorFlags(c.flags), c.descriptor) << c.flags;
}

TEST(PaletteFormula, ChannelsScaleTheirFieldsToFullRange) {
    // Pairs of bit count and shift for red, green and blue: three bits at 0, three at 3 and two at
    // 6.
    const PaletteChannels rgb332{3, 0, 3, 3, 2, 6};
    struct Case {
        uint32_t index;
        PaletteEntry entry;
    };
    // A field is scaled by 255 over its largest value and cut to a whole number. 0x1B holds 3 in
    // red and 3 in green, and 3 * 255 / 7 gives 109; 0x40 holds 1 in blue, and 255 / 3 gives 85.
    const Case cases[] = {
        {0x00, {0, 0, 0, 0}},     {0xFF, {255, 255, 255, 0}}, {0x07, {255, 0, 0, 0}},
        {0x38, {0, 255, 0, 0}},   {0xC0, {0, 0, 255, 0}},     {0x01, {36, 0, 0, 0}},
        {0x40, {0, 0, 85, 0}},    {0x1B, {109, 109, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(PaletteColor(c.index, rgb332), c.entry) << c.index;
    EXPECT_EQ(PaletteColor(5, PaletteChannels{}), (PaletteEntry{}));  // no bits: black, no division by zero
    // Eight colour bits give one entry for each of the 256 indexes. With 24 bits, or none, there
    // is no palette to build.
    const std::vector<PaletteEntry> palette = LogicalPalette(8, rgb332);
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[0x1B], PaletteColor(0x1B, rgb332));
    EXPECT_TRUE(LogicalPalette(24, rgb332).empty());
    EXPECT_TRUE(LogicalPalette(0, rgb332).empty());
}

// Nothing is prepared here, so these are the values a panel has when its context is made.
TEST_F(OpenGLPanelTest, DefaultsAndDescriptor) {
    TOpenGLPanel* panel = NewPanel();
    EXPECT_EQ(panel->PFDFlags(), PFDFlagSet({f_PFD_DRAW_TO_WINDOW, f_PFD_SUPPORT_OPENGL, f_PFD_DOUBLEBUFFER}));
    const PixelFormatDescriptor d = panel->Descriptor();
    EXPECT_EQ(d.size, 40);
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.flags, 0x25u);
    EXPECT_EQ(d.pixelType, 0);
    EXPECT_EQ(d.colorBits, 32);
    EXPECT_EQ(d.depthBits, 32);
    EXPECT_TRUE(panel->HasContext());
    EXPECT_TRUE(panel->DoubleBuffered());
    EXPECT_EQ(panel->Font3D_Type.Name(), u"Arial");
    EXPECT_EQ(panel->Font3D_Type.Height(), -9);
    EXPECT_EQ(panel->PrintScale, pglProportional);
    EXPECT_GT(panel->GetDisplayBPP(), 0);
    // Asking for another colour depth is refused, which the caller learns from the result.
    EXPECT_FALSE(panel->SetDisplayBPP(16));
}

TEST_F(OpenGLPanelTest, FailedContextIsReportedAndThePanelDrawsNothing) {
    using plat::testkit::Match;
    bool initialised = false, painted = false;
    TOpenGLPanel* panel = nullptr;
    {
        // The script answers the two message boxes in the order in which creation shows them. Its
        // block ends with the creation, so the later boxes need a script of their own.
        plat::testkit::ModalScript script;
        script.Box(Match::Regex(u"ChoosePixelFormat:[0-9]+"), Match::Any(), IDOK);
        script.Box(Match::Exact(u"Open GL Context Create Failed"), Match::Any(), IDOK);
        panel = NewPanel([&](TOpenGLPanel* p) {
            // Set in the prepare step, because the format is chosen while the panel gets its
            // parent.
            p->cColorBits = 64;  // more than any format offers
            p->OnInit = [&](TObject*) { initialised = true; };
            p->OnPaint = [&](TObject*) { painted = true; };
        });
    }
    EXPECT_FALSE(panel->HasContext());
    EXPECT_EQ(panel->Context(), nullptr);
    // OnInit is not called without a context, so a handler may count on having one.
    EXPECT_FALSE(initialised);
    {
        plat::testkit::ModalScript script;
        script.Box(Match::Regex(u"wglMakeCurrent:[0-9]+"), Match::Any(), IDOK);
        // Rendering tries to make the missing context current, reports that in a box and returns
        // false before OnPaint could run.
        EXPECT_FALSE(panel->Render());
    }
    EXPECT_FALSE(painted);
    EXPECT_TRUE(panel->LastFrame().Empty());
    // Without a context the query and the saving just answer false; no script is open here to
    // answer a box.
    EXPECT_FALSE(panel->QueryOpenGLExtention("GL_ARB_multitexture"));
    EXPECT_FALSE(panel->SaveOpenGLPanelToFile("never.bmp"));
}

TEST_F(OpenGLPanelTest, EventsRunInOrderWithThePrivateContextCurrent) {
    std::vector<std::string> events;
    TOpenGLPanel* panel = nullptr;
    // Builds a handler that notes its name, and " current" when the panel's own context is the
    // current one. The name is captured by value, since the parameter is gone by the time the
    // handler runs; the panel is captured by reference because it is set later.
    auto record = [&](const char* name) {
        return [&, name](TObject*) {
            const bool current = panel != nullptr && panel->HasContext() && plat::gl::CurrentContext() == panel->Context();
            events.push_back(std::string(name) + (current ? " current" : ""));
        };
    };
    panel = NewPanel([&](TOpenGLPanel* p) {
        // NewPanel returns after OnPreInit and OnInit have run, so the pointer has to be set here.
        // Otherwise OnInit would see a null panel and be recorded without " current".
        panel = p;
        p->OnPreInit = record("preinit");
        p->OnInit = record("init");
        p->OnResize = record("resize");
        p->OnPaint = record("paint");
    });
    EXPECT_NE(panel->Context(), nullptr);
    // The one resize recorded. NewPanel sets its first bounds before any handler is assigned.
    panel->SetBounds(0, 0, 120, 80);
    EXPECT_TRUE(panel->Render());
    // OnPreInit comes before the context exists and so has no " current"; the other three run with
    // it.
    EXPECT_EQ(events, (std::vector<std::string>{"preinit", "init current", "resize current", "paint current"}));
    EXPECT_NE(plat::gl::CurrentContext(), panel->Context());  // made not current afterwards
}

TEST_F(OpenGLPanelTest, PaintIsReadBackIntoTheHost) {
    TOpenGLPanel* panel = NewPanel([](TOpenGLPanel* p) {
        p->OnPaint = [](TObject*) {
            // The 0.5 is read back as 128, hence the 128 / 255 in the expected colour.
            glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        };
    });
    ASSERT_TRUE(panel->Render());
    EXPECT_EQ(FramePixel(panel->LastFrame(), 10, 10) & 0xFFFFFF, Rgb(1.0f, 128 / 255.0f, 0.0f));
    // With manual swapping Render still paints and succeeds, but the frame handed to the host
    // stays the one shown before, orange and not blue.
    panel->GLSwapBuffers = Manual;
    panel->OnPaint = [](TObject*) {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    ASSERT_TRUE(panel->Render());
    EXPECT_EQ(FramePixel(panel->LastFrame(), 10, 10) & 0xFFFFFF, Rgb(1.0f, 128 / 255.0f, 0.0f));  // not yet shown
}

TEST_F(OpenGLPanelTest, EngineFramesAreTheSameWithAnOpenGLPanelPaintingBetween) {
    CountingVeyraPanel* engine = NewEnginePanel(100, 64, 48);
    engine->BGRed = 0.2f, engine->BGGreen = 0.3f, engine->BGBlue = 0.4f;
    ASSERT_NE(AddCrate(engine, 3.0f), nullptr);
    engine->VeyraAnimate(0.0f);
    // A copy, because the engine's last frame is replaced by the second animation below.
    const plat::gl::Image alone = engine->LastFrame();
    TOpenGLPanel* panel = NewPanel([](TOpenGLPanel* p) {
        p->OnPaint = [](TObject*) {
            // State of every kind the engine's frames rely on, changed on the private context.
            glClearColor(1, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // None of this is restored by the handler. It may stay changed because it belongs to
            // the panel's context, not to the engine's.
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glDisable(GL_DEPTH_TEST);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glUseProgram(0);
            glViewport(0, 0, 3, 3);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, 1, 0, 1, -1, 1);
            glColor3f(1, 0, 0);
            glBegin(GL_TRIANGLES);
            glVertex2f(0, 0), glVertex2f(1, 0), glVertex2f(0, 1);
            glEnd();
        };
    });
    ASSERT_TRUE(panel->Render());
    // Takes the same 0 as the first call, so that the scene is the same and a difference could
    // come just from the panel's painting.
    engine->VeyraAnimate(0.0f);
    EXPECT_EQ(engine->LastFrame().rgba, alone.rgba);
    // The comparison of pixels wouldn't show an error left pending in the current context.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLPanelTest, TextIsDrawnAndMeasuredAndOutOfRangeTextDrawsNothing) {
    TOpenGLPanel* panel = NewPanel([](TOpenGLPanel* p) {
        // The fonts are asked for before the context is made, so both exist as soon as NewPanel
        // returns.
        p->Font2D_Enabled = true;
        p->Font3D_Enabled = true;
        p->Font2D_Type.SetHeight(-20);
        p->OnInit = [](TObject*) {};
    });
    ASSERT_NE(panel->Font2D(), nullptr);
    ASSERT_NE(panel->Font3D(), nullptr);
    EXPECT_EQ(panel->Font3D()->glyphCount, 96);
    std::string text;
    bool threeD = false;
    // The handler refers to the two locals, which the loop below changes before each render.
    panel->OnPaint = [&](TObject*) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The colour has to be set before glRasterPos2f, as OpenGL keeps the colour of that moment
        // for the bitmaps drawn afterwards.
        glColor3f(1, 1, 1);
        if (threeD) {
            glTranslatef(-0.9f, -0.4f, 0.0f);
            glScalef(0.6f, 0.8f, 0.1f);
            panel->Draw3DText(text);
        } else {
            glRasterPos2f(-0.9f, -0.3f);
            panel->Draw2DText(text);
        }
    };
    struct Case {
        const char* text;
        bool threeD;
        bool drawn;
    };
    // The fonts hold the 96 codes from 32 to 127. One code outside them, 0x1f below or 0x80 above,
    // drops the whole text, including the "K" that could be drawn.
    const Case cases[] = {
        {"Kor", false, true}, {"Kor", true, true},        {"", false, false},         {"", true, false},
        {"K\x1f", false, false}, {"K\x80", true, false},  {"\xe9", false, false},
    };
    for (const Case& c : cases) {
        text = c.text;
        threeD = c.threeD;
        ASSERT_TRUE(panel->Render());
        EXPECT_EQ(LitPixels(panel->LastFrame()) > 0, c.drawn) << c.text << (c.threeD ? " 3-D" : " 2-D");
    }
    const OpenGLFont3D& font = *panel->Font3D();
    // Metrics start at code 32, so a character's index is its code less 32.
    const plat::gl::GlyphMetrics& k = font.metrics['K' - 32];
    const plat::gl::GlyphMetrics& o = font.metrics['o' - 32];
    // Starts with values that no result has, so that an element left unwritten would show.
    double size[3] = {-1, -1, -1};
    panel->Get3DTextSize("K", size);
    EXPECT_DOUBLE_EQ(size[0], k.blackBoxX);
    EXPECT_DOUBLE_EQ(size[1], k.blackBoxY);
    // The depth is that of the font and not of a character. It is compared with the float 0.1f,
    // which differs slightly from the double 0.1.
    EXPECT_DOUBLE_EQ(size[2], 0.1f);
    EXPECT_GT(size[0], 0.0);
    panel->Get3DTextSize("Ko", size);
    // The last character counts with its black box and those before it with their cell increment,
    // so "Ko" is the step of "K" plus the box of "o".
    EXPECT_DOUBLE_EQ(size[0], static_cast<double>(k.cellIncX) + o.blackBoxX);
    EXPECT_DOUBLE_EQ(size[1], static_cast<double>(k.cellIncY) + o.blackBoxY);
    // A code outside the font gives zeros, unlike the empty text and the null font below, which
    // leave the array untouched.
    panel->Get3DTextSize("K\x05", size);
    EXPECT_EQ(size[0], 0.0);
    EXPECT_EQ(size[1], 0.0);
    EXPECT_EQ(size[2], 0.0);
    double unchanged[3] = {7, 8, 9};
    panel->Get3DTextSize("", unchanged);
    panel->Get3DTextSize("K", nullptr, unchanged);
    EXPECT_EQ(unchanged[0], 7.0);
    EXPECT_EQ(unchanged[2], 9.0);
}

TEST_F(OpenGLPanelTest, FontRangesAreCutAtTheLastCharacterCode) {
    TOpenGLPanel* panel = NewPanel();
    // Both kinds of font are made in the current context, so it has to be current throughout the
    // loop.
    ASSERT_TRUE(panel->MakeOpenGLPanelCurrent());
    TFont font;
    struct Case {
        int first, count, kept;  // kept 0: no font
    };
    // Codes end at 255. From 250 there are 6 left of the 20 asked for, and from 255 just 1,
    // however large the count. A start outside 0 to 255 or a count of 0 gives no font.
    for (const Case c : {Case{250, 20, 6}, Case{0, 256, 256}, Case{255, 1000000, 1}, Case{300, 5, 0},
                         Case{-1, 5, 0}, Case{32, 0, 0}}) {
        auto bitmaps = panel->Create2DFont(&font, c.first, c.count);
        auto outlines = panel->Create3DFont(&font, c.first, f_WGL_FONT_LINES, 0.0f, 0.0f, c.count);
        EXPECT_EQ(bitmaps ? bitmaps->glyphCount : 0, c.kept) << c.first << "+" << c.count;
        EXPECT_EQ(outlines ? static_cast<int>(outlines->metrics.size()) : 0, c.kept) << c.first << "+" << c.count;
        // Rows that keep nothing pass null to both deletes, so these have to accept it.
        panel->Delete2DFont(bitmaps);
        panel->Delete3DFont(outlines);
    }
    EXPECT_EQ(panel->Create2DFont(nullptr, 32, 96), nullptr);
    EXPECT_EQ(panel->Create3DFont(nullptr, 32, f_WGL_FONT_POLYGONS, 0.1f, 0.0f, 96), nullptr);
    panel->MakeOpenGLPanelNotCurrent();
}

TEST_F(OpenGLPanelTest, ExtensionQueriesMatchWholeNamesOnly) {
    TOpenGLPanel* panel = NewPanel();
    ASSERT_TRUE(panel->MakeOpenGLPanelCurrent());
    // glGetString needs a current context. The text is copied, so it can be used after the context
    // is released.
    const std::string all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    panel->MakeOpenGLPanelNotCurrent();
    const std::string first = all.substr(0, all.find(' '));
    // Makes sure that the name cut by one character below is still a real prefix and not an empty
    // string.
    ASSERT_GT(first.size(), 4u);
    struct Case {
        std::string name;
        bool present;
    };
    // A plain substring search would accept the prefix, the empty name and perhaps the two names
    // joined by a space, so these rows call for a comparison of whole names.
    const Case cases[] = {
        {first, true},
        {first.substr(0, first.size() - 1), false},  // a prefix
        {first + "x", false},
        {"GL_KR_no_such_extension", false},
        {"", false},
        {"GL_ARB_vertex_buffer_object GL_ARB_multitexture", false},
    };
    // The context was released above, so the query has to make it current by itself.
    for (const Case& c : cases) EXPECT_EQ(panel->QueryOpenGLExtention(c.name), c.present) << c.name;
    EXPECT_TRUE(panel->QueryOpenGLExtention("GL_ARB_vertex_buffer_object"));
}

TEST_F(OpenGLPanelTest, PanelsShareLists) {
    TOpenGLPanel* one = NewPanel();
    TOpenGLPanel* two = NewPanel();
    // Both panels have their own context by now. Sharing with no partner is refused with false.
    EXPECT_TRUE(one->PanelShareLists(two));
    EXPECT_FALSE(one->PanelShareLists(nullptr));
}

}  // namespace
