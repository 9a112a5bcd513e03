// Part rendering on llvmpipe: the object pass and part walk, the material
// colour cache, light colours in subtrees, walk-mesh boxes, skins, and the
// stencil shadow volumes mesh parts cast.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "scenetestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/renderlists.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/tiledata.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

// A square from (x0, y0) to (x1, y1) at height z, two faces wound counter-clockwise seen from +z.
std::string Square(const std::string& name, const std::string& parent, float x0, float y0, float x1, float y1,
                   float z = 0.0f, const std::string& extra = "", int surface = 1, const std::string& kind = "trimesh") {
    // std::to_string prints six decimals, so the coordinates in the model text are rounded to a
    // millionth.
    auto f = [](float v) { return std::to_string(v); };
    const std::string zs = f(z);
    // The two faces, 0 1 2 and 0 2 3, share the diagonal from corner 0 to corner 2. The surface
    // number ends each face line. The extra text is pasted in just before endnode, so it has to
    // bring its own line breaks.
    return "node " + kind + " " + name + "\n  parent " + parent + "\n  verts 4\n    " + f(x0) + " " + f(y0) + " " + zs +
           "\n    " + f(x1) + " " + f(y0) + " " + zs + "\n    " + f(x1) + " " + f(y1) + " " + zs + "\n    " + f(x0) +
           " " + f(y1) + " " + zs + "\n  faces 2\n    0 1 2 1 0 0 0 " + std::to_string(surface) + "\n    0 2 3 1 0 0 0 " +
           std::to_string(surface) + "\n" + extra + "endnode\n";
}

// A closed unit cube about the origin.
std::string Cube(const std::string& name, const std::string& parent) {
    return scenetest::CubeNodeText("trimesh", name, parent, 1);
}

// Fixture that gives each test a fresh material cache and the same render switches. PartRender()
// and the render layer's state outlive a single test, so what one case leaves behind would
// otherwise decide whether the next one sends its colours.
class PartRendering : public scenetest::GlSceneTest {
protected:
    void SetUp() override {
        GlSceneTest::SetUp();
        // The material cache and counters as the program starts with them: a case run after
        // another in the same process must not find the colours it sent last.
        PartRender() = PartRenderState{};
        // Switch 3 is face culling. It is off by default here, and the walk-mesh colour test turns
        // it on for itself.
        veyDisable(3);
        veyDisable(11);
        veyClear(3);
    }

    // Returns null when the object has no part of that name. The tests mostly use the result
    // directly, so the name must match a mesh in the model text they built.
    PartTriMesh* Mesh(Gob* object, const char* name) {
        Part* part = object->FindPart(name);
        return part != nullptr ? part->AsTriMesh() : nullptr;
    }
};

TEST_F(PartRendering, EqualNeighboursUploadTheMaterialOnceUntilInvalidated) {
    Gob* object = Make("r_cache", Square("a", "r_cache", 0, 0, 1, 1, 0, "  diffuse 0.5 0.5 0.5\n") +
                                      Square("b", "r_cache", 1, 0, 2, 1, 0, "  diffuse 0.5 0.5 0.5\n") +
                                      Square("c", "r_cache", 2, 0, 3, 1, 0, "  diffuse 0.25 0.5 0.5\n"));
    ASSERT_NE(object, nullptr);
    GLRender::State& state = GLRender::GetState();
    Mesh(object, "a")->ApplyLitState();
    EXPECT_FLOAT_EQ(state.materialDiffuse[0], 0.5f);
    state.materialDiffuse[0] = 0.75f;  // marks whether the next state sends colours
    Mesh(object, "b")->ApplyLitState();
    EXPECT_FLOAT_EQ(state.materialDiffuse[0], 0.75f);
    // The colours of b still equal the last upload, but after the invalidation that no longer
    // counts. The next apply has to send them and overwrite the 0.75 marker with 0.5.
    VeyInvalidateMaterialColors();
    Mesh(object, "b")->ApplyLitState();
    EXPECT_FLOAT_EQ(state.materialDiffuse[0], 0.5f);
    // Only red differs from the last upload, 0.25 against 0.5, and that is enough to send.
    Mesh(object, "c")->ApplyLitState();
    EXPECT_FLOAT_EQ(state.materialDiffuse[0], 0.25f);
    // The static state: white meshes after a white upload send nothing.
    state.materialDiffuse[0] = 0.75f;
    // The lit state has just uploaded these same colours for c, yet the static state sends them
    // again and replaces the marker. An upload made by the lit state does not stand in for one
    // made here.
    Mesh(object, "c")->ApplyStaticState();
    EXPECT_FLOAT_EQ(state.materialDiffuse[0], 0.25f);
}

