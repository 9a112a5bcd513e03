#pragma once

// Bound calls: a heap object that remembers an object, one of its member
// functions and the arguments for it, and makes the call later through
// TFuncP::Call. Undo and redo steps and after-render callbacks are of this
// kind. Functors are made with new, handed over by pointer and deleted by
// their holder through a TFuncP pointer; they are never copied.
//
// TBMemFuncPk<C, R, A...> binds a member R (C::*)(A...) of C; the digit k counts
// every template argument, so it takes k - 2 member arguments. Its parameter
// pack is a TFParams(k-1) of the C pointer and the member arguments, stored by
// value (a reference parameter still stores a value: a step never points at
// the recording call's stack).

#include <cstdint>
#include <type_traits>
#include <utility>

class TFuncP {
public:
    TFuncP() = default;
    TFuncP(const TFuncP&) = delete;
    TFuncP& operator=(const TFuncP&) = delete;

    // Runs the bound call; the base does nothing.
    virtual void Call() {}
    virtual ~TFuncP() = default;
};

// The number of values of a pack; the packs below add the values in order, the
// first always the object whose member is called.
struct TFParams {
    int32_t m_nCount = 0;
};

template <class A1>
struct TFParams1 : TFParams {
    explicit TFParams1(A1 a1) : m_p1(std::move(a1)) { m_nCount = 1; }
    template <class F>
    void Apply(F&& f) {
        f(m_p1);
    }
    A1 m_p1;
};

template <class A1, class A2>
struct TFParams2 : TFParams {
    TFParams2(A1 a1, A2 a2) : m_p1(std::move(a1)), m_p2(std::move(a2)) { m_nCount = 2; }
    template <class F>
    void Apply(F&& f) {
        f(m_p1, m_p2);
    }
    A1 m_p1;
    A2 m_p2;
};

template <class A1, class A2, class A3>
struct TFParams3 : TFParams {
    TFParams3(A1 a1, A2 a2, A3 a3) : m_p1(std::move(a1)), m_p2(std::move(a2)), m_p3(std::move(a3)) {
        m_nCount = 3;
    }
    template <class F>
    void Apply(F&& f) {
        f(m_p1, m_p2, m_p3);
    }
    A1 m_p1;
    A2 m_p2;
    A3 m_p3;
};

template <class A1, class A2, class A3, class A4>
struct TFParams4 : TFParams {
    TFParams4(A1 a1, A2 a2, A3 a3, A4 a4)
        : m_p1(std::move(a1)), m_p2(std::move(a2)), m_p3(std::move(a3)), m_p4(std::move(a4)) {
        m_nCount = 4;
    }
    template <class F>
    void Apply(F&& f) {
        f(m_p1, m_p2, m_p3, m_p4);
    }
    A1 m_p1;
    A2 m_p2;
    A3 m_p3;
    A4 m_p4;
};

template <class A1, class A2, class A3, class A4, class A5>
struct TFParams5 : TFParams {
    TFParams5(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5)
        : m_p1(std::move(a1)), m_p2(std::move(a2)), m_p3(std::move(a3)), m_p4(std::move(a4)), m_p5(std::move(a5)) {
        m_nCount = 5;
    }
    template <class F>
    void Apply(F&& f) {
        f(m_p1, m_p2, m_p3, m_p4, m_p5);
    }
    A1 m_p1;
    A2 m_p2;
    A3 m_p3;
    A4 m_p4;
    A5 m_p5;
};

template <class A1, class A2, class A3, class A4, class A5, class A6>
struct TFParams6 : TFParams {
    TFParams6(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6)
        : m_p1(std::move(a1)),
          m_p2(std::move(a2)),
          m_p3(std::move(a3)),
          m_p4(std::move(a4)),
          m_p5(std::move(a5)),
          m_p6(std::move(a6)) {
        m_nCount = 6;
    }
    template <class F>
    void Apply(F&& f) {
        f(m_p1, m_p2, m_p3, m_p4, m_p5, m_p6);
    }
    A1 m_p1;
    A2 m_p2;
    A3 m_p3;
    A4 m_p4;
    A5 m_p5;
    A6 m_p6;
};

