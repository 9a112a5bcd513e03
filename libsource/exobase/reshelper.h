// CResHelper: the typed holder of one resource of one class and type id. A
// class that uses one resource derives from its holder; the holder binds a
// name to the one shared object of that name and type and owns one object
// reference on it. It never demands: the deriving class does.
#pragma once

#include <cstdint>

#include "exobase/exoresman.h"
#include "exobase/exostring.h"
#include "exobase/res.h"

template <class ResClass, uint16_t ResType>
class CResHelper {
public:
    static constexpr uint16_t kResType = ResType;

    explicit CResHelper(const CResRef& name = CResRef(), bool request = false) { SetResRef(name, request); }

    virtual ~CResHelper() {
        if (m_pRes != nullptr && !m_cResRef.IsEmpty()) {
            if (m_bRequest) {
                m_pRes->CancelRequest();
                m_bRequest = 0;
            }
            LetGo();
        }
    }

    CResHelper(const CResHelper&) = delete;
    CResHelper& operator=(const CResHelper&) = delete;

    // Binds the holder to another name; the same name (ignoring case) changes
    // nothing and an empty name lets go. A name that no source holds gives an
    // unbound object whose demands fail.
    void SetResRef(const CResRef& name, bool request = false) {
        if (name == m_cResRef) return;
        if (m_pRes != nullptr && !m_cResRef.IsEmpty()) {
            if (m_bRequest) m_pRes->CancelRequest();
            LetGo();
            m_pRes = nullptr;
        }
        if (name.IsEmpty()) {
            m_pRes = nullptr;
            m_cResRef = CResRef();
            return;
        }
        m_pRes = Acquire(name);
        if (request) {
            m_bRequest = 1;
            m_pRes->Request();
        }
        m_cResRef = name;
    }

    ResClass* GetRes() const { return m_pRes; }
    const CResRef& GetResRef() const { return m_cResRef; }

    int32_t m_bRequest = 0;  // set once a binding asked for a request
    ResClass* m_pRes = nullptr;  // the object; one object reference is ours
    CResRef m_cResRef;

private:
    // Gives our object reference back. The manager frees an object nobody holds; without one
    // (there was none when the object was made, or it went first and left the object to its
    // holders) the last holder frees it, unless a caller owns it.
    void LetGo() {
        if (g_pExoResMan != nullptr) {
            g_pExoResMan->ReleaseResObject(m_pRes);
        } else if (m_pRes->m_nRefs > 1) {
            --m_pRes->m_nRefs;
        } else if (m_pRes->IsCallerOwned()) {
            m_pRes->m_nRefs = 0;
        } else {
            delete m_pRes;
        }
    }

    static ResClass* Acquire(const CResRef& name) {
        if (g_pExoResMan != nullptr) {
            if (CRes* bound = g_pExoResMan->GetResObject(name, ResType)) {
                // Two holder classes may share a type (bmp, ini); an object of
                // another class is never used as ours. Ours then reads by name, bound to
                // no entry, so that it reads the resource and never outlives the entry.
                if (ResClass* typed = dynamic_cast<ResClass*>(bound)) return typed;
                g_pExoResMan->ReleaseResObject(bound);
                ResClass* made = Made();
                g_pExoResMan->ReadByName(made, name, ResType);
                return made;
            }
        }
        ResClass* fresh = Made();
        if (g_pExoResMan != nullptr) g_pExoResMan->SetResObject(name, ResType, fresh);
        return fresh;
    }

    // An object the holder makes belongs to the manager (or, without one, to its holders), also
    // where the class's constructor marks its objects as a caller's own.
    static ResClass* Made() {
        ResClass* made = new ResClass();
        made->SetCallerOwned(false);
        return made;
    }
};