// The steps run in order against one shared cache, so each expected result depends on the steps
// before it. Moving or removing a row changes what the later rows should do.
TEST_F(PartRendering, TheStaticStateSendsColoursOnlyWhenAMeshNeedsThem) {
    Gob* object = Make("r_static", Square("white", "r_static", 0, 0, 1, 1, 0, "  diffuse 1 1 1\n  ambient 1 1 1\n") +
                                       Square("grey", "r_static", 0, 0, 1, 1, 0, "  diffuse 0.5 0.5 0.5\n"));
    ASSERT_NE(object, nullptr);
    GLRender::State& state = GLRender::GetState();
    TileData fading;
    fading.alpha = 0.5f;
    const struct {
        const char* mesh;
        bool fadingTile;
        // Whether this step is expected to upload colours, given what the earlier steps left in
        // the cache.
        bool sends;
        float diffuse;  // what a send leaves
    } steps[] = {
        {"white", false, true, 1.0f},   // the cache starts invalid
        {"white", false, false, 0.0f},  // white after white: nothing
        {"grey", false, true, 0.5f},
        {"grey", false, false, 0.0f},   // equal to the last upload
        {"white", true, true, 1.0f},    // a fading tile's mesh always needs its colours
        {"white", false, true, 1.0f},   // the answer changed from the fade record's
        {"white", false, false, 0.0f},
    };
    for (const auto& step : steps) {
        PartTriMesh* mesh = Mesh(object, step.mesh);
        mesh->tile = step.fadingTile ? &fading : nullptr;
        // The marker 0.75 is not a diffuse value of either mesh, so finding it afterwards means
        // that nothing was sent.
        state.materialDiffuse[0] = 0.75f;
        mesh->ApplyStaticState();
        EXPECT_FLOAT_EQ(state.materialDiffuse[0], step.sends ? step.diffuse : 0.75f) << step.mesh << step.fadingTile;
        EXPECT_FLOAT_EQ(state.materialEmissive[0], step.sends ? 0.0f : state.materialEmissive[0]);
        // The tile record lives on the stack while the mesh belongs to the object, so the pointer
        // is removed after each step.
        mesh->tile = nullptr;
    }
}

// In the first model the lamp hangs under the red light and is drawn last, so it leaves (1, 0). In
// the second a sibling outside the light is drawn last and leaves (1, 1), which shows that the
// light's colour ended with its subtree.
TEST_F(PartRendering, ALightColoursOnlyTheLampsInItsSubtree) {
    // Each case draws the object; the emissive colour left behind is the last mesh's.
    const struct {
        const char* name;
        std::string body;
        float expectedRed;
        float expectedGreen;
    } cases[] = {
        {"r_lamp", "node light bulb\n  parent r_lamp\n  color 1 0 0\n  radius 5\nendnode\n" +
                       Square("lamp", "bulb", 0, 0, 1, 1, 0, "  inheritcolor 1\n"),
         1.0f, 0.0f},
        {"r_lamp2", "node light bulb\n  parent r_lamp2\n  color 1 0 0\n  radius 5\nendnode\n" +
                        Square("lamp", "bulb", 0, 0, 1, 1, 0, "  inheritcolor 1\n") +
                        Square("sibling", "r_lamp2", 0, 0, 1, 1, 0, "  inheritcolor 1\n"),
         1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gob* object = Make(c.name, c.body);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->FindPart("bulb")->AsLight()->color, (Vector{1, 0, 0}));
        // Without this the walk could find its colours equal to an earlier upload and send
        // nothing, and the emissive value read below would be a leftover.
        VeyInvalidateMaterialColors();
        object->Render(false);
        EXPECT_FLOAT_EQ(GLRender::GetState().materialEmissive[0], c.expectedRed);
        EXPECT_FLOAT_EQ(GLRender::GetState().materialEmissive[1], c.expectedGreen);
        EXPECT_EQ(PartRender().lightColor[1], 1.0f);  // restored after the walk
    }
}