namespace funcp_internal {

// What the member functors share: the member, the owned pack, SetParams and
// the call. Pack is the TFParams template of the C pointer and the arguments.
template <class Pack, class C, class R, class... A>
class TBMemFunc : public TFuncP {
public:
    using Member = R (C::*)(A...);

    TBMemFunc(C* object, Member member, std::remove_cvref_t<A>... args) : m_pMember(member) {
        SetParams(object, std::move(args)...);
    }
    ~TBMemFunc() override { delete m_pParams; }

    // Replaces the pack with a new one holding these values.
    void SetParams(C* object, std::remove_cvref_t<A>... args) {
        delete m_pParams;
        m_pParams = nullptr;
        m_pParams = new Pack(object, std::move(args)...);
    }

    // The member on the stored object with the stored values; a result is dropped.
    void Call() override {
        if (m_pParams == nullptr) return;
        Member member = m_pMember;
        m_pParams->Apply([member](C* object, auto&... values) { (void)(object->*member)(values...); });
    }

    const Pack* Params() const { return m_pParams; }

private:
    Member m_pMember;
    Pack* m_pParams = nullptr;  // owned
};

}  // namespace funcp_internal

template <class C, class R>
class TBMemFuncP2 : public funcp_internal::TBMemFunc<TFParams1<C*>, C, R> {
public:
    using funcp_internal::TBMemFunc<TFParams1<C*>, C, R>::TBMemFunc;
};

template <class C, class R, class A1>
class TBMemFuncP3
    : public funcp_internal::TBMemFunc<TFParams2<C*, std::remove_cvref_t<A1>>, C, R, A1> {
public:
    using funcp_internal::TBMemFunc<TFParams2<C*, std::remove_cvref_t<A1>>, C, R, A1>::TBMemFunc;
};

template <class C, class R, class A1, class A2>
class TBMemFuncP4
    : public funcp_internal::TBMemFunc<TFParams3<C*, std::remove_cvref_t<A1>, std::remove_cvref_t<A2>>, C, R, A1,
                                       A2> {
public:
    using funcp_internal::TBMemFunc<TFParams3<C*, std::remove_cvref_t<A1>, std::remove_cvref_t<A2>>, C, R, A1,
                                    A2>::TBMemFunc;
};

template <class C, class R, class A1, class A2, class A3>
class TBMemFuncP5
    : public funcp_internal::TBMemFunc<
          TFParams4<C*, std::remove_cvref_t<A1>, std::remove_cvref_t<A2>, std::remove_cvref_t<A3>>, C, R, A1, A2, A3> {
public:
    using funcp_internal::TBMemFunc<
        TFParams4<C*, std::remove_cvref_t<A1>, std::remove_cvref_t<A2>, std::remove_cvref_t<A3>>, C, R, A1, A2,
        A3>::TBMemFunc;
};

template <class C, class R, class A1, class A2, class A3, class A4>
class TBMemFuncP6
    : public funcp_internal::TBMemFunc<TFParams5<C*, std::remove_cvref_t<A1>, std::remove_cvref_t<A2>,
                                                 std::remove_cvref_t<A3>, std::remove_cvref_t<A4>>,
                                       C, R, A1, A2, A3, A4> {
public:
    using funcp_internal::TBMemFunc<TFParams5<C*, std::remove_cvref_t<A1>, std::remove_cvref_t<A2>,
                                              std::remove_cvref_t<A3>, std::remove_cvref_t<A4>>,
                                    C, R, A1, A2, A3, A4>::TBMemFunc;
};

template <class C, class R, class A1, class A2, class A3, class A4, class A5>
class TBMemFuncP7
    : public funcp_internal::TBMemFunc<TFParams6<C*, std::remove_cvref_t<A1>, std::remove_cvref_t<A2>,
                                                 std::remove_cvref_t<A3>, std::remove_cvref_t<A4>,
                                                 std::remove_cvref_t<A5>>,
                                       C, R, A1, A2, A3, A4, A5> {
public:
    using funcp_internal::TBMemFunc<TFParams6<C*, std::remove_cvref_t<A1>, std::remove_cvref_t<A2>,
                                              std::remove_cvref_t<A3>, std::remove_cvref_t<A4>,
                                              std::remove_cvref_t<A5>>,
                                    C, R, A1, A2, A3, A4, A5>::TBMemFunc;
};
