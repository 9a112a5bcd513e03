// The four matrix stacks. Column-major matrices; every operation multiplies
// the current matrix on the right (current = current x M), as GL does.

#include <cmath>

#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"

namespace {

// Pi / 180, so 90 degrees becomes about 1.5708 radians.
constexpr double kDegreesToRadians = 0.017453292;
constexpr int kTextureStack = 3;
constexpr int kViewStack = 1;

// Gives a reference into the shared render state, so callers change the selected stack in place.
// The index is used unchecked; veyMatrixMode keeps it within 0 to 3.
GLRender::MatrixStack& Current() {
    GLRender::State& state = GLRender::GetState();
    return state.stacks[state.currentStack];
}

// The result is written over the left operand, so this relies on MultiplyMatrix4x4 coping with an
// output that is also an input.
void MultiplyInto(GLRender::MatrixStack& stack, const Matrix4x4& matrix) {
    MultiplyMatrix4x4(stack.current, stack.current, matrix);
}

// A default Matrix4x4 is the identity, which would leave unwanted ones on the diagonal of a
// projection; veyPerspective, for instance, needs m[15] to be 0.
Matrix4x4 Zero() {
    Matrix4x4 matrix;
    for (float& element : matrix.m) element = 0.0f;
    return matrix;
}

// Builds the axis-angle rotation about (x, y, z) after scaling the axis to length 1, so callers
// may pass an axis of any other length than zero. For 90 degrees about z, c is 0, s is 1 and t is
// 1, which gives m[1] = 1 and m[4] = -1: the x axis turns onto the y axis.
void RotateStack(GLRender::MatrixStack& stack, float degrees, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) return;  // no axis, no rotation
    x /= length;
    y /= length;
    z /= length;
    const float angle = static_cast<float>(degrees * kDegreesToRadians);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // Starts as the identity, so only the upper 3x3 part is filled in and the fourth row and
    // column stay as they are.
    Matrix4x4 r;
    r.m[0] = x * x * t + c;
    r.m[1] = x * y * t + z * s;
    r.m[2] = x * z * t - y * s;
    r.m[4] = x * y * t - z * s;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + x * s;
    r.m[8] = x * z * t + y * s;
    r.m[9] = y * z * t - x * s;
    r.m[10] = z * z * t + c;
    MultiplyInto(stack, r);
}

// Multiplying by a translation on the right changes only the fourth column, so that column is
// updated directly instead of building a matrix. The offset passes through the existing axes:
// after a scale by 2, moving x by 3 adds 6 to m[12].
void TranslateStack(GLRender::MatrixStack& stack, float x, float y, float z) {
    float* m = stack.current.m;
    for (int row = 0; row < 4; ++row) m[12 + row] += x * m[row] + y * m[4 + row] + z * m[8 + row];
}

}  // namespace

// Selects the stack that the later calls work on; a number outside 0 to 3 leaves the selection as
// it was.
void veyMatrixMode(int stack) {
    if (stack >= 0 && stack < 4) GLRender::GetState().currentStack = stack;
}

void veyLoadIdentity() { Current().current = Matrix4x4{}; }

// The current matrix is saved as a copy and stays current, so following operations build on it.
void veyPushMatrix() {
    GLRender::MatrixStack& stack = Current();
    stack.saved.push_back(stack.current);
}

// Answers 0 and keeps the current matrix when nothing was pushed, so an extra pop does no harm to
// it.
int veyPopMatrix() {
    GLRender::MatrixStack& stack = Current();
    if (stack.saved.empty()) return 0;
    stack.current = stack.saved.back();
    stack.saved.pop_back();
    return 1;
}

void veyMultMatrix(const Matrix4x4& matrix) { MultiplyInto(Current(), matrix); }

void veyMultPositionOrientation(const Vector& position, const Quaternion& orientation) {
    Matrix4x4 transform;
    transform.SetPositionOrientation(position, orientation);
    MultiplyInto(Current(), transform);
}

void veyTranslatef(float x, float y, float z) { TranslateStack(Current(), x, y, z); }

void veyRotatef(float degrees, float x, float y, float z) { RotateStack(Current(), degrees, x, y, z); }