TEST_F(PartRendering, HiddenSubtreesAndTransparentObjectsDrawNothing) {
    Gob* object = Make("r_hide", Square("shown", "r_hide", 0, 0, 1, 1) + "node dummy arm\n  parent r_hide\nendnode\n" +
                                     Square("held", "arm", 0, 0, 1, 1));
    ASSERT_NE(object, nullptr);
    const struct {
        bool hideArm;
        float alpha;
        // Meshes expected to be drawn. The dummy arm is not counted, so the full object gives 2,
        // hiding the arm takes away the mesh held under it, and alpha 0 gives none.
        int parts;
    } cases[] = {{false, 1.0f, 2}, {true, 1.0f, 1}, {false, 0.0f, 0}};
    for (const auto& c : cases) {
        object->ShowPart("arm", !c.hideArm);
        object->SetColorShift(1, 1, 1, c.alpha, false);
        // The counter keeps running across renders, so the test compares the difference and not
        // the total.
        const int before = PartRender().objectPartsDrawn;
        object->Render(false);
        EXPECT_EQ(PartRender().objectPartsDrawn - before, c.parts) << c.hideArm << " " << c.alpha;
    }
}

// Records the fog the render layer holds while the walk reaches it.
struct FogProbe : Part {
    // The probe has no model node and no parent at first. The test links it into a part tree by
    // hand.
    FogProbe() : Part(nullptr, nullptr) {}
    // The part walk calls this while the object is being drawn, after the fog has been changed and
    // before it is put back. The values cannot be seen from outside once Render has returned.
    void Draw() override {
        const GLRender::State& state = GLRender::GetState();
        seenStart = state.fogStart;
        seenEnd = state.fogEnd;
        seenRed = state.fogColour[0];
        seenOn = state.fogEnabled;
    }
    // The start values of -1 are not among the expected ones, so a probe that the walk did not
    // reach makes the test fail.
    float seenStart = -1, seenEnd = -1, seenRed = -1;
    bool seenOn = false;
};

TEST_F(PartRendering, AFadingObjectSinksIntoItsScenesFog) {
    Scene* scene = Scene::Create(nullptr);
    scene->fogStart = 10.0f;
    scene->fogEnd = 40.0f;
    scene->fogColor = Vector{0.8f, 0.8f, 0.8f};
    Gob* object = Make("r_fog", Square("m", "r_fog", 0, 0, 1, 1));
    ASSERT_NE(object, nullptr);
    object->AddToScene(scene);
    object->UpdateMaterialState();  // settled before the probe joins, so it stays visible
    auto* probe = new FogProbe;
    // Both links are set by hand, the child's parent pointer and the parent's child list, because
    // the walk goes down through the list.
    probe->parent = object->rootPart;
    object->rootPart->children.Add(probe);
    TileData tile;
    object->tile = &tile;
    const struct {
        float fade;
        int sceneFog;
        float start, end, red;
        // Whether fog is enabled after the draw, which must match the scene's own setting even if
        // the object needed fog while it was drawn.
        bool onAfter;
    } cases[] = {
        {0.5f, 0, 5.0f, 20.0f, 0.2f, false},   // f x start, f x end, colour x f squared
        {0.5f, 1, 5.0f, 20.0f, 0.2f, true},
        {1.0f, 0, 10.0f, 40.0f, 0.8f, false},  // not fading: the scene's own fog
    };
    for (const auto& c : cases) {
        tile.alpha = c.fade;
        scene->fogOn = c.sceneFog;
        // Loads the scene's fog into the render layer, as it would stand before an object is
        // drawn. With a fade of 0.5 the walk should then see 10 x 0.5 = 5, 40 x 0.5 = 20 and 0.8 x
        // 0.25 = 0.2.
        veyFogf(15, scene->fogStart);
        veyFogf(16, scene->fogEnd);
        veyFogfv(18, scene->fogColor);
        if (c.sceneFog != 0) veyEnable(2); else veyDisable(2);
        object->Render(false);
        EXPECT_FLOAT_EQ(probe->seenStart, c.start) << c.fade;
        EXPECT_FLOAT_EQ(probe->seenEnd, c.end) << c.fade;
        EXPECT_NEAR(probe->seenRed, c.red, 1e-6f) << c.fade;
        const GLRender::State& state = GLRender::GetState();
        // The fade applies to this one object, so the scene's values have to be back for whatever
        // is drawn next.
        EXPECT_FLOAT_EQ(state.fogStart, 10.0f);
        EXPECT_FLOAT_EQ(state.fogEnd, 40.0f);
        EXPECT_FLOAT_EQ(state.fogColour[0], 0.8f);
        EXPECT_EQ(state.fogEnabled, c.onAfter) << c.fade;
    }
    // The tile is a local variable and the scene is deleted next, so the object lets go of both
    // first.
    object->tile = nullptr;
    object->AddToScene(nullptr);
    delete scene;
}

