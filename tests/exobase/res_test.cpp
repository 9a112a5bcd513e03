// Resource objects and their typed holders: binding, sharing, demand and
// release, dumping, requests, buffers with room, and caller-owned objects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "exobase/exokeytable.h"
#include "exobase/res.h"
#include "exobase/reshelper.h"
#include "support/resmanfixture.h"

namespace {

// Entries are looked up by name and type together, so the holders, SetResObject and FindKeyEntry
// calls below must all pass this same type to meet at one entry.
constexpr uint16_t kType2da = 2017;

// Counts the hook calls of one object, and can reject its data.
class CountingRes : public CRes {
public:
    CountingRes() { ++alive; }
    ~CountingRes() override { --alive; }
    // Returning false makes the Demand that triggered the read fail, as if nothing had been
    // loaded.
    bool AfterRead() override {
        ++afterReads;
        return accept;
    }
    bool BeforeFree() override {
        ++beforeFrees;
        return true;
    }
    // Shared by all tests in the process, and objects may outlive a holder, so a test that checks
    // this count sets it to 0 first.
    static inline int alive = 0;
    int afterReads = 0;
    int beforeFrees = 0;
    bool accept = true;
};

class RoomBeforeRes : public CRes {
public:
    // Asks for writable space ahead of the data pointer. Set in the constructor so that it already
    // holds when the first Demand makes the buffer.
    RoomBeforeRes() { m_bRoomBefore = true; }
};

class RoomAfterRes : public CRes {
public:
    RoomAfterRes() { m_bRoomAfter = true; }
};

using CountingHolder = CResHelper<CountingRes, kType2da>;

// Takes the length from GetSize because the bytes need not end in a zero. Call it only while the
// data is in memory.
std::string DataOf(CRes* res) {
    return std::string(static_cast<const char*>(res->GetData()), res->GetSize());
}

class ResTest : public krtest::ResManTest {
protected:
    void SetUp() override {
        krtest::ResManTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        WriteLoose("user/override/door.2da", "door bytes");
        WriteLoose("user/override/chest.2da", "chest");
        ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:"));
    }
    bool IsOnReleasedList(CRes* res) {
        CExoLinkedList<CRes>& list = resman->GetReleasedList();
        // GetNext moves pos forward in place, and a null position ends the walk.
        for (CExoLinkedListPosition pos = list.GetHeadPos(); pos != nullptr; list.GetNext(pos))
            if (list.GetAtPos(pos) == res) return true;
        return false;
    }
};

TEST_F(ResTest, BindingTheHeldNameChangesNothing) {
    CountingHolder holder(CResRef("door"), false);
    CountingRes* res = holder.m_pRes;
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->m_nRefs, 1u);
    // Names compare without regard to case, so this counts as the name already held. The call
    // leaves everything alone, including the request asked for by the second argument.
    holder.SetResRef(CResRef("DOOR"), true);
    EXPECT_EQ(holder.m_pRes, res);
    EXPECT_EQ(holder.m_bRequest, 0);
    EXPECT_EQ(res->m_nRequests, 0);
    EXPECT_EQ(res->m_nRefs, 1u);
}

TEST_F(ResTest, EmptyNameLetsGo) {
    CountingHolder holder(CResRef("door"));
    CountingRes* res = holder.m_pRes;
    // The object outlives the holder's reference: it moves to the released list with a count of 0,
    // which is why res can still be read below.
    holder.SetResRef(CResRef());
    EXPECT_EQ(holder.m_pRes, nullptr);
    EXPECT_TRUE(holder.m_cResRef.IsEmpty());
    EXPECT_EQ(res->m_nRefs, 0u);
    EXPECT_TRUE(IsOnReleasedList(res));
}

TEST_F(ResTest, NameNoSourceHoldsGivesFailingDemands) {
    // An unknown name still yields an object, so a holder's user sees the failure at Demand and
    // not as a null m_pRes. The failed Demand leaves no demand to release.
    CountingHolder holder(CResRef("nothere"));
    ASSERT_NE(holder.m_pRes, nullptr);
    EXPECT_EQ(holder.m_pRes->m_pKeyEntry, nullptr);
    EXPECT_EQ(holder.m_pRes->m_cLocation.kind, kResLocationNone);
    EXPECT_EQ(holder.m_pRes->Demand(), nullptr);
    EXPECT_EQ(holder.m_pRes->GetDemands(), 0);
}

