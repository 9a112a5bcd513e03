#pragma once

// The render API: every 3-D draw of the engine and the editor goes through
// these entries. Callers pass engine codes, never GL enumerants:
//
//   primitive mode   0 points, 1 lines, 2 line strip, 3 triangles, 4 triangle strip,
//                    5 triangle fan, 6 quads, 7 polygon, 8 line loop
//   buffer kind      0 vertex, 1 index
//   pixel format     0 RGBA, 1 RGB, 2 luminance-alpha, 3 luminance, 4 BGRA,
//                    5 compressed luminance, 6 compressed luminance-alpha, 7 DXT1 RGB,
//                    8 DXT5 RGBA, 9 RGBA4, 10 depth-stencil, 11 depth, 12 ETC2 RGB8,
//                    13 ETC2 RGBA8 with EAC alpha
//   stencil op       0 keep, 1 zero, 2 replace, 3 increment, 4 decrement, 5 invert
//   blend factor     0 src alpha, 1 one minus src alpha, 2 one, 3 zero, 4 dst colour,
//                    5 src colour, 6 one minus dst alpha
//   comparison       0 never, 1 less, 2 equal, 3 less or equal, 4 greater,
//                    5 not equal, 6 greater or equal, 7 always
//   polygon mode     0 point, 1 line, 2 fill;  face 0 front, 1 back, 2 both
//   winding          0 clockwise, 1 counter-clockwise
//   texture param    0 wrap S, 1 wrap T, 2 mag filter, 3 min filter
//   texture target   0 2-D, 1 cube map, 2..7 cube faces +X -X +Y -Y +Z -Z
//   param value      1, 2 clamp to edge, 3 repeat, 4 nearest, 5 linear,
//                    6 linear mipmap linear, 7 nearest mipmap nearest
//   capability       0 blend, 1 alpha test, 2 fog (layer flag), 3 cull face,
//                    5 lighting (layer flag), 10 stencil test, 11 depth test, 19 multisample
//   texture kind     4 2-D, 12 cube map
//   matrix mode      0 projection, 1 view, 2 model, 3 texture
//   vertex array     0..3 texture coordinate sets, 4 normal, 5 colour, 6 custom colour,
//                    7 position, 8 skin weight, 9 bone index, 10 tangent, 11 handedness,
//                    12 static light direction
//   clear flags      1 colour, 2 depth and stencil, 4 stencil
//
// Out-of-range codes are ignored. Buffer handles are pooled; -1 means no buffer.

#include <cstdint>

#include "veylist/list.h"
#include "veymath/matrix.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
#include "veyra/render/maxface.h"

class CVeyTexture;
class CVeyTextureBasic;
struct ShaderProgram;

// Matrices and viewport.
void veyMatrixMode(int stack);
void veyLoadIdentity();
void veyPushMatrix();
int veyPopMatrix();  // 0 and no change when nothing is saved
void veyMultMatrix(const Matrix4x4& matrix);
void veyMultPositionOrientation(const Vector& position, const Quaternion& orientation);
void veyTranslatef(float x, float y, float z);
void veyRotatef(float degrees, float x, float y, float z);
void veyScalef(float x, float y, float z);
void veyPerspective(double fieldOfViewDegrees, double aspect, double zNear, double zFar);
void veyOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
void veySetViewFromCamera(const Vector& position, const Quaternion& orientation);
void veyPushTextureRotation(float degrees);
void veyPopTextureRotation(float degrees);
void veySetClipPlanes(double zNear, double zFar);
void veyViewport(int x, int y, int width, int height);
void veyGetViewport(int* out);
void veyViewportRebind(int x, int y, int width, int height);

// Fixed state.
void veyEnable(int capability);
void veyDisable(int capability);
bool veyIsEnabled(int capability);
void veyBlendFunc(int source, int destination);
void veyDepthMask(bool write);
void veyDepthFunc(int comparison);
void veyColorMask(bool red, bool green, bool blue, bool alpha);
void veyStencilOp(int fail, int depthFail, int pass);
void veyStencilMask(uint32_t mask);
void veyStencilFunc(int comparison, int reference, uint32_t mask);
void veyClearStencil(int value);
void veyFrontFace(int winding);
void veyPolygonMode(int face, int mode);
void veyAlphaFunc(int comparison, float reference);
void veyLineWidth(float width);
void veyClear(int flags);
void veyFinish();

// Colour, lights, material and fog.
void veyColor4f(float red, float green, float blue, float alpha);
void veyColor4fv(const float* rgba);
void veyColor3fvAlpha(const float* rgb, float alpha);
void veyEnableLight(int light);
void veyDisableLight(int light);
void veyLightfv(int light, int parameter, const float* values);
void veySetAmbientLight(const float* rgba);
void veyMaterialfv(int ignored, int parameter, const float* values);
void veyFogMode(int mode);
void veyFogf(int parameter, float value);
void veyFogfv(int parameter, const Vector& colour);
void VeyDefaultLightOn();
void VeyDefaultLightOff();
int VeyGetDefaultLightState();

