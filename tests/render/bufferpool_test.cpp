/*
 * Checks the buffer pool through the buffer calls of the render API: handles are created, locked,
 * written, unlocked, resized and freed, and the tests then compare the pool's byte counters and
 * what the GL really holds. A buffer keeps a CPU copy that a lock hands out, and the unlock
 * decides whether that copy goes to the GL. The two helpers read the GL side back through the
 * buffer's GL name. Expected handles and byte totals are absolute, so each test needs a pool that
 * starts empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/rendertestsupport.h"
#include "veyra/render/renderapi.h"

namespace {

class BufferPoolTest : public rendertest::RenderFixture {};

// Asks the GL, not the pool, for the size. The -1 stays in place when the query fails, as it does
// for a buffer without a GL name, because binding name 0 leaves nothing to ask.
GLint UploadedSize(int handle) {
    glBindBuffer(GL_ARRAY_BUFFER, GLRender::PoolGLName(handle));
    GLint size = -1;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// Reads back the first byte only. A failed read leaves 0, so the tests write values other than 0
// to tell an upload from none. Kind 1 is read through the index target, other kinds through the
// vertex target.
uint8_t UploadedByte(int handle, int kind) {
    const GLenum target = kind == 1 ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, GLRender::PoolGLName(handle));
    uint8_t byte = 0;
    glGetBufferSubData(target, 0, 1, &byte);
    glBindBuffer(target, 0);
    return byte;
}

// The pool starts with 100 places and hands out 99 down to 0. The 101st buffer doubles it and
// takes place 100, and the new places then go from 199 downwards.
TEST_F(BufferPoolTest, HandlesComeFromTheEndOfTheFreeListAndTheyDoubleTheirPool) {
    std::vector<int> handles;
    for (int i = 0; i < 103; ++i) handles.push_back(veyBufferCreate(0, 4, 0, 0, nullptr));
    EXPECT_EQ(handles[0], 99);
    EXPECT_EQ(handles[1], 98);
    EXPECT_EQ(handles[99], 0);
    EXPECT_EQ(handles[100], 100) << "the old capacity first";
    EXPECT_EQ(handles[101], 199);
    EXPECT_EQ(handles[102], 198);
    EXPECT_EQ(GLRender::PoolCapacity(), 200);
    EXPECT_EQ(GLRender::PoolBytesInUse(), 103 * 4);
    veyBufferFree(5);
    EXPECT_EQ(veyBufferCreate(0, 4, 0, 0, nullptr), 5) << "a freed handle is reused";
}

TEST_F(BufferPoolTest, FreeTwiceIsIgnored) {
    const int handle = veyBufferCreate(0, 16, 0, 0, nullptr);
    veyBufferFree(handle);
    veyBufferFree(handle);
    // Had the second free put the handle on the free list again, both of these creations would get
    // the same handle and share one buffer.
    const int first = veyBufferCreate(0, 16, 0, 0, nullptr);
    const int second = veyBufferCreate(0, 16, 0, 0, nullptr);
    EXPECT_EQ(first, handle);
    EXPECT_NE(second, handle) << "one live buffer per handle";
    EXPECT_EQ(GLRender::PoolBytesInUse(), 32);
}

TEST_F(BufferPoolTest, NoBufferAndForeignHandlesAreIgnored) {
    // Starts at a value that is no result, so that the -1 below proves the call wrote it.
    int out = 7;
    EXPECT_EQ(veyBufferCreate(0, 0, 0, 0, &out), -1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(GLRender::PoolBytesAllocated(), 0) << "size 0 allocates nothing";
    // These are the value a failed creation returns, a place inside the first hundred that was not
    // handed out, one far beyond the capacity, and another negative number.
    for (int handle : {-1, 50, 100000, -7}) {
        EXPECT_EQ(veyBufferLock(handle, 0, 0, 0), nullptr) << handle;
        EXPECT_EQ(veyBufferGetSize(handle), 0) << handle;
        veyBufferUnlock(handle);
        veyBufferResize(handle, 10);
        veyBufferFree(handle);
    }
    EXPECT_EQ(GLRender::PoolBytesInUse(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Both cases write 1, unlock, write 2 and unlock. With flags 0 the GL still holds 1, since the
// second unlock sends nothing; with flags 2 it holds 2. The pointer is fetched anew from each
// lock.
TEST_F(BufferPoolTest, StaticUploadsOnceDynamicEveryUnlock) {
    struct Case {
        int flags;
        uint8_t expected;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 2}}) {
        const int handle = veyBufferCreate(1, 8, c.flags, 0, nullptr);
        auto* bytes = static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 0));
        bytes[0] = 1;
        veyBufferUnlock(handle);
        bytes = static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 0));
        bytes[0] = 2;
        veyBufferUnlock(handle);
        EXPECT_EQ(UploadedByte(handle, 1), c.expected) << "flags " << c.flags;
    }
}

// Relit vertex colours are written into a static buffer that was drawn before.
TEST_F(BufferPoolTest, AWriteLockUploadsAStaticBufferAgain) {
    // The lock's last argument makes the difference here: with 1 the second unlock sends the new
    // byte, where a lock with 0 leaves a static buffer's first upload in place.
    const int handle = veyBufferCreate(0, 8, 64, 0, nullptr);
    for (uint8_t value : {uint8_t{1}, uint8_t{2}}) {
        static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 1))[0] = value;
        veyBufferUnlock(handle);
    }
    EXPECT_EQ(UploadedByte(handle, 0), 2);
    static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 24))[0] = 3;
    veyBufferUnlock(handle);
    EXPECT_EQ(UploadedByte(handle, 0), 2) << "a read lock uploads nothing";
}

TEST_F(BufferPoolTest, CpuOnlyBuffersAreNeverUploaded) {
    const int handle = veyBufferCreate(0, 8, 0, 0, nullptr);
    veyBufferLock(handle, 0, 0, 0x10);
    veyBufferUnlock(handle);
    EXPECT_EQ(GLRender::PoolGLName(handle), 0u);
    veyBufferLock(handle, 0, 0, 0);
    veyBufferUnlock(handle);
    EXPECT_NE(GLRender::PoolGLName(handle), 0u) << "a lock without the flag clears the mark";
}

TEST_F(BufferPoolTest, ResizeKeepsLeadingBytesAndUploadsAgain) {
    const int handle = veyBufferCreate(0, 8, 0, 0, nullptr);
    auto* bytes = static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 0));
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(10 + i);
    veyBufferUnlock(handle);
    EXPECT_EQ(UploadedSize(handle), 8);
    // Shrinking from 8 to 4 bytes must keep 10 to 13 in the CPU copy. The lock and unlock below
    // are what bring the GL's buffer to the new size.
    veyBufferResize(handle, 4);
    EXPECT_EQ(veyBufferGetSize(handle), 4);
    EXPECT_EQ(GLRender::PoolBytesInUse(), 4);
    bytes = static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{10, 11, 12, 13}));
    veyBufferUnlock(handle);
    EXPECT_EQ(UploadedSize(handle), 4) << "a static buffer uploads again after a resize";
    EXPECT_EQ(UploadedByte(handle, 0), 10);
}

TEST_F(BufferPoolTest, SmallBufferIsEightZeroBytes) {
    const int handle = veyBufferCreateSmall();
    ASSERT_NE(handle, -1);
    EXPECT_EQ(veyBufferGetSize(handle), 8);
    auto* bytes = static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(8, 0));
}

TEST_F(BufferPoolTest, VertexListBufferGrowsByDoubling) {
    List<Vector> positions;
    for (int i = 0; i < 3; ++i) positions.Add(Vector(0, 0, 0));
    veyDrawVertexList(3, positions);
    EXPECT_EQ(GLRender::PoolBytesInUse(), 12288);
    for (int i = 3; i < 600; ++i) positions.Add(Vector(0, 0, 0));
    veyDrawVertexList(0, positions);
    EXPECT_EQ(GLRender::PoolBytesInUse(), 16384) << "room for 1024 positions";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

// Objects with dynamic meshes can be made before any view has loaded the GL
// entry points: their buffers keep the CPU copy and upload later.
TEST_F(BufferPoolTest, UnlockBeforeTheGLIsLoadedKeepsTheCopyForLater) {
    const int handle = veyBufferCreate(0, 8, 2, 0, nullptr);
    const PFNGLGENBUFFERSPROC loaded = glGenBuffers;
    // A null entry point stands for a GL that is not loaded yet. It has to be put back before the
    // second unlock, which needs it to make the GL buffer, and for the tests that run afterwards.
    glGenBuffers = nullptr;
    static_cast<uint8_t*>(veyBufferLock(handle, 0, 0, 1))[0] = 42;
    veyBufferUnlock(handle);
    glGenBuffers = loaded;
    EXPECT_EQ(GLRender::PoolGLName(handle), 0u) << "nothing made without the GL";
    // Nothing is written under this lock, so the 42 read back at the end can only come from the
    // copy kept at the first unlock.
    veyBufferLock(handle, 0, 0, 1);
    veyBufferUnlock(handle);
    ASSERT_NE(GLRender::PoolGLName(handle), 0u);
    EXPECT_EQ(UploadedByte(handle, 0), 42);
}

}  // namespace
