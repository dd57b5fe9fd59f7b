#pragma once
// Counted references for the IInterface family: Ref<T> holds one reference
// and gives it back when it goes, so no early return leaks one; RefCounted is
// the one counting base for implementations.
#include <atomic>
#include <cstddef>
#include <utility>

#include "include/interface.h"

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes over a reference the caller already owns (a fresh object, an out-parameter).
    static Ref Adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    // Adds a reference of its own to an object someone else keeps.
    static Ref Share(T* p) {
        if (p) p->AddRef();
        return Adopt(p);
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ref(Ref<U>&& o) noexcept : p_(o.Detach()) {}
    Ref& operator=(const Ref& o) {
        Ref(o).Swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).Swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~Ref() { Reset(); }

    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    // Gives the reference to the caller (returning it across an interface).
    T* Detach() { return std::exchange(p_, nullptr); }
    // For out-parameters: releases what is held and lends the slot.
    T** Put() {
        Reset();
        return &p_;
    }
    void Swap(Ref& o) noexcept { std::swap(p_, o.p_); }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> MakeRef(A&&... a) {
    return Ref<T>::Adopt(new T(std::forward<A>(a)...));
}

// Base for an implementation of one IInterface-derived interface I: the count
// starts at 1 (the creator's reference) and the object deletes itself at 0.
template <class I>
class RefCounted : public I {
public:
    int AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    int Release() override {
        int n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (n == 0) delete this;
        return n;
    }
    int RefCount() const { return count_.load(std::memory_order_relaxed); }

protected:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

private:
    std::atomic<int> count_{1};
};
