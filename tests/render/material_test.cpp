// Materials and shared materials: MTR lines, the shared list and its users,
// the description keys, the texture units after Bind, blending and depth
// writes, shader parameters, texture replacement and the bump-map checks.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "recordingprograms.h"
#include "texturetestsupport.h"
#include "veyra/render/material.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/texturebudget.h"

namespace {

using namespace rendertest;

// 17 characters, long enough to be refused as a texture, shader or material name.
const std::string kLongName17 = "abcdefghijklmnopq";

// TXI and MTR texts served from memory, with every open counted by "name.extension".
class MaterialTest : public TextureFixture {
protected:
    void SetUp() override {
        TextureFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        // These maps are static and outlive a test, so entries of the previous one must go.
        Mtr().clear();
        Opens().clear();
        VeyResourceOpenHook = &Serve;
        // The placeholder that "NULL" and unusable stage names end up with.
        AddRgba("NullTex", 2, 2, 0xFF000000u);
    }
    void TearDown() override {
        // Materials local to the test body are already destroyed here, so whatever is still in the
        // list was never released.
        EXPECT_EQ(SharedMaterial::Loaded().count, 0) << "a shared material outlived its users";
        TextureFixture::TearDown();
    }

    // Static because Serve, installed as a plain function, has no fixture object to reach them
    // through.
    static std::map<std::string, std::string>& Mtr() {
        static std::map<std::string, std::string> texts;
        return texts;
    }
    static std::map<std::string, int>& Opens() {
        static std::map<std::string, int> opens;
        return opens;
    }
    // The open is counted before the lookup, so failed reads count too. Every extension but "mtr"
    // is looked up among the TXI texts. Names must match exactly, letter case included. The result
    // points into the map's own string, so that entry must not be changed while the text is in
    // use. A miss returns null and leaves size alone.
    static void* Serve(const char* name, const char* extension, int* size) {
        ++Opens()[std::string(name) + "." + extension];
        std::map<std::string, std::string>& texts = std::string(extension) == "mtr" ? Mtr() : Txi();
        auto found = texts.find(name);
        if (found == texts.end()) return nullptr;
        *size = static_cast<int>(found->second.size());
        return found->second.data();
    }
    // Frees shared materials that were loaded without a user.
    static void DropUnusedShared() {
        // Get adds no user, so one is added and dropped again: the last drop takes the material
        // out of the list. Item 0 is therefore a new material each time round, and the loop ends
        // when the list is empty.
        while (SharedMaterial::Loaded().count > 0) {
            SharedMaterial* material = SharedMaterial::Loaded()[0];
            material->AddUser();
            SharedMaterial::DropUser(material);
        }
    }
    // Gives the file the pixels come from, while NameOf gives the name the texture goes by. The
    // two part company after ReplaceTexture, so tests of replacement check both.
    static std::string FileOf(CVeyTexture* texture) {
        CVeyTexture* resolved = texture != nullptr ? texture->Resolve() : nullptr;
        return resolved != nullptr && resolved->AsBasic() != nullptr ? resolved->AsBasic()->fileName : "";
    }
    static std::string NameOf(CVeyTexture* texture) {
        const char* name = texture != nullptr ? texture->GetName() : nullptr;
        return name != nullptr ? name : "";
    }
    // Asks GL itself what is bound, since the render layer's cache could agree with a wrong
    // expectation. The query works on the active unit only, so that has to be switched first.
    static GLint BoundOnUnit(int unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        GLint name = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        // The render layer caches the active unit: put it back.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(GLRender::GetState().activeUnit));
        return name;
    }
};

// ParseLine only fills in fields, so this runs on a bare SharedMaterial without the fixture.
TEST(MtrLines, EachKeywordSetsItsField) {
    struct Case {
        const char* line;
        int textureIndex;  // -1: no texture name set
        const char* textureName;
        int renderHint;    // every case starts from 2
        const char* vertexShader;
        const char* fragmentShader;
        int parameters;
        int kind;
        int count;
        float firstValue;  // ints compared as their value
    };
    const std::string longParameter = "parameter float " + std::string(65, 'p') + " 1";
    const std::string longBitmap = "bitmap " + kLongName17;
    // Keywords match in any letter case, leading blanks are skipped and a trailing carriage return
    // is dropped. "bitmap" is another word for texture 0. Texture numbers end at 14, and unit 15
    // is where Bind puts the environment map. Overlong names are refused instead of being cut. A
    // float parameter keeps at most four values, so "1 2 3 4 5" gives a count of 4, and a
    // parameter with no value, an unknown type or a 65-character name adds nothing.
    const Case cases[] = {
        {"bitmap kr_a", 0, "kr_a", 2, "", "", 0, 0, 0, 0},
        {" \tTEXTURE14 kr_b", 14, "kr_b", 2, "", "", 0, 0, 0, 0},
        {"texture3\tkr_c\r", 3, "kr_c", 2, "", "", 0, 0, 0, 0},
        {"texture15 kr_d", -1, "", 2, "", "", 0, 0, 0, 0},
        {longBitmap.c_str(), -1, "", 2, "", "", 0, 0, 0, 0},
        {"bitmap", -1, "", 2, "", "", 0, 0, 0, 0},
        {"renderhint normalandspecmapped", -1, "", 2, "", "", 0, 0, 0, 0},
        {"RenderHint Normal", -1, "", 1, "", "", 0, 0, 0, 0},
        {"renderhint", -1, "", 2, "", "", 0, 0, 0, 0},
        {"customShaderVS vskr", -1, "", 2, "vskr", "", 0, 0, 0, 0},
        {"customshaderfs fskr", -1, "", 2, "", "fskr", 0, 0, 0, 0},
        {"customShaderVS abcdefghijklmnopq", -1, "", 2, "", "", 0, 0, 0, 0},
        {"parameter float fA 0.5 2", -1, "", 2, "", "", 1, MaterialParameter::kFloat, 2, 0.5f},
        {"parameter FLOAT fB 1 2 3 4 5", -1, "", 2, "", "", 1, MaterialParameter::kFloat, 4, 1.0f},
        {"parameter float fC", -1, "", 2, "", "", 0, 0, 0, 0},
        {"parameter int iA", -1, "", 2, "", "", 0, 0, 0, 0},
        {"parameter Int iB 7", -1, "", 2, "", "", 1, MaterialParameter::kInt, 1, 7.0f},
        {"parameter vec3 vA 1 2 3", -1, "", 2, "", "", 0, 0, 0, 0},
        {"parameter", -1, "", 2, "", "", 0, 0, 0, 0},
        {longParameter.c_str(), -1, "", 2, "", "", 0, 0, 0, 0},
        {"shininess 4", -1, "", 2, "", "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SharedMaterial material;
        // Starting from 2 tells a line that leaves the hint alone from one that sets it to 1, as
        // an unrecognised word does.
        material.renderHint = 2;
        material.ParseLine(c.line);
        // Looks at every slot, so a name stored under the wrong index fails as well.
        for (int i = 0; i < SharedMaterial::kTextureCount; ++i)
            EXPECT_STREQ(material.textureNames[i], i == c.textureIndex ? c.textureName : "");
        EXPECT_EQ(material.renderHint, c.renderHint);
        EXPECT_STREQ(material.customShaderVS, c.vertexShader);
        EXPECT_STREQ(material.customShaderFS, c.fragmentShader);
        ASSERT_EQ(material.parameters.count, c.parameters);
        if (c.parameters == 0) continue;
        const MaterialParameter& parameter = material.parameters[0];
        EXPECT_EQ(parameter.kind, c.kind);
        EXPECT_EQ(parameter.count, c.count);
        EXPECT_EQ(parameter.kind == MaterialParameter::kInt ? static_cast<float>(parameter.intValue)
                                                            : parameter.values[0],
                  c.firstValue);
    }
}

TEST(MtrLines, FloatParameterKeepsEveryValueAndRenderHintWordIgnoresCase) {
    SharedMaterial material;
    material.ParseLine("parameter float fMix 1.5 -2 0.25");
    ASSERT_EQ(material.parameters.count, 1);
    EXPECT_STREQ(material.parameters[0].name, "fMix");
    EXPECT_EQ(material.parameters[0].values[0], 1.5f);
    EXPECT_EQ(material.parameters[0].values[1], -2.0f);
    EXPECT_EQ(material.parameters[0].values[2], 0.25f);
    // -1 is what GL reports for a uniform that is not there; no program has been asked yet.
    EXPECT_EQ(material.parameters[0].location, -1);
    EXPECT_EQ(VeyRenderHintFromName("NORMALANDSPECMAPPED"), 2);
    // The word must match in full: this shorter one falls back to 1, as null does.
    EXPECT_EQ(VeyRenderHintFromName("NormalAndSpec"), 1);
    EXPECT_EQ(VeyRenderHintFromName(nullptr), 1);
}

TEST_F(MaterialTest, SharedListIsSortedAndSearchedIgnoringCase) {
    // Unsorted and in mixed case on purpose. Compared byte by byte, "M_charlie" would come before
    // "m_bravo"; ignoring case it comes after.
    const char* const names[] = {"m_delta", "M_alpha", "m_echo", "M_charlie", "m_bravo", "m_foxtrot", "m_golf"};
    for (const char* name : names) Mtr()[name] = "renderhint NormalAndSpecMapped\n";
    std::vector<SharedMaterial*> loaded;
    for (const char* name : names) {
        SharedMaterial* material = SharedMaterial::Get(name);
        ASSERT_NE(material, nullptr) << name;
        EXPECT_STREQ(material->name, name);
        EXPECT_EQ(material->renderHint, 2);
        loaded.push_back(material);
    }
    const List<SharedMaterial*>& list = SharedMaterial::Loaded();
    ASSERT_EQ(list.count, 7);
    // Strictly less, so two entries that differ only in letter case would fail too.
    for (int i = 1; i < list.count; ++i) EXPECT_LT(strcasecmp(list[i - 1]->name, list[i]->name), 0);
    // Every name in another case finds its material with no second read.
    for (size_t i = 0; i < loaded.size(); ++i) {
        std::string other = names[i];
        // Flips the case of each letter, so "M_alpha" is asked for as "m_ALPHA". Serve knows only
        // the exact spelling, which means the material can be found only through the list.
        for (char& c : other) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                                                  : std::toupper(c));
        EXPECT_EQ(SharedMaterial::Get(other.c_str()), loaded[i]) << other;
        EXPECT_EQ(Opens()[std::string(names[i]) + ".mtr"], 1);
    }
    // A name between two loaded ones, and names before the first and after the last.
    for (const char* absent : {"m_d", "a", "zz"}) {
        EXPECT_EQ(SharedMaterial::Get(absent), nullptr);
        EXPECT_EQ(SharedMaterial::Get(absent), nullptr);
        // Failure is not remembered: each Get of a missing material opens the file again, so one
        // that appears later can still be found.
        EXPECT_EQ(Opens()[std::string(absent) + ".mtr"], 2) << "a missing material is read again";
    }
    // These names are turned down before anything is opened, hence no count at all.
    for (const char* refused : {"", "NULL", "abcdefghijklmnopq", "../m_alpha"}) {
        EXPECT_EQ(SharedMaterial::Get(refused), nullptr);
        EXPECT_EQ(Opens()[std::string(refused) + ".mtr"], 0) << refused;
    }
    EXPECT_EQ(SharedMaterial::Get(nullptr), nullptr);
    // Nothing here became a user of the loaded materials, so they have to be released by hand
    // before TearDown checks the list.
    DropUnusedShared();
}

TEST_F(MaterialTest, SharedMaterialLivesWhileMaterialsHoldIt) {
    Mtr()["kr_metal"] = "bitmap kr_sheet\ntexture4 NULL\nparameter float fMetalShine 0.5\n";
    AddRgba("kr_sheet", 4, 4);
    auto first = std::make_unique<Material>();
    auto second = std::make_unique<Material>();
    first->Init("kr_base", nullptr, nullptr, "kr_metal");
    // Only the letter case differs, so both materials must end up with the same shared one, read
    // once.
    second->Init("kr_base", nullptr, nullptr, "KR_METAL");
    ASSERT_NE(first->sharedMaterial, nullptr);
    EXPECT_EQ(first->sharedMaterial, second->sharedMaterial);
    SharedMaterial* shared = first->sharedMaterial;
    EXPECT_EQ(shared->userCount, 2);
    EXPECT_EQ(Opens()["kr_metal.mtr"], 1);
    EXPECT_EQ(NameOf(shared->textures[0].Get()), "kr_sheet");
    // Writing "NULL" asks for the placeholder, while a texture the MTR does not mention, such as
    // number 1, stays empty.
    EXPECT_EQ(NameOf(shared->textures[4].Get()), "NullTex");
    EXPECT_FALSE(shared->textures[1]);
    // Each material holds its own copy of the parameters.
    ASSERT_EQ(first->parameters.count, 1);
    // Separate arrays let one material override a parameter without changing the others.
    EXPECT_NE(first->parameters.items, shared->parameters.items);
    first.reset();
    EXPECT_EQ(shared->userCount, 1);
    EXPECT_EQ(SharedMaterial::Loaded().count, 1);
    second.reset();
    // The last user has gone and taken the shared material with it, so shared must not be used
    // from here on.
    EXPECT_EQ(SharedMaterial::Loaded().count, 0);
    Material again;
    again.Init("kr_base", nullptr, nullptr, "kr_metal");
    // Nothing is kept after the last release, so the next material reads the file a second time.
    EXPECT_EQ(Opens()["kr_metal.mtr"], 2);
}

TEST_F(MaterialTest, InitReadsTheFirstTexturesDescriptionKeys) {
    struct Case {
        const char* txi;
        int source, destination;
        uint8_t decal;
    };
    // The key is matched in any letter case, but the values "additive" and "punchthrough" only in
    // lower case: "Additive" leaves the default pair 0, 1. Decal values ignore case, an unknown
    // one changes nothing, and the last line wins. The pairs are the material's own numbers, not
    // GL constants; ApplyBlend turns 0, 2 into GL_SRC_ALPHA, GL_ONE and 2, 3 into GL_ONE, GL_ZERO.
    const Case cases[] = {
        {"blending additive\n", 0, 2, 0},
        {"  BLENDING punchthrough\n", 2, 3, 0},
        {"blending Additive\n", 0, 1, 0},
        {"blending PUNCHTHROUGH\n", 0, 1, 0},
        {"blending\n", 0, 1, 0},
        {"decal TRUE\n", 0, 1, 1},
        {"Decal 1\n", 0, 1, 1},
        {"decal true\ndecal False\n", 0, 1, 0},
        {"decal maybe\n", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.txi);
        Txi()["kr_base"] = c.txi;
        Material material;
        material.Init("kr_base", "kr_two", nullptr, nullptr);
        EXPECT_EQ(material.blendSource, c.source);
        EXPECT_EQ(material.blendDestination, c.destination);
        EXPECT_EQ(material.decal, c.decal);
    }
}

TEST_F(MaterialTest, InitAcquiresStagesAndDescriptionTextures) {
    // The last name is 26 + 6 = 32 characters long, which is too much for a pending name.
    Txi()["kr_base"] =
        "envmaptexture kr_env\nbumpmaptexture kr_bump\nbumpyshinytexture NULL\n"
        "bumpreplacementtexture abcdefghijklmnopqrstuvwxyz123456\n";
    Material material;
    material.Init("kr_base", kLongName17.c_str(), "NULL", nullptr);
    EXPECT_STREQ(material.textureNames[0], "kr_base");
    EXPECT_STREQ(material.textureNames[1], "") << "an overlong name is refused, not cut";
    EXPECT_STREQ(material.textureNames[2], "NULL");
    EXPECT_EQ(NameOf(material.textures[0].Get()), "kr_base");
    // A refused name and an explicit "NULL" both leave the placeholder on the stage, so a named
    // stage is never without a texture here.
    EXPECT_EQ(NameOf(material.textures[1].Get()), "NullTex");
    EXPECT_EQ(NameOf(material.textures[2].Get()), "NullTex");
    EXPECT_EQ(NameOf(material.environmentMap.Get()), "kr_env");
    EXPECT_TRUE(material.textures[0]->IsEnvironmentMapped());
    EXPECT_TRUE(material.HasEnvironmentMap());
    EXPECT_EQ(NameOf(material.bumpMap.Get()), "kr_bump");
    // Unlike a stage, a description texture given as "NULL" stays empty.
    EXPECT_FALSE(material.bumpyShinyMap);
    EXPECT_FALSE(material.bumpReplacementMap) << "a 32-character pending name is refused";
    EXPECT_FALSE(material.pendingBumpMap);
    EXPECT_FALSE(material.pendingEnvironmentMap);
    EXPECT_EQ(Opens()["kr_base.txi"], 2) << "the material and the texture each read the description";

    // "NULL" stands for no texture, so no description may be looked up under that name.
    Material placeholder;
    placeholder.Init("NULL", nullptr, nullptr, nullptr);
    EXPECT_EQ(Opens()["NULL.txi"], 0);
    EXPECT_EQ(NameOf(placeholder.textures[0].Get()), "NullTex");
    EXPECT_EQ(placeholder.GetTextureBucket(), 0);
    EXPECT_FALSE(placeholder.HasEnvironmentMap());
}

TEST_F(MaterialTest, BindPutsStagesSharedAndEnvironmentTexturesOnTheirUnits) {
    for (const char* name : {"kr_t0", "kr_t1", "kr_t2", "kr_s1", "kr_s3", "kr_env"}) AddRgba(name, 4, 4);
    Txi()["kr_t0"] = "envmaptexture kr_env\n";
    // Texture 1 overlaps the material's own second stage, and texture 3 has no stage of its own.
    // This shows which side wins and that further units are filled.
    Mtr()["kr_shared"] = "texture1 kr_s1\ntexture3 kr_s3\n";
    Material material;
    material.Init("kr_t0", "kr_t1", "kr_t2", "kr_shared");
    Material plain;
    plain.Init("kr_t2", "kr_missing", nullptr, nullptr);
    // Textures are only loaded in a refresh pass, so the GL names read below would not be there
    // without it.
    VeyTextureRefreshPass();
    const auto name = [](SafePointer<CVeyTexture>& slot) { return static_cast<GLint>(VeyTextureGLName(slot.Get())); };
    const GLint t0 = name(material.textures[0]), t1 = name(material.textures[1]), t2 = name(material.textures[2]);
    const GLint s1 = name(material.sharedMaterial->textures[1]), s3 = name(material.sharedMaterial->textures[3]);
    const GLint environment = name(material.environmentMap);
    for (GLint glName : {t0, t1, t2, s1, s3, environment}) EXPECT_NE(glName, 0);
    EXPECT_EQ(material.GetTextureBucket(), t0);
    // The shared material's texture takes the place of the material's own; stage 2 has no shared
    // rival and keeps its texture.
    EXPECT_EQ(material.GetTexture(1), material.sharedMaterial->textures[1].Get());
    EXPECT_EQ(material.GetTexture(2), material.textures[2].Get());

    material.Bind();
    GLint active = 0;
    // Read before the first BoundOnUnit call, which switches the active unit itself.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    const std::map<int, GLint> expected = {{0, t0}, {1, s1}, {2, t2}, {3, s3}, {15, environment}};
    // Units without an entry must be empty, so a stray binding is caught as well as a missing one.
    // Unit 1 has to show s1, not t1.
    for (int unit = 0; unit < 16; ++unit) {
        const auto found = expected.find(unit);
        EXPECT_EQ(BoundOnUnit(unit), found != expected.end() ? found->second : 0) << "unit " << unit;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The missing stage is swapped for the placeholder; unit 15 is emptied without an environment map.
    plain.Bind();
    EXPECT_EQ(NameOf(plain.textures[1].Get()), "NullTex");
    // Both materials named kr_t2, on different stages, and share one GL texture for it.
    EXPECT_EQ(BoundOnUnit(0), t2);
    EXPECT_EQ(BoundOnUnit(1), name(plain.textures[1]));
    // The placeholder is a real texture with a GL name of its own, not an unbound unit.
    EXPECT_NE(BoundOnUnit(1), 0);
    EXPECT_EQ(BoundOnUnit(15), 0);
}

TEST_F(MaterialTest, AdditiveBlendingSwitchesDepthWritesOffUntilTheNextOtherPair) {
    Txi()["kr_glow"] = "blending additive\n";
    Txi()["kr_cut"] = "blending punchthrough\n";
    Material glow, normal, cut;
    glow.Init("kr_glow", nullptr, nullptr, nullptr);
    normal.Init("kr_plain", nullptr, nullptr, nullptr);
    cut.Init("kr_cut", nullptr, nullptr, nullptr);
    // Both helpers read GL's own state, so a change that stays in the render layer's cache would
    // not pass.
    const auto depthWrites = [] {
        GLboolean on = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &on);
        return on == GL_TRUE;
    };
    const auto blend = [] {
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        return std::make_pair(source, destination);
    };
    struct Step {
        Material* material;
        GLint source, destination;
        bool depthWrites;
    };
    // The order matters, because blend state carries over from one step to the next. Depth writes
    // must come back after glow both for the ordinary pair and for punchthrough, and the second
    // glow step shows that they can be switched off again.
    const Step steps[] = {
        {&glow, GL_SRC_ALPHA, GL_ONE, false},
        {&normal, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
        {&glow, GL_SRC_ALPHA, GL_ONE, false},
        {&cut, GL_ONE, GL_ZERO, true},
    };
    for (const Step& step : steps) {
        step.material->ApplyBlend();
        EXPECT_EQ(blend(), std::make_pair(step.source, step.destination));
        EXPECT_EQ(depthWrites(), step.depthWrites);
    }
}

TEST_F(MaterialTest, ReplaceTextureKeepsTheNameOrFillsThePlaceholder) {
    Material material;
    material.Init("kr_a", nullptr, nullptr, nullptr);
    material.ReplaceTexture("kr_other", "kr_b");
    EXPECT_EQ(FileOf(material.textures[0].Get()), "kr_a") << "the old name must match";
    // The old name matches in any letter case. The texture goes on being called kr_a; only the
    // file behind it changes.
    material.ReplaceTexture("KR_A", "kr_b");
    EXPECT_EQ(NameOf(material.textures[0].Get()), "kr_a");
    EXPECT_EQ(FileOf(material.textures[0].Get()), "kr_b");

    Material empty;
    empty.Init("NULL", nullptr, nullptr, nullptr);
    // Without a new name nothing happens, even to a placeholder.
    empty.ReplaceTexture("kr_c", nullptr);
    EXPECT_EQ(NameOf(empty.textures[0].Get()), "NullTex");
    // A placeholder has no name worth matching, so it takes the first argument as its name and the
    // second as its file.
    empty.ReplaceTexture("kr_c", "kr_d");
    EXPECT_EQ(NameOf(empty.textures[0].Get()), "kr_c");
    EXPECT_EQ(FileOf(empty.textures[0].Get()), "kr_d");
}

TEST_F(MaterialTest, ReplaceTextureSchemeKeepsRowsAsSchemeValues) {
    TestImage layered;
    layered.width = 2, layered.height = 1, layered.bytes = 2;
    // Two pixels of two bytes each, as in a PLT file.
    layered.pixels = {10, 0, 20, 1};
    Plt()["kr_lay"] = layered;
    Material material;
    material.Init("kr_base", nullptr, nullptr, nullptr);
    // A row becomes a scheme value by division by 1792: 256 gives about 0.143 and 512 about 0.286,
    // while 1791 stays just below 1.
    const int rows[] = {256, 512, 1791};
    material.ReplaceTextureScheme(nullptr, "kr_lay", nullptr, rows, 3);
    CVeyTextureBasic* data = material.textures[0]->Resolve()->AsBasic();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->name, "kr_base");
    EXPECT_EQ(data->fileName, "kr_lay");
    ASSERT_EQ(data->paletteRowCount, 3);
    EXPECT_EQ(data->paletteRows[2], 1791);
    ASSERT_EQ(material.schemeValueCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(material.schemeValues[i], rows[i] / 1792.0f);

    // Without a layered name only the rows change; the scheme values stay.
    const int others[] = {3, 4};
    material.ReplaceTextureScheme(nullptr, "", nullptr, others, 2);
    data = material.textures[0]->Resolve()->AsBasic();
    EXPECT_EQ(data->paletteRowCount, 2);
    EXPECT_EQ(data->paletteRows[1], 4);
    EXPECT_EQ(material.schemeValueCount, 3);

    material.Bind();
    const GLRender::State& state = GLRender::GetState();
    // Bind passes on the scheme values and not the texture's present rows: there are still three,
    // from the first call, although the rows were cut to two since.
    ASSERT_EQ(state.schemeRowCount, 3);
    EXPECT_FLOAT_EQ(state.schemeRows[1], 512 / 1792.0f);

    Material placeholder;
    placeholder.Init("NULL", nullptr, nullptr, nullptr);
    // With a placeholder there is no name to keep, so the third argument becomes the name and the
    // layered image the file.
    placeholder.ReplaceTextureScheme(nullptr, "kr_lay", "kr_part", rows, 1);
    EXPECT_EQ(NameOf(placeholder.textures[0].Get()), "kr_part");
    EXPECT_EQ(FileOf(placeholder.textures[0].Get()), "kr_lay");
    EXPECT_EQ(placeholder.schemeValueCount, 1);
}

TEST_F(MaterialTest, ShaderParametersReachTheProgramAndAreOverriddenPerMaterial) {
    RecordingPrograms recorder(true);
    Mtr()["kr_metal"] =
        "customShaderVS vskrmetal\ncustomShaderFS fskrmetal\n"
        "parameter float fMetalShine 0.5\nparameter int iMetalMode 2\n";
    Material material, other;
    material.Init("kr_base", nullptr, nullptr, "kr_metal");
    other.Init("kr_base", nullptr, nullptr, "kr_metal");
    // Two materials use the shared one, but its program is requested only once.
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0], std::make_pair(std::string("vskrmetal"), std::string("fskrmetal")));
    SharedMaterial* shared = material.sharedMaterial;
    ASSERT_NE(shared->program, nullptr);
    const GLuint program = shared->program->programName;
    ASSERT_NE(program, 0u);
    ASSERT_EQ(material.parameters.count, 2);
    EXPECT_EQ(material.parameters[0].location, glGetUniformLocation(program, "fMetalShine"));
    EXPECT_EQ(material.parameters[1].location, glGetUniformLocation(program, "iMetalMode"));
    // Without this check the comparisons above would also hold if the uniforms were absent, as
    // both sides would be -1.
    EXPECT_GE(material.parameters[0].location, 0);