TEST_F(ResTest, TwoHoldersShareOneObject) {
    CountingHolder first(CResRef("door"));
    CountingHolder second(CResRef("Door"));
    EXPECT_EQ(first.m_pRes, second.m_pRes);
    EXPECT_EQ(first.m_pRes->m_nRefs, 2u);
    // Returns the references that remain, here 2 - 1 = 1. The count must be put back afterwards,
    // or the two holders would give up more references than they took.
    EXPECT_EQ(resman->ReleaseResObject(first.m_pRes), 1u);
    ++first.m_pRes->m_nRefs;  // give the reference back to the holder
}

// Without a manager, because there was none or it went first, the holders own their object:
// the last one to let go frees it.
TEST_F(ResTest, WithoutAManagerTheLastHolderFreesTheObject) {
    CountingRes::alive = 0;
    {
        auto first = std::make_unique<CountingHolder>(CResRef("door"));
        CountingHolder second(CResRef("door"));
        CountingHolder rebound(CResRef("chest"));
        ASSERT_NE(first->m_pRes->Demand(), nullptr);  // still demanded when the manager goes
        resman.reset();
        // Two objects for three holders: the door shared by first and second, and the chest.
        EXPECT_EQ(CountingRes::alive, 2);
        first.reset();
        EXPECT_EQ(CountingRes::alive, 2);  // the second holder still holds the door
        // With no manager there is no entry through which to find the door that second holds, so
        // the count goes from 2 to 1 and back to 2.
        rebound.SetResRef(CResRef("door"));  // the chest's object goes, a fresh one of its own comes
        EXPECT_EQ(CountingRes::alive, 2);
    }
    EXPECT_EQ(CountingRes::alive, 0);

    {
        // The manager is already gone when this holder is made. It still creates an object, but
        // there is nothing to read from, so Demand gives null.
        CountingHolder alone(CResRef("door"));
        ASSERT_NE(alone.m_pRes, nullptr);
        EXPECT_EQ(alone.m_pRes->Demand(), nullptr);
        alone.SetResRef(CResRef());
        EXPECT_EQ(CountingRes::alive, 0);
        alone.SetResRef(CResRef("chest"));
        EXPECT_EQ(CountingRes::alive, 1);
    }
    EXPECT_EQ(CountingRes::alive, 0);
}

TEST_F(ResTest, DemandReleaseDemandReadsOnce) {
    CountingHolder holder(CResRef("door"));
    CountingRes* res = holder.m_pRes;
    ASSERT_NE(res->Demand(), nullptr);
    EXPECT_EQ(DataOf(res), "door bytes");
    // The second Demand returns the same buffer and opens a second demand, which needs its own
    // Release.
    EXPECT_EQ(res->Demand(), res->GetData());
    // With two demands open the first Release returns 2, not the 1 that remain. The last one
    // returns 0, so callers can test for 0 to learn that nobody uses the data any more.
    EXPECT_EQ(res->Release(), 2);
    EXPECT_EQ(res->Release(), 0);
    // Releasing keeps the data in memory and parks the object on the released list; kFlagListed
    // mirrors that membership. The next Demand takes it off again without a read, so afterReads
    // stays at 1.
    EXPECT_TRUE(res->m_nFlags & CRes::kFlagListed);
    EXPECT_EQ(resman->GetReleasedList().GetHead(), res);
    ASSERT_NE(res->Demand(), nullptr);
    EXPECT_FALSE(IsOnReleasedList(res));
    EXPECT_FALSE(res->m_nFlags & CRes::kFlagListed);
    EXPECT_EQ(res->afterReads, 1);
    EXPECT_EQ(res->Release(), 0);
    // One Release more than there were demands gives -1.
    EXPECT_EQ(res->Release(), -1);
}