TEST_F(PartRendering, ObjectsDrawTheirPartsAtTheirPlace) {
    // Walk-mesh boxes draw with the position program, so the pixels show the transforms.
    Scene* scene = Scene::Create(nullptr);
    scene->showWalkmesh = 1;
    // The walk-mesh switch is read from the current scene, so setting the flag on a scene that is
    // not current would show nothing.
    CurrentScene = scene;
    Gob* object = Make("r_place", "node dummy arm\n  parent r_place\n  position 0.25 0 0\nendnode\n" +
                                      Square("m", "arm", -0.125f, -0.125f, 0.125f, 0.125f, 0, "", 7, "aabb"));
    ASSERT_NE(object, nullptr);
    const struct {
        Vector position;
        float scale;
        // Pixels follow 32 + 32 x coordinate. In the first case the arm's 0.25 puts the centre at
        // 40, and in the second 0.25 + 0.25 puts it at 48. In the third the doubled offset cancels
        // the object's -0.5, so the centre is at 32.
        int x, y;        // a pixel inside the square
        int outX, outY;  // one outside
    } cases[] = {
        {{0, 0, 0}, 1.0f, 40, 32, 32, 32},
        {{0.25f, 0.5f, 0}, 1.0f, 48, 48, 40, 32},
        {{-0.5f, 0, 0}, 2.0f, 32, 32, 16, 48},  // the arm's offset doubles with the object's scale
    };
    for (const auto& c : cases) {
        veyClear(1);
        object->SetPosition(c.position);
        object->SetModelFactor(c.scale, 0);
        object->Render(false);
        veyFinish();
        // The mask drops the top byte, alpha, so only the colour decides whether something was
        // drawn.
        EXPECT_NE(PixelAt(c.x, c.y) & 0x00FFFFFFu, 0u) << c.position.x;
        EXPECT_EQ(PixelAt(c.outX, c.outY) & 0x00FFFFFFu, 0u) << c.position.x;
    }
    CurrentScene = nullptr;
    delete scene;
}

TEST_F(PartRendering, AnEnvironmentCubeMapDrawsInWhiteWithThePartsAlpha) {
    auto* cube = new CVeyTextureBasic("r_cube_env", "r_cube_env");
    cube->width = 1;
    // Six faces of one pixel each are stacked in height. At 4 bytes a pixel that makes the 24
    // bytes allocated below.
    cube->height = 6;
    cube->bytesPerPixel = 4;
    cube->loaded = 1;
    cube->cube = 1;
    cube->pixels = static_cast<uint8_t*>(std::malloc(24));
    std::memset(cube->pixels, 200, 24);
    cube->UploadToGL(0);
    ASSERT_TRUE(cube->IsCubeMap());
    Gob* object = Make("r_env", Square("m", "r_env", 0, 0, 1, 1));
    ASSERT_NE(object, nullptr);
    Gob viewer("r_viewer");
    // A quarter turn, so the camera's rotation is not the identity. The four-digit numbers are not
    // exactly of unit length, hence the normalizing.
    viewer.SetOrientation(Quaternion::Normalized(Quaternion{0.7071f, 0, 0, 0.7071f}));
    CurrentCamera = &viewer;
    GLRender::State& state = GLRender::GetState();
    const struct {
        bool environment;
        float expectedAlpha;  // the current colour's alpha after the draw
    } cases[] = {{false, 0.25f}, {true, 0.5f}};
    for (const auto& c : cases) {
        object->environmentTexture.Assign(c.environment ? static_cast<CVeyTexture*>(cube) : nullptr);
        object->SetColorShift(1, 1, 1, 0.5f, false);
        // Alpha 0.25 is a marker. A draw without the environment map leaves it alone, while one
        // with the map sets the current colour to white with the object's alpha of 0.5.
        veyColor4f(1, 1, 1, 0.25f);
        // The texture matrix stack must be as deep after the draw as before it. A push without its
        // pop would add up from one draw to the next.
        const size_t textureMatrices = state.stacks[3].saved.size();
        object->Render(false);
        EXPECT_FLOAT_EQ(state.colour[3], c.expectedAlpha) << c.environment;
        EXPECT_EQ(state.stacks[3].saved.size(), textureMatrices);
        EXPECT_EQ(state.activeUnit, 0);
    }
    // The object gives up the texture before it is released. The camera pointer is cleared as
    // well, because the viewer is a local variable.
    object->environmentTexture.Assign(nullptr);
    CurrentCamera = nullptr;
    CVeyTexture::Release(cube);
}