// Scales the first three columns in place, which equals multiplying by a diagonal matrix on the
// right. The fourth column is left alone, so an existing translation is not scaled.
void veyScalef(float x, float y, float z) {
    float* m = Current().current.m;
    for (int row = 0; row < 4; ++row) {
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
}

// The field of view is the vertical one, and t is the tangent of its half. With 90 degrees and
// aspect 2, t is 1, m[0] is 0.5 and m[5] is 1. With zNear 1 and zFar 3, m[10] is -2 and m[14] is
// -3, so z = -1 lands on depth -1 and z = -3 on 3 / 3 = 1.
void veyPerspective(double fieldOfViewDegrees, double aspect, double zNear, double zFar) {
    const double t = std::tan(fieldOfViewDegrees * kDegreesToRadians / 2.0);
    Matrix4x4 p = Zero();
    p.m[0] = static_cast<float>(1.0 / (aspect * t));
    p.m[5] = static_cast<float>(1.0 / t);
    p.m[10] = static_cast<float>(-(zFar + zNear) / (zFar - zNear));
    // Puts -z into w, so the later divide by w shrinks things with their distance in front of the
    // viewer.
    p.m[11] = -1.0f;
    p.m[14] = static_cast<float>(-2.0 * zFar * zNear / (zFar - zNear));
    MultiplyInto(Current(), p);
}

// Maps the given box onto -1 to 1 on each axis. With left 0 and right 800, m[0] is 0.0025 and
// m[12] is -1, so x = 0 goes to -1 and x = 800 to 1. Opposite bounds must differ, as their
// differences are divisors.
void veyOrtho(double left, double right, double bottom, double top, double zNear, double zFar) {
    Matrix4x4 o = Zero();
    o.m[0] = static_cast<float>(2.0 / (right - left));
    o.m[5] = static_cast<float>(2.0 / (top - bottom));
    o.m[10] = static_cast<float>(-2.0 / (zFar - zNear));
    o.m[12] = static_cast<float>(-(right + left) / (right - left));
    o.m[13] = static_cast<float>(-(top + bottom) / (top - bottom));
    o.m[14] = static_cast<float>(-(zFar + zNear) / (zFar - zNear));
    o.m[15] = 1.0f;
    MultiplyInto(Current(), o);
}

// Replaces the view matrix by the inverse of the camera's placement and leaves the view stack
// selected for the calls that follow. The inverse rotation is multiplied in first and the negated
// position second, so a point is moved relative to the camera before it is turned. A camera at (0,
// 0, 10) with no rotation sends the origin to z = -10.
void veySetViewFromCamera(const Vector& position, const Quaternion& orientation) {
    GLRender::State& state = GLRender::GetState();
    state.currentStack = kViewStack;
    GLRender::MatrixStack& view = state.stacks[kViewStack];
    view.current = Matrix4x4{};
    Matrix4x4 inverse;
    inverse.SetPositionOrientation(Vector{}, Quaternion::Inverse(orientation));
    MultiplyInto(view, inverse);
    TranslateStack(view, -position.x, -position.y, -position.z);
}

// Works on the texture stack directly, so the selected stack does not change. Zero degrees pushes
// nothing, and veyPopTextureRotation skips on the same test, so both calls of a pair must be given
// the same angle or the stack loses its balance.
void veyPushTextureRotation(float degrees) {
    if (degrees == 0.0f) return;
    GLRender::MatrixStack& texture = GLRender::GetState().stacks[kTextureStack];
    texture.saved.push_back(texture.current);
    texture.current = Matrix4x4{};
    RotateStack(texture, degrees, 0.0f, 0.0f, 1.0f);
}

void veyPopTextureRotation(float degrees) {
    if (degrees == 0.0f) return;
    GLRender::MatrixStack& texture = GLRender::GetState().stacks[kTextureStack];
    if (texture.saved.empty()) return;
    texture.current = texture.saved.back();
    texture.saved.pop_back();
}

// Only records the distances in the render state; the projection matrix is not rebuilt here.
void veySetClipPlanes(double zNear, double zFar) {
    GLRender::State& state = GLRender::GetState();
    state.nearClip = static_cast<float>(zNear);
    state.farClip = static_cast<float>(zFar);
}