TEST_F(ResTest, DumpWhileDemandedFreesOnLastRelease) {
    CountingHolder holder(CResRef("door"));
    CountingRes* res = holder.m_pRes;
    const int64_t available = resman->GetAvailable();
    ASSERT_NE(res->Demand(), nullptr);
    EXPECT_EQ(resman->GetAvailable(), available - 10);
    // A demand is open, so Dump may not free the buffer under its user. It takes effect at the
    // last Release, which frees the data instead of parking the object on the released list. The
    // 10 bytes of "door bytes" are then credited back.
    res->Dump();
    EXPECT_NE(res->GetData(), nullptr);
    EXPECT_EQ(res->beforeFrees, 0);
    EXPECT_EQ(res->Release(), 0);
    EXPECT_EQ(res->GetData(), nullptr);
    EXPECT_EQ(res->GetSize(), 0u);
    EXPECT_EQ(res->beforeFrees, 1);
    EXPECT_EQ(res->m_nFlags & (CRes::kFlagLoaded | CRes::kFlagListed), 0u);
    EXPECT_FALSE(IsOnReleasedList(res));
    EXPECT_EQ(resman->GetAvailable(), available);
    // The data is gone but the object is still bound, so this Demand reads the source again and
    // afterReads becomes 2.
    ASSERT_NE(res->Demand(), nullptr);
    EXPECT_EQ(res->afterReads, 2);
    res->Release();
}

TEST_F(ResTest, DumpOfReleasedObjectFreesNow) {
    CountingHolder holder(CResRef("door"));
    CountingRes* res = holder.m_pRes;
    ASSERT_NE(res->Demand(), nullptr);
    res->Release();
    // No demand is open any more, so the parked data is freed at once and the object leaves the
    // list.
    res->Dump();
    EXPECT_EQ(res->GetData(), nullptr);
    EXPECT_FALSE(IsOnReleasedList(res));
}

TEST_F(ResTest, RejectedDataIsFreedAndCredited) {
    CountingHolder holder(CResRef("door"));
    // AfterRead will now return false once the bytes are in. Demand then has to undo its work:
    // free the buffer, credit the bytes and bring the demand count back to 0.
    holder.m_pRes->accept = false;
    const int64_t available = resman->GetAvailable();
    EXPECT_EQ(holder.m_pRes->Demand(), nullptr);
    EXPECT_EQ(holder.m_pRes->GetData(), nullptr);
    EXPECT_EQ(holder.m_pRes->GetDemands(), 0);
    EXPECT_EQ(holder.m_pRes->m_nFlags & CRes::kFlagLoaded, 0u);
    EXPECT_EQ(resman->GetAvailable(), available);
    // A refusal does not stick to the object: once the data is accepted, the same object loads
    // normally.
    holder.m_pRes->accept = true;
    EXPECT_NE(holder.m_pRes->Demand(), nullptr);
    holder.m_pRes->Release();
}

TEST_F(ResTest, RequestsAreCountedAndCancelledOnRebinding) {
    CountingHolder holder(CResRef("door"), true);
    CountingRes* door = holder.m_pRes;
    EXPECT_EQ(holder.m_bRequest, 1);
    EXPECT_EQ(door->m_nRequests, 1);
    EXPECT_EQ(resman->GetRequestedList().GetHead(), door);
    // Rebinding withdraws the request made for the door, so the manager does not keep a request
    // nobody waits for. The chest is not requested in its place.
    holder.SetResRef(CResRef("chest"));
    EXPECT_EQ(door->m_nRequests, 0);
    EXPECT_TRUE(resman->GetRequestedList().IsEmpty());
    EXPECT_EQ(holder.m_bRequest, 1);  // kept: the next change cancels again

    ASSERT_TRUE(holder.m_pRes->Request());
    // Demand fulfils the open request and takes the object off the requested list. With the data
    // in memory a new Request is refused, and there is nothing left to cancel.
    ASSERT_NE(holder.m_pRes->Demand(), nullptr);
    EXPECT_TRUE(resman->GetRequestedList().IsEmpty());
    EXPECT_FALSE(holder.m_pRes->Request());
    EXPECT_EQ(holder.m_pRes->CancelRequest(), 0);
    holder.m_pRes->Release();
}

// Each call on null reports its own "nothing done" value; for Release that is -1, the same as for
// an object without demands.
TEST_F(ResTest, NullObjectOperationsDoNothing) {
    EXPECT_EQ(resman->Demand(nullptr), nullptr);
    EXPECT_EQ(resman->Release(nullptr), -1);
    EXPECT_FALSE(resman->Request(nullptr));
    EXPECT_EQ(resman->CancelRequest(nullptr), 0);
    resman->Dump(nullptr);
    EXPECT_EQ(resman->ReleaseResObject(nullptr), 0u);
}

