/*
 * Checks the renderer's matrix stacks by calling the vey functions and comparing the current
 * matrix with values worked out by hand or from the projection formulas. The stacks are global
 * state shared by all tests, so the fixture empties and resets them before each one. Matrices are
 * column-major, with the translation in elements 12 to 14. The calls act on the stack chosen by
 * veyMatrixMode, except for the camera and texture rotation calls, which address a stack of their
 * own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"

namespace {

// Returns a reference to the live matrix, so a test that wants to compare with an earlier state
// has to copy it first.
const Matrix4x4& Current(int stack) { return GLRender::GetState().stacks[stack].current; }

void ExpectMatrix(const Matrix4x4& actual, const float (&expected)[16], const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected[i], 1e-5f) << what << " element " << i;
}

class MatrixStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counting down leaves stack 0 selected when the test starts.
        for (int stack = 3; stack >= 0; --stack) {
            veyMatrixMode(stack);
            // veyPopMatrix returns 0 once nothing is left to pop, which ends the loop. The matrix
            // that remains may still hold an earlier test's values, hence the identity load after
            // it.
            while (veyPopMatrix() != 0) {
            }
            veyLoadIdentity();
        }
    }
};

TEST_F(MatrixStackTest, PushPopAndPopOnEmpty) {
    veyMatrixMode(2);
    veyTranslatef(1, 2, 3);
    veyPushMatrix();
    veyScalef(2, 2, 2);
    EXPECT_EQ(veyPopMatrix(), 1);
    EXPECT_FLOAT_EQ(Current(2).m[0], 1.0f);
    EXPECT_FLOAT_EQ(Current(2).m[12], 1.0f);
    // A copy, because the reference from Current would follow any change and the comparison would
    // always pass.
    const Matrix4x4 before = Current(2);
    EXPECT_EQ(veyPopMatrix(), 0);
    ExpectMatrix(Current(2), before.m, "pop on an empty stack changes nothing");
}

TEST_F(MatrixStackTest, ScaleAndTranslateUpdateColumns) {
    veyMatrixMode(2);
    veyScalef(2, 3, 4);
    veyTranslatef(1, 1, 1);  // current = S x T: the translation is scaled
    const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 3, 4, 1};
    ExpectMatrix(Current(2), expected, "scale then translate");
}

TEST_F(MatrixStackTest, RotateUsesTheNormalisedAxis) {
    veyMatrixMode(2);
    // The axis has length 5, so the expected unit rotation only comes out if it is normalised
    // first.
    veyRotatef(90, 0, 0, 5);
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix(Current(2), expected, "90 degrees about z");
}

TEST_F(MatrixStackTest, PerspectiveAndOrthoElements) {
    struct Perspective {
        double fov, aspect, zNear, zFar;
    };
    for (const Perspective& p : {Perspective{90, 1, 1, 3}, Perspective{60, 1.5, 0.1, 100}, Perspective{30, 0.5, 2, 4}}) {
        veyMatrixMode(0);
        veyLoadIdentity();
        veyPerspective(p.fov, p.aspect, p.zNear, p.zFar);
        // The constant converts degrees to radians, and t is the tangent of half the field of
        // view. For the first case t is 1, element 10 is -4 / 2 = -2 and element 14 is -6 / 2 =
        // -3.
        const double t = std::tan(p.fov * 0.017453292 / 2);
        const float expected[16] = {float(1 / (p.aspect * t)), 0, 0, 0, 0, float(1 / t), 0, 0, 0, 0,
                                    float(-(p.zFar + p.zNear) / (p.zFar - p.zNear)), -1, 0, 0,
                                    float(-2 * p.zFar * p.zNear / (p.zFar - p.zNear)), 0};
        ExpectMatrix(Current(0), expected, "perspective");
    }
    struct Ortho {
        double l, r, b, t, n, f;
    };
    for (const Ortho& o : {Ortho{0, 64, 0, 64, -1, 1}, Ortho{-2, 6, 1, 3, 0.5, 10}}) {
        veyMatrixMode(0);
        veyLoadIdentity();
        veyOrtho(o.l, o.r, o.b, o.t, o.n, o.f);
        // For the range 0 to 64 the scale is 2 / 64 = 0.03125 and the offset is -1, which maps 0
        // to -1 and 64 to 1.
        const float expected[16] = {float(2 / (o.r - o.l)), 0, 0, 0, 0, float(2 / (o.t - o.b)), 0, 0, 0, 0,
                                    float(-2 / (o.f - o.n)), 0, float(-(o.r + o.l) / (o.r - o.l)),
                                    float(-(o.t + o.b) / (o.t - o.b)), float(-(o.f + o.n) / (o.f - o.n)), 1};
        ExpectMatrix(Current(0), expected, "ortho");
    }
}

TEST_F(MatrixStackTest, ViewFromCameraMapsTheCameraToTheOrigin) {
    const Vector position(3, -4, 5);
    // A quarter turn about z.
    const float half = std::sqrt(0.5f);
    // The scalar part comes first. A quaternion holds half the angle, and the cosine and sine of
    // 45 degrees are both the square root of 0.5.
    const Quaternion orientation(half, 0, 0, half);
    veyMatrixMode(2);
    veySetViewFromCamera(position, orientation);
    // The call leaves stack 1 selected, although stack 2 was selected before it.
    EXPECT_EQ(GLRender::GetState().currentStack, 1);
    const Vector atCamera = Matrix4x4TransformPoint(Current(1), position);
    EXPECT_NEAR(atCamera.x, 0, 1e-5f);
    EXPECT_NEAR(atCamera.y, 0, 1e-5f);
    EXPECT_NEAR(atCamera.z, 0, 1e-5f);
    // The camera's rotated +x axis becomes the view's +x axis.
    const Vector ahead = Matrix4x4TransformPoint(Current(1), Vector(3, -3, 5));
    EXPECT_NEAR(ahead.x, 1, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
}

TEST_F(MatrixStackTest, TextureRotationWorksOnStackThree) {
    veyMatrixMode(3);
    veyTranslatef(0.5f, 0, 0);
    const Matrix4x4 saved = Current(3);
    // Another stack is selected on purpose, to show that the rotation calls reach stack 3 without
    // it being current.
    veyMatrixMode(2);
    veyPushTextureRotation(0);
    ExpectMatrix(Current(3), saved.m, "angle 0 does nothing");
    veyPushTextureRotation(90);
    // The earlier translation by 0.5 is absent here: the rotation replaces the matrix instead of
    // multiplying it.
    const float rotation[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix(Current(3), rotation, "a pure rotation");
    EXPECT_EQ(GLRender::GetState().currentStack, 2) << "the current stack is untouched";
    veyPopTextureRotation(90);
    ExpectMatrix(Current(3), saved.m, "restored");
}

}  // namespace