TEST_F(PartRendering, WalkmeshBoxesShowTheirSurfaceColourOnTheirFrontSide) {
    EXPECT_EQ(WalkmeshSurfaceColor(7), (Vector{1, 0, 0}));
    EXPECT_EQ(WalkmeshSurfaceColor(17), (Vector{0, 0.0941f, 1}));
    EXPECT_EQ(WalkmeshSurfaceColor(20), (Vector{}));
    Scene* scene = Scene::Create(nullptr);
    Gob* object = Make("r_walk", Square("w", "r_walk", -0.5f, -0.5f, 0.5f, 0.5f, 0, "", 7, "aabb"));
    ASSERT_NE(object, nullptr);
    CurrentScene = scene;
    veyEnable(3);  // back faces culled
    const struct {
        bool show;
        // Red sits in the lowest byte of a pixel, so surface 7, which is (1, 0, 0), reads as
        // 0x0000FF.
        uint32_t expected;
    } cases[] = {{false, 0x000000u}, {true, 0x0000FFu}};
    for (const auto& c : cases) {
        scene->showWalkmesh = c.show ? 1 : 0;
        veyClear(1);
        object->Render(false);
        veyFinish();
        // Of the two fill passes only the one whose winding faces the camera
        // survives culling: the surface colour, red, not its inverse.
        EXPECT_EQ(PixelAt(32, 32) & 0x00FFFFFFu, c.expected) << c.show;
    }
    veyDisable(3);
    CurrentScene = nullptr;
    delete scene;
}

TEST_F(PartRendering, SkinsHandTheirPosedBonesToTheRenderLayer) {
    const std::string body =
        "node dummy arm\n  parent r_skin\n  position 1 0 0\nendnode\n"
        "node skin body\n  parent r_skin\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n  faces 1\n    0 1 2 1 0 0 0 1\n"
        "  weights 3\n    arm 1.0\n    arm 1.0\n    arm 1.0\nendnode\n";
    Gob* object = Make("r_skin", body);
    ASSERT_NE(object, nullptr);
    Part* arm = object->FindPart("arm");
    // Only the current pose changes. The bind pose still has the arm at (1, 0, 0), so the bone
    // matrix amounts to a shift of (0, 2, 0), which takes (0.5, 0.5, 0) to (0.5, 2.5, 0).
    arm->position = Vector{1, 2, 0};  // the arm moved 2 up since binding
    object->Render(false);
    MdlNodeSkin* skin = MdlNode::AsSkin(object->FindPart("body")->node);
    ASSERT_NE(skin, nullptr);
    // The arm is part 1; its bone matrix moves a bound vertex by the arm's offset.
    const Matrix4x4& bone = GLRender::GetState().bones[1];  // stored with the translation in 12 to 14
    const Vector moved = Matrix4x4TransformPoint(bone, Vector{0.5f, 0.5f, 0});
    EXPECT_NEAR(moved.x, 0.5f, 1e-5f);
    EXPECT_NEAR(moved.y, 2.5f, 1e-5f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-5f);
    // The first entry of the bone map sent to the render layer must be the skin's own first bone
    // node, or the vertex weights would pick the wrong matrix.
    EXPECT_EQ(GLRender::GetState().boneIndexMap[0], skin->boneNodes[0]);
}

TEST_F(PartRendering, AConvertedSkinFollowsTheCurrentPlaceOfItsSourceMeshes) {
    Gob* object = Make("r_conv", "node dummy arm\n  parent r_conv\n  position 2 0 0\nendnode\n" +
                                     Square("hand", "arm", 0, 0, 1, 1) + Square("body", "r_conv", 0, 0, 1, 1));
    ASSERT_NE(object, nullptr);
    object->ConvertToSkin();
    // The merged mesh is found under the object's name with sk added.
    PartTriMesh* merged = Mesh(object, "r_convsk");
    ASSERT_NE(merged, nullptr);
    object->FindPart("arm")->position = Vector{0, 5, 0};  // the hand moved since the merge
    // The positions are brought up to date by the draw, so the buffer is read after it. Before
    // that it would not yet show the arm's move.
    merged->Draw();
    MdlNodeTriMesh* node = MdlNode::AsTriMesh(merged->node);
    // Four corners from each square. The hand comes first in the merged buffer, and the loops
    // below depend on that order.
    ASSERT_EQ(node->vertexCount, 8);
    const auto* p = static_cast<const float*>(veyBufferLock(node->positionBuffer, 0, 0, 24));
    ASSERT_NE(p, nullptr);
    float handY = 0, bodyY = 0;
    // Averages the y of four corners. A square from 0 to 1 has a mean of 0.5, and the arm's shift
    // of 5 makes it 5.5 for the hand.
    for (int v = 0; v < 4; ++v) handY += p[3 * v + 1] / 4;
    for (int v = 4; v < 8; ++v) bodyY += p[3 * v + 1] / 4;
    veyBufferUnlock(node->positionBuffer);
    EXPECT_NEAR(handY, 5.5f, 1e-4f);  // the hand's square follows the arm
    EXPECT_NEAR(bodyY, 0.5f, 1e-4f);
}

