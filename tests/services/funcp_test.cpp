/*
 * Checks the recorded calls, objects that keep a target, a member function and its arguments so
 * that Call can run them later through the TFuncP base. Target writes a line to its log for each
 * call, and the tests compare that log with the expected text. Counted tells how many argument
 * copies are alive, which shows when an argument pack is freed. Construction or SetParams fills
 * the pack and Call reads it, so changes to the caller's variables in between must have no effect.
 */
#include "services/funcp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "veymath/vector.h"

namespace {

// Counts its live copies, so a test sees which packs still exist.
struct Counted {
    static inline int live = 0;
    int value = 0;
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    // A moved-from object still runs its destructor, so a move has to count as well or live would
    // drop below zero.
    Counted(Counted&& other) noexcept : value(other.value) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};

class Target {
public:
    std::vector<std::string> log;

    void None() { log.push_back("none"); }
    void One(int a) { log.push_back("one " + std::to_string(a)); }
    void Two(int a, const char* b) { log.push_back("two " + std::to_string(a) + " " + b); }
    // to_string promotes the unsigned char to int, so 200 is logged as a number and not as a
    // character.
    void Three(unsigned char a, int b, Target* c) {
        log.push_back("three " + std::to_string(a) + " " + std::to_string(b) + (c == this ? " self" : " other"));
    }
    void Four(int a, int b, int c, Target* d) {
        log.push_back("four " + std::to_string(a) + std::to_string(b) + std::to_string(c) + (d ? " action" : " null"));
    }
    void Five(int a, int b, Vector v, int c, Target* d) {
        log.push_back("five " + std::to_string(a) + std::to_string(b) + " " + Text(v) + " " + std::to_string(c) +
                      (d ? " action" : " null"));
    }
    // The const reference parameter is the delicate one: the pack has to store a value for it, not
    // the reference.
    void Moved(Target*, const Vector& from, Vector to, Target*) { log.push_back("move " + Text(from) + " " + Text(to)); }
    int Answer(int a) {
        log.push_back("answer " + std::to_string(a));
        return a * 2;
    }
    // Taking the argument by value makes one more copy, which lives only for the length of the
    // call.
    void Keep(Counted c) { log.push_back("counted " + std::to_string(c.value)); }

    static std::string Text(const Vector& v) {
        return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) + "," +
               std::to_string(static_cast<int>(v.z));
    }
};

TEST(FuncP, BaseCallDoesNothing) {
    std::unique_ptr<TFuncP> plain(new TFuncP);
    plain->Call();
    SUCCEED();
}

// The digit in a class name counts its template arguments: object type, result type, then the
// parameters. P3 therefore takes one parameter and P7 five.
TEST(FuncP, EveryArityCallsItsMemberWithTheValuesInOrder) {
    Target target, other;
    std::vector<std::unique_ptr<TFuncP>> steps;
    steps.emplace_back(new TBMemFuncP2<Target, void>(&target, &Target::None));
    steps.emplace_back(new TBMemFuncP3<Target, void, int>(&target, &Target::One, 7));
    steps.emplace_back(new TBMemFuncP4<Target, void, int, const char*>(&target, &Target::Two, 8, "b"));
    // 200 would turn negative in a signed char, and &other differs from the called object, so the
    // log shows both values arriving unchanged.
    steps.emplace_back(new TBMemFuncP5<Target, void, unsigned char, int, Target*>(&target, &Target::Three, 200, -1,
                                                                                 &other));
    steps.emplace_back(new TBMemFuncP6<Target, void, int, int, int, Target*>(&target, &Target::Four, 1, 2, 3, nullptr));
    steps.emplace_back(new TBMemFuncP7<Target, void, int, int, Vector, int, Target*>(
        &target, &Target::Five, 4, 5, Vector(6, 7, 8), 9, &other));
    steps.emplace_back(new TBMemFuncP3<Target, int, int>(&target, &Target::Answer, 21));  // result dropped
    for (auto& step : steps) step->Call();
    steps[1]->Call();  // a step can run again
    EXPECT_EQ(target.log, (std::vector<std::string>{"none", "one 7", "two 8 b", "three 200 -1 other", "four 123 null",
                                                    "five 45 6,7,8 9 action", "answer 21", "one 7"}));
    EXPECT_TRUE(other.log.empty());
}

TEST(FuncP, PacksHoldTheObjectAndArgumentsWithTheirCount) {
    Target target;
    TBMemFuncP2<Target, void> none(&target, &Target::None);
    // The object itself counts as the first entry, so a call without arguments has a count of 1
    // and one with five arguments has 6.
    EXPECT_EQ(none.Params()->m_nCount, 1);
    EXPECT_EQ(none.Params()->m_p1, &target);
    TBMemFuncP7<Target, void, int, int, Vector, int, Target*> five(&target, &Target::Five, 1, 2, Vector(3, 4, 5), 6,
                                                                   nullptr);
    EXPECT_EQ(five.Params()->m_nCount, 6);
    // Arguments start at m_p2, which puts the third one, the vector, in m_p4.
    EXPECT_EQ(five.Params()->m_p4, Vector(3, 4, 5));
    EXPECT_EQ(five.Params()->m_p6, nullptr);
}

TEST(FuncP, AVectorArgumentKeepsItsRecordedValue) {
    Target target;
    Vector from(1, 2, 3), to(4, 5, 6);
    std::unique_ptr<TFuncP> undo(new TBMemFuncP6<Target, void, Target*, const Vector&, Vector, Target*>(
        &target, &Target::Moved, nullptr, to, from, nullptr));
    std::unique_ptr<TFuncP> redo(new TBMemFuncP6<Target, void, Target*, const Vector&, Vector, Target*>(
        &target, &Target::Moved, nullptr, from, to, nullptr));
    // Both variables are overwritten after recording. A pack that kept references would now replay
    // -1 and -2.
    from = Vector(-1, -1, -1);
    to = Vector(-2, -2, -2);
    {
        Vector scratch(9, 9, 9);  // a value from a scope that has ended by the call
        // This replaces the first undo step, so its 4,5,6 to 1,2,3 move never reaches the log.
        undo.reset(new TBMemFuncP6<Target, void, Target*, const Vector&, Vector, Target*>(
            &target, &Target::Moved, nullptr, scratch, Vector(4, 5, 6), nullptr));
    }
    undo->Call();
    redo->Call();
    EXPECT_EQ(target.log, (std::vector<std::string>{"move 9,9,9 4,5,6", "move 1,2,3 4,5,6"}));
}

TEST(FuncP, SetParamsTwiceKeepsOnlyTheNewPack) {
    Target target;
    // The counter is static, so it is reset before the first copy is made.
    Counted::live = 0;
    {
        auto* step = new TBMemFuncP3<Target, void, Counted>(&target, &Target::Keep, Counted(1));
        EXPECT_EQ(Counted::live, 1);  // the pack's copy only
        // Each call has to free the previous pack. If it did not, live would be 3 after the second
        // one.
        step->SetParams(&target, Counted(2));
        step->SetParams(&target, Counted(3));
        EXPECT_EQ(Counted::live, 1);
        step->Call();
        // Deleting through the base needs its destructor to be virtual, otherwise the pack would
        // not be released.
        TFuncP* asBase = step;
        delete asBase;  // the concrete destructor frees the pack
    }
    EXPECT_EQ(Counted::live, 0);
    // Only the last pack was run: SetParams replaces the arguments without calling the member.
    EXPECT_EQ(target.log, (std::vector<std::string>{"counted 3"}));
}

}  // namespace
