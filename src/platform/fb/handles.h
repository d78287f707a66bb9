// Owners of Firebird OO API interfaces and the status check; private to the access layer.
#pragma once

#include <firebird/Interface.h>

#include <memory>
#include <utility>

#include "platform/classic_locale.h"

namespace fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();

// Gives the client library's status object back for the next Status of the thread to reuse,
// or disposes of it when one is already kept.
struct StatusDisposer {
    void operator()(Firebird::IStatus* s) const;
};

// One status object per call site; check() turns a failed call into fb::Error. Every call
// into Firebird takes one, so the status also keeps the "C" locale for as long as it lives.
// Making and freeing the client's status object costs about as much as binding a statement's
// values, so the last one given back on the thread is kept for the next Status.
class Status {
public:
    Status();
    Firebird::CheckStatusWrapper* get() { return &m_wrapper; }
    void check();  // throws fb::Error when the last call failed, then clears the status
    bool failed() const;
    void clear() { m_wrapper.init(); }

private:
    ClassicLocale m_locale;  // first: it must cover getting the status and outlive disposing it
    std::unique_ptr<Firebird::IStatus, StatusDisposer> m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Move-only owner of a reference-counted interface. Our Firebird 3 client releases the
// interface itself when detach, commit, rollback, close or free succeed: callers then
// forget() the pointer, and release() runs only for objects left unfinished.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }
    ~Ref() { reset(); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void forget() { m_p = nullptr; }
    void reset(T* p = nullptr) {
        if (m_p) {
            ClassicLocale locale;  // releasing an unfinished attachment still works in the engine
            m_p->release();
        }
        m_p = p;
    }

private:
    T* m_p = nullptr;
};

}  // namespace fb::detail