    GLRender::State& state = GLRender::GetState();
    // Emptied first so that the counts below are those of ApplyShader alone.
    state.customFloats.count = 0;
    state.customInts.count = 0;
    material.ApplyShader();
    EXPECT_EQ(state.customProgram, shared->program);
    ASSERT_EQ(state.customFloats.count, 1);
    EXPECT_EQ(state.customFloats[0].location, material.parameters[0].location);
    EXPECT_EQ(state.customFloats[0].values[0], 0.5f);
    ASSERT_EQ(state.customInts.count, 1);
    EXPECT_EQ(state.customInts[0].values[0], 2.0f);

    struct Step {
        const char* name;
        const char* value;
        const char* sharedName;
        int floatCount;
        float floatValue;
        int intValue;
    };
    // The steps build on each other, so each row gives the state after all rows up to it.
    // Parameter names ignore case, and the number of values given replaces the old count, here 1
    // by 3. The third argument limits the change to materials using that shared material, in any
    // letter case; empty or null sets no limit. An unknown parameter or an unreadable number
    // changes nothing.
    const Step steps[] = {
        {"FMETALSHINE", "0.25 0.75 1", "", 3, 0.25f, 2},
        {"iMetalMode", "5", "kr_other", 3, 0.25f, 2},  // another shared material's name
        {"iMetalMode", "5", "KR_METAL", 3, 0.25f, 5},
        {"iMetalMode", "five", nullptr, 3, 0.25f, 5},  // not a number: unchanged
        {"fUnknown", "1", nullptr, 3, 0.25f, 5},
        {nullptr, "", nullptr, 1, 0.5f, 2},            // no value: back to the shared values
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        material.OverrideParameter(step.name, step.value, step.sharedName);
        EXPECT_EQ(material.parameters[0].count, step.floatCount);
        EXPECT_EQ(material.parameters[0].values[0], step.floatValue);
        EXPECT_EQ(material.parameters[1].intValue, step.intValue);
        // An override must leave the location alone, or the new value would be sent to another
        // uniform.
        EXPECT_EQ(material.parameters[0].location, shared->parameters[0].location);
    }
    // The shared values are what a reset goes back to, and the other material must not notice the
    // overrides.
    EXPECT_EQ(shared->parameters[0].values[0], 0.5f);
    EXPECT_EQ(other.parameters[1].intValue, 2);
}