TEST_F(PartRendering, VeryDeepPartTreesAreWalkedWithoutRecursion) {
    // At this depth a function that called itself once per level would be likely to run out of
    // stack.
    constexpr int kDepth = 100000;
    Part* root = new Part(nullptr, nullptr);
    Part* last = root;
    for (int i = 0; i < kDepth; ++i) {
        Part* child = new Part(nullptr, nullptr);
        child->position = Vector{0.0f, 0.0f, 0.001f};  // every level moves, so every level pushes
        child->parent = last;
        last->children.Add(child);
        last = child;
    }
    // Each level pushes a matrix, so the depth afterwards shows whether the walk popped as many as
    // it pushed.
    const int saved = static_cast<int>(GLRender::GetState().stacks[GLRender::GetState().currentStack].saved.size());
    DrawPartTree(root);
    EXPECT_EQ(static_cast<int>(GLRender::GetState().stacks[GLRender::GetState().currentStack].saved.size()), saved);
    // The parts carry no meshes, so no volume arises. This call checks that the shadow walk also
    // copes with the depth.
    CastPartTreeShadowVolumes(nullptr, root, PartTransform{}, Vector{0, 0, 10}, 10.0f, Plane{{0, 0, -1}, -100.0f},
                              nullptr);
    // Freed from the deepest part up.
    while (last != root) {
        Part* parent = last->parent;
        // The parent's list is emptied before its child is deleted, so the parent does not hold a
        // pointer to freed memory when its own turn comes.
        parent->children.count = 0;
        delete last;
        last = parent;
    }
    delete root;
}

TEST_F(PartRendering, ADeletedObjectLeavesTheVisibleObjects) {
    Gob* object = Make("r_gone", Square("m", "r_gone", 0, 0, 1, 1));
    ASSERT_NE(object, nullptr);
    VisibleObjects.Add(object);
    delete object;
    // The pointer is only compared here and not followed, so looking for an object that is already
    // gone is fine.
    EXPECT_EQ(VisibleObjects.IndexOf(object), -1);
    // The list is global, so it is left empty for the tests that follow.
    VisibleObjects.count = 0;
}

// Casts the mesh's volume from a light in the part's space into a collector.
int CastInto(PartTriMesh* mesh, const Vector& light, CVeyShadowData* collector, float clipD = -100.0f) {
    ShadowCast cast;
    cast.light = light;
    // Far points end at this distance from the light, measured from the light and not from the
    // mesh.
    cast.extrusion = 50.0f;
    // With this normal the plane is -z + d = 0, so it lies at height z = d. The default of -100
    // puts it below anything the volumes here can reach.
    cast.clip.normal = Vector{0, 0, -1};
    cast.clip.d = clipD;
    return mesh->CastShadowVolumeInto(cast, collector);
}