TEST_F(ResTest, RoomBeforeAndAfterBuffers) {
    CResHelper<RoomBeforeRes, kType2da> before(CResRef("door"));
    CResHelper<RoomAfterRes, kType2da> after(CResRef("chest"));
    const int64_t available = resman->GetAvailable();
    auto* data = static_cast<uint8_t*>(before.m_pRes->Demand());
    ASSERT_NE(data, nullptr);
    // The room belongs to the buffer: writing it must not disturb the heap,
    // and freeing must use the buffer start.
    std::memset(data - CRes::kRoomBeforeBytes, 0xAB, CRes::kRoomBeforeBytes);
    EXPECT_EQ(DataOf(before.m_pRes), "door bytes");
    auto* tail = static_cast<uint8_t*>(after.m_pRes->Demand());
    ASSERT_NE(tail, nullptr);
    // The room after starts right behind the last data byte, 5 bytes in for "chest", so the offset
    // follows the size of the resource.
    std::memset(tail + after.m_pRes->GetSize(), 0xCD, CRes::kRoomAfterBytes);
    EXPECT_EQ(DataOf(after.m_pRes), "chest");
    // Only the data counts: 10 bytes for the door and 5 for the chest.
    EXPECT_EQ(resman->GetAvailable(), available - 15);  // the room is not charged
    // Both objects are still demanded, so these calls only mark them, and the two Releases below
    // do the freeing.
    before.m_pRes->Dump();
    after.m_pRes->Dump();
    before.m_pRes->Release();
    after.m_pRes->Release();
    EXPECT_EQ(resman->GetAvailable(), available);
}

// Two holder classes of one type (bmp, ini): neither uses the other's object, both read the
// resource, and either may go first.
TEST_F(ResTest, HoldersOfTwoClassesBothReadAndEitherMayGoFirst) {
    // Binding order decides whose object the entry keeps, so both orders are run.
    for (const bool plainFirst : {true, false}) {
        SCOPED_TRACE(plainFirst);
        CountingRes::alive = 0;
        {
            auto plain = std::make_unique<CResHelper<CRes, kType2da>>(CResRef(""));
            auto counting = std::make_unique<CountingHolder>(CResRef(""));
            if (plainFirst) {
                plain->SetResRef(CResRef("door"));
                counting->SetResRef(CResRef("door"));
            } else {
                counting->SetResRef(CResRef("door"));
                plain->SetResRef(CResRef("door"));
            }
            ASSERT_NE(plain->m_pRes, nullptr);
            ASSERT_NE(counting->m_pRes, nullptr);
            if (plainFirst) {
                // A plain CRes is not a CountingRes, so a holder that took it over would use it
                // through the wrong type.
                EXPECT_NE(static_cast<CRes*>(counting->m_pRes), plain->m_pRes);
            }
            for (CRes* res : {plain->m_pRes, static_cast<CRes*>(counting->m_pRes)}) {
                ASSERT_NE(res->Demand(), nullptr);
                EXPECT_EQ(DataOf(res), "door bytes");
                EXPECT_EQ(res->Release(), 0);
            }
            // The holder of the entry's object goes first; the other still reads.
            if (plainFirst) plain.reset();
            else counting.reset();
            // Deletes the object the departed holder left on the released list, so that the other
            // holder cannot be living off it.
            while (resman->TrimReleasedList()) {
            }
            CRes* left = plainFirst ? static_cast<CRes*>(counting->m_pRes) : plain->m_pRes;
            ASSERT_NE(left->Demand(), nullptr);
            EXPECT_EQ(DataOf(left), "door bytes");
            char head[4] = {};
            // Copies four bytes without a terminator, hence the explicit length below.
            EXPECT_TRUE(left->ReadRaw(4, head));
            EXPECT_EQ(std::string(head, 4), "door");
            left->Release();
        }
        while (resman->TrimReleasedList()) {
        }
        EXPECT_EQ(CountingRes::alive, 0);
    }
}