TEST_F(MaterialTest, BumpChecksDropABadTextureOnce) {
    // A colour image whose description has no isbumpmap key, so it does not qualify as a bump map.
    // The good one below has one byte a pixel and the key.
    AddRgba("kr_bumpbad", 4, 4);
    TestImage height;
    height.width = 4, height.height = 4, height.bytes = 1;
    height.pixels.assign(16, 128);
    Tga()["kr_bumpok"] = height;
    Txi()["kr_bumpok"] = "isbumpmap 1\n";
    Txi()["kr_cube"] = "cube 1\n";
    Txi()["kr_bad"] = "bumpmaptexture kr_bumpbad\nbumpyshinytexture kr_flat\n";
    Txi()["kr_good"] = "bumpmaptexture kr_bumpok\nbumpyshinytexture kr_cube\n";
    Material bad, good;
    bad.Init("kr_bad", nullptr, nullptr, nullptr);
    good.Init("kr_good", nullptr, nullptr, nullptr);
    EXPECT_TRUE(bad.HasBumpMap()) << "not loaded yet";
    // The shiny map is already turned down before any refresh pass: kr_flat has no "cube 1" line.
    // The bump map above still gets the benefit of the doubt until it is loaded.
    EXPECT_FALSE(bad.HasBumpyShinyMap());
    EXPECT_FALSE(bad.bumpyShinyMap);
    VeyTextureRefreshPass();
    // Once the texture is loaded the check can fail it, and empties the slot as it does so. The
    // second call then gets its answer from the empty slot.
    EXPECT_FALSE(bad.HasBumpMap());
    EXPECT_FALSE(bad.bumpMap);
    EXPECT_FALSE(bad.HasBumpMap());
    EXPECT_TRUE(good.HasBumpMap());
    EXPECT_TRUE(good.HasBumpyShinyMap());
    // Asked again, to show that the check does not drop a map that passes.
    EXPECT_TRUE(good.HasBumpyShinyMap());
}

TEST_F(MaterialTest, SetDownsampleMaxReachesTheFirstTexture) {
    Material material;
    material.Init("kr_base", nullptr, nullptr, nullptr);
    // No refresh pass has run, so the limit must reach the texture's data without waiting for it
    // to load.
    material.SetDownsampleMax(3);
    EXPECT_EQ(material.textures[0]->Resolve()->AsBasic()->downsampleMax, 3);
}

}  // namespace