TEST_F(PartRendering, ACubeLitFromAboveCastsItsTopSquare) {
    Gob* object = Make("r_cube", Cube("box", "r_cube"));
    ASSERT_NE(object, nullptr);
    PartTriMesh* box = Mesh(object, "box");
    CVeyShadowData collector;
    ASSERT_EQ(CastInto(box, Vector{0, 0, 10}, &collector), 4);  // the four edges of the top face
    // Each of the four silhouette corners gives a near and a far point, and two more points close
    // the ends: 10 in all. Each edge takes six indices, hence 24.
    EXPECT_EQ(collector.points.count, 2 * 4 + 2);
    EXPECT_EQ(collector.indexCount, 24);
    // Near points lie just beyond the top corners, away from the light; far points 50 from it.
    for (int i = 0; i < 8; i += 2) {
        const Vector nearPoint = collector.points[i];
        const Vector farPoint = collector.points[i + 1];
        EXPECT_GT(nearPoint.z, 0.85f);
        EXPECT_LT(nearPoint.z, 1.0f);
        EXPECT_NEAR((farPoint - Vector{0, 0, 10}).Magnitude(), 50.0f, 1e-3f);
    }
    // A cap plane 5 below the origin holds every far point.
    CVeyShadowData clipped;
    // The far points would otherwise end well below -5, since they lie 50 from a light at height
    // 10. Clipping shortens the volume but leaves the number of edges at 4.
    ASSERT_EQ(CastInto(box, Vector{0, 0, 10}, &clipped, -5.0f), 4);
    for (const Vector& p : clipped.points) EXPECT_GE(p.z, -5.0f - 1e-4f);
    // Near and far point both beyond the cap plane: nothing.
    CVeyShadowData none;
    // The plane now lies at z = 5, between the light and the cube, so even the near points are
    // beyond it. The cast then returns 0 and leaves the collector empty.
    EXPECT_EQ(CastInto(box, Vector{0, 0, 10}, &none, 5.0f), 0);
    EXPECT_EQ(none.points.count, 0);
}

TEST_F(PartRendering, EdgesWithoutNeighboursAlwaysBelongToTheSilhouette) {
    Gob* object = Make("r_tri", "node trimesh t\n  parent r_tri\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n"
                                "  faces 1\n    0 1 2 1 0 0 0 1\nendnode\n");
    ASSERT_NE(object, nullptr);
    CVeyShadowData collector;
    // An edge is normally a silhouette edge when one of its faces is lit and the other is not.
    // These three have no second face, so the single lit face makes them all count.
    EXPECT_EQ(CastInto(Mesh(object, "t"), Vector{0.2f, 0.2f, 5}, &collector), 3);
    CVeyShadowData unlit;  // seen from behind: no face faces the light
    EXPECT_EQ(CastInto(Mesh(object, "t"), Vector{0.2f, 0.2f, -5}, &unlit), 0);
}

TEST_F(PartRendering, LargeMeshesCastFromTheirFirstFacesOnly) {
    // 4000 separate triangles: every edge of a lit face is a silhouette edge.
    const int faces = 4000;
    std::string body = "node trimesh big\n  parent r_big\n  verts " + std::to_string(3 * faces) + "\n";
    for (int f = 0; f < faces; ++f) {
        const std::string x = std::to_string(2 * f);
        // Triangles start two units apart and are half a unit wide, so they share no edges. The
        // light is in front of their common plane, so each of them is lit.
        body += "    " + x + " 0 0\n    " + x + ".5 0 0\n    " + x + " 1 0\n";
    }
    body += "  faces " + std::to_string(faces) + "\n";
    for (int f = 0; f < faces; ++f)
        body += "    " + std::to_string(3 * f) + " " + std::to_string(3 * f + 1) + " " + std::to_string(3 * f + 2) +
                " 1 0 0 0 1\n";
    Gob* object = Make("r_big", body + "endnode\n");
    ASSERT_NE(object, nullptr);
    CVeyShadowData collector;
    // With three silhouette edges per face the result shows directly how many faces were used: the
    // limit and not the 4000 in the model.
    EXPECT_EQ(CastInto(Mesh(object, "big"), Vector{0.2f, 0.2f, 5}, &collector), kMaxShadowFaces * 3);
    // Each index is two bytes. Three edges of six indices make 36 bytes a face, and at the face
    // limit this fills the collector's size exactly, so the two constants have to be changed
    // together.
    EXPECT_EQ(2 * collector.indexCount, kShadowCollectorBytes);
}