// Vertex arrays and buffers.
void veyEnableVertexArray(int array);
void veyDisableVertexArray(int array);
void veyClientActiveTexture(int set);
void veyPositionPointer(int stride, int buffer);
void veyTexCoordPointer(int stride, int buffer);
void veyColorPointer(int stride, int buffer);
void veyCustomColorPointer(int stride, int buffer);
void veyNormalPointer(int stride, int buffer);
void veyIndexPointer(int stride, int buffer);
void veyWeightPointer(int stride, int buffer);
void veyTangentPointer(int stride, int buffer);
void veyHandednessPointer(int stride, int buffer);
void veyStaticLightDirPointer(int stride, int buffer);
int veyBufferCreate(int kind, int size, int flags, int ignored, int* handleOut);
int veyBufferCreateSmall();
void* veyBufferLock(int handle, int ignored1, int ignored2, int flags);
void veyBufferUnlock(int handle);
void veyBufferFree(int handle);
void veyBufferResize(int handle, int size);
int veyBufferGetSize(int handle);

// Drawing.
void veyDrawElements(int mode, int count, int first, int indexBuffer);
void veyDrawVertexList(int mode, const List<Vector>& positions);
void veyDrawColoredFaces(int ignored1, const List<MaxFace>& faces, int positionBuffer, int ignored2,
                         int colourBuffer);
void veyDrawColoredVertices(int mode, int buffer, int count);
void veyDrawTexturedVertices(int mode, int buffer, int count);
void veyDrawTexturedQuads(int buffer, int count);
void veyDrawPositionTexQuads(int buffer, int count);
void veyDrawQuads(int positionBuffer, int normalBuffer, int texCoordBuffer, int colourBuffer, int count);

// Textures.
void veyActiveTexture(int unit);
void veyBindTexture(int kind, uint32_t name);
void veyGenTextures(int count, uint32_t* names);
void veyDeleteTextures(int count, const uint32_t* names);
void veyTexImage2D(int target, int level, int glInternalFormat, int width, int height, int border, int format,
                   const void* data);
void veyTexImage2DFormat(int level, int internalFormat, int width, int height, int format, const void* data);
void veyTexSubImage2D(int target, int level, int width, int height, int format, const void* data);
void veyTexParameter(int target, int parameter, int value);
void veyCopyTexSubImage2D(int level, int xOffset, int yOffset, int x, int y, int width, int height);
void veyUploadTexture(CVeyTexture* texture, bool replace, int frame);
void veyUploadCubeMap(CVeyTexture* texture, bool replace, int frame);
void veyUploadNormalMap(const uint8_t* heights, int width, int height, int sourceWidth, int sourceHeight,
                        float bumpScaling, bool replace);
void veySetNullTexture(uint32_t name);

// Programs and shader parameters.
void veyInit();
void veyUseBuiltinProgram(int id);
void veySetProgramMode(int mode);
ShaderProgram* veyGetCustomProgram(const char* vertexShader, const char* fragmentShader);
void veySetCustomProgram(ShaderProgram* program);
int veyGetUniformLocation(const ShaderProgram* program, const char* name);
void veySetCustomFloatParameter(const ShaderProgram* ignored, int location, const float* values, int count);
void veySetCustomIntParameter(const ShaderProgram* ignored, int location, int value);
void veySetEffectParameter(int index, float value);
void veySetEffectVector(int index, const Vector& value);
void veySetSchemeRows(const float* values, int count);
void veySetBoneMatrix(int bone, const Matrix4x4& matrix);
void veySetBoneIndexMap(const uint16_t* values, int count);

// Engine-wide switches.
void VeyShadowsOn();
void VeyShadowsOff();
bool VeyIsMultiByteText();
void VeyClearMultiByteText();
void VeyGetUnitVector(Vector& out);
int VeyCapabilityBit128();

// Entries without effect, called by engine code.
void veyReservedCall1();
void veyReservedCall2(int first = 0, int second = 0);
void veyReservedCall3();
void veyReservedCall4(float size, const Vector* position, const float* colour);
void veyReservedCall5();
void veyReservedCall6(int flag);
void veyReservedCall7(const Vector* boxMinimum, const Vector* boxMaximum, const Vector* third);
void veyReservedCall8(CVeyTexture* texture, CVeyTextureBasic* basic);
void veyReservedCall9(const void* pointer);
void veyReservedCall10(int code, float a, float b, float c, float d);
void veyReservedCall11();
void veyReservedCall12();
void veyReservedCall13();
void veyReservedCall14();
void veyReservedCall15(intptr_t argument);
void veyReservedCall16(int tessellationLevel);
void veyReservedCall17(intptr_t a, intptr_t b, intptr_t c);
void veyReservedCall18();
void veyReservedCall19();
void veyReservedCall20(const void* a, const void* b, const void* c, const void* d = nullptr);
void veyReservedCall21(const void* a, const void* b, const void* c, const void* d = nullptr);
void veyReservedCall22(const void* a, const void* b, const void* c, const void* d = nullptr);
void veyReservedCall23(intptr_t argument);
void veyReservedCall24(intptr_t argument);
void veyReservedCall25();
void veyContextReady();
void VeyContextReady();
void VeyPNTrianglesBegin();
void VeyPNTrianglesEnd();
void veyShadowPassFlagOn();
void veyShadowPassFlagOff();