TEST_F(ResTest, TrimmingDeletesUnreferencedObjectsButNotCallerOwnedOnes) {
    CountingRes::alive = 0;
    auto* owned = new CountingRes();
    // Must be set before the manager gets the object, as this flag keeps trimming from deleting
    // it. SetResObject itself takes one reference.
    owned->SetCallerOwned(true);
    resman->SetResObject(CResRef("door"), kType2da, owned);
    ASSERT_EQ(owned->m_nRefs, 1u);
    ASSERT_NE(owned->Demand(), nullptr);
    {
        CountingHolder holder(CResRef("chest"));
        ASSERT_NE(holder.m_pRes->Demand(), nullptr);
        holder.m_pRes->Release();
    }
    EXPECT_EQ(CountingRes::alive, 2);
    // The owner gives up its reference but keeps using the object.
    owned->Release();
    // With demand and reference both gone, trimming may free the data of this object but not the
    // object itself.
    EXPECT_EQ(resman->ReleaseResObject(owned), 0u);
    while (resman->TrimReleasedList()) {
    }
    EXPECT_EQ(CountingRes::alive, 1);  // the holder's unreferenced object is gone
    EXPECT_EQ(owned->GetData(), nullptr);
    EXPECT_FALSE(IsOnReleasedList(owned));
    // The data was trimmed away, yet the object is still bound to its entry, so it can simply be
    // read again.
    ASSERT_NE(owned->Demand(), nullptr);
    EXPECT_EQ(DataOf(owned), "door bytes");
    owned->Release();
    delete owned;
    EXPECT_EQ(CountingRes::alive, 0);
    // Deleting the object also clears the entry's pointer to it, so a later lookup does not find a
    // dead object.
    EXPECT_EQ(resman->FindKeyEntry(CResRef("door"), kType2da)->m_pRes, nullptr);
}

// A holder never takes a caller's own object: the owner deletes it while the holder would still
// point at it. The holder gets the entry and the caller's object keeps what it has read.
TEST_F(ResTest, AHolderNeverSharesACallerOwnedObject) {
    CountingRes::alive = 0;
    auto* owned = new CountingRes();
    owned->SetCallerOwned(true);
    resman->SetResObject(CResRef("door"), kType2da, owned);
    ASSERT_NE(owned->Demand(), nullptr);
    {
        CountingHolder holder(CResRef("door"));
        // The entry pointed at owned until the holder came. Binding the holder detaches owned and
        // puts a new object in the entry, while the bytes owned has loaded stay valid.
        ASSERT_NE(holder.m_pRes, owned);
        EXPECT_EQ(owned->m_pKeyEntry, nullptr);
        EXPECT_EQ(resman->FindKeyEntry(CResRef("door"), kType2da)->m_pRes, holder.m_pRes);
        EXPECT_EQ(DataOf(owned), "door bytes");
        owned->Release();
        delete owned;
        ASSERT_NE(holder.m_pRes->Demand(), nullptr);
        EXPECT_EQ(DataOf(holder.m_pRes), "door bytes");
        holder.m_pRes->Release();
        // A second caller's object leaves the holder's entry alone.
        CountingRes other;
        // This object lives on the stack, so the manager must never delete it.
        other.SetCallerOwned(true);
        resman->SetResObject(CResRef("door"), kType2da, &other);
        EXPECT_EQ(other.m_pKeyEntry, nullptr);
        EXPECT_EQ(resman->FindKeyEntry(CResRef("door"), kType2da)->m_pRes, holder.m_pRes);
    }
    // The holder's object waits on the released list without references and is counted as alive
    // until it is trimmed.
    while (resman->TrimReleasedList()) {
    }
    EXPECT_EQ(CountingRes::alive, 0);
}

// A copy reads the bytes whatever object holds the entry, and stays bound to nothing.
TEST_F(ResTest, ACopyReadsAResourceAnotherObjectHolds) {
    CountingHolder holder(CResRef("door"));
    ASSERT_NE(holder.m_pRes->Demand(), nullptr);
    CountingRes copy;
    copy.SetCallerOwned(true);
    // Opens a demand on the copy, which its own Release closes below. The entry keeps pointing at
    // the holder's object.
    ASSERT_NE(resman->DemandCopy(&copy, CResRef("door"), kType2da), nullptr);
    EXPECT_EQ(DataOf(&copy), "door bytes");
    EXPECT_EQ(copy.m_pKeyEntry, nullptr);
    EXPECT_EQ(resman->FindKeyEntry(CResRef("door"), kType2da)->m_pRes, holder.m_pRes);
    CountingRes none;
    none.SetCallerOwned(true);
    // A failed copy opens no demand, so none gets no Release.
    EXPECT_EQ(resman->DemandCopy(&none, CResRef("nothere"), kType2da), nullptr);
    copy.Release();
    holder.m_pRes->Release();
}

}  // namespace