TEST_F(PartRendering, ObjectVolumesGoIntoTheScenesBatchInWorldSpace) {
    Scene* scene = Scene::Create(nullptr);
    Gob* object = Make("r_batch", Cube("box", "r_batch"));
    ASSERT_NE(object, nullptr);
    object->AddToScene(scene);
    object->SetPosition(Vector{20, 0, 0});
    ShadowBatchBegin(scene);
    const Plane cap{{0, 0, -1}, -0.1f};  // the ground at z = -0.1 holds the far points
    // The light stands straight above the moved object, and the cap plane at z = -0.1 cuts the far
    // points off just above it.
    CastPartTreeShadowVolume(object, object->rootPart, Matrix4x4{}, Vector{20, 0, 10}, 50.0f, cap);
    ASSERT_EQ(scene->shadowBatchEntries.count, 1);
    EXPECT_EQ(scene->shadowBatchEntries[0], 24);
    // The batch hands out the place for the next write, so the ten points just written begin 3 x
    // 10 floats before it.
    const float* positions = ShadowBatchVertices(scene) - 3 * 10;
    for (int i = 0; i < 10; ++i) {
        // The volume widens on its way down from the light, so the tolerance is a little larger
        // than the cube needs by itself.
        EXPECT_NEAR(positions[3 * i], 20.0f, 1.2f) << i;  // about the moved object
        EXPECT_GE(positions[3 * i + 2], -0.1f - 1e-4f) << i;
    }
    // As with the vertices, the pointer stands after the 24 indices just written. This is the
    // first volume in the batch, so its indices have to stay below its 10 points.
    const uint16_t* indices = ShadowBatchIndices(scene) - 24;
    for (int i = 0; i < 24; ++i) EXPECT_LT(indices[i], 10) << i;
    ShadowBatchUnlock(scene);
    // A hidden root casts nothing.
    ShadowBatchBegin(scene);
    object->rootPart->visible = 0;
    CastPartTreeShadowVolume(object, object->rootPart, Matrix4x4{}, Vector{20, 0, 10}, 50.0f, cap);
    // The new Begin dropped the entry from the first cast, so a count of 0 means that the hidden
    // root added none.
    EXPECT_EQ(scene->shadowBatchEntries.count, 0);
    ShadowBatchUnlock(scene);
    object->AddToScene(nullptr);
    delete scene;
}

TEST(ShadowStrips, EvenAndOddEdgesAlternateTheirWinding) {
    // Vertex numbers start at 1: vertex v has its near point at 2(v - 1) and its far point right
    // after it, and with n = 4 the end points are 8 and 9. Edge 0 from 1 to 2 runs near end, near
    // 0 and 2, far 1 and 3, far end. An odd edge runs the same strip backwards. The base of 100 is
    // added to each index.
    const struct {
        int edge, na, nb, n, base;
        uint16_t expected[6];
    } cases[] = {
        {0, 1, 2, 4, 0, {8, 0, 2, 1, 3, 9}},
        {1, 2, 3, 4, 0, {9, 5, 3, 4, 2, 8}},
        {2, 4, 1, 4, 100, {108, 106, 100, 107, 101, 109}},
    };
    for (const auto& c : cases) {
        uint16_t out[6];
        ShadowEdgeIndices(c.edge, c.na, c.nb, c.n, c.base, out);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], c.expected[i]) << c.edge << " " << i;
    }
}

// Positive is strict: a box reaching up to 11 gives 11 - 10 = 1 and asks for depth pass, while one
// that ends at 10 gives 0 and does not.
TEST(ShadowStrips, DepthPassOnlyWhenACornerLiesOnThePositiveSide) {
    const Plane plane{{0, 0, 1}, -10.0f};  // positive above z = 10
    const struct {
        Vector min, max;
        bool depthPass;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}, false},
        {{0, 0, 0}, {1, 1, 11}, true},
        {{0, 0, 10}, {1, 1, 10}, false},  // on the plane is not beyond it
    };
    for (const auto& c : cases) EXPECT_EQ(ShadowVolumeUsesDepthPass(c.min, c.max, plane), c.depthPass) << c.max.z;
}

TEST(PartTransforms, PlanesAndPointsAgreeAcrossFrames) {
    PartTransform t;
    t.position = Vector{1, 2, 3};
    t.orientation = Quaternion::Normalized(Quaternion{0.7071f, 0, 0, 0.7071f});
    t.scale = 2.0f;
    const Plane world{{0, 0, 1}, -4.0f};
    // The origin maps to (1, 2, 3), which is 1 below the world plane at z = 4. With a scale of 2
    // that is 0.5 in the part's frame, so the local plane's d must come out as -0.5.
    const Plane local = t.PlaneToLocal(world);
    for (const Vector& p : {Vector{0, 0, 0}, Vector{1, -1, 2}, Vector{3, 1, -1}}) {
        const Vector w = t.Apply(p);
        const float worldDistance = DotProduct(world.normal, w) + world.d;
        const float localDistance = DotProduct(local.normal, p) + local.d;
        // Distances in the part's frame are smaller by the scale, so they are multiplied by it
        // before comparing. The sign has to agree as well, since it tells which side of the plane
        // a point is on.
        EXPECT_NEAR(worldDistance, localDistance * t.scale, 1e-4f);
        const Vector back = t.ApplyInverse(w);
        EXPECT_NEAR((back - p).Magnitude(), 0.0f, 1e-5f);
    }
}

}  // namespace
