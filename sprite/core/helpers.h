#pragma once
// Small classes and shared functions of the sprite engine: the services handed
// to draw plug-ins, the error reporter, an integer array, a timer wrapper, a
// text wrapper, rectangle clipping and colour helpers.
#include <cstdint>
#include <string>
#include <vector>

#include "include/drawpluginmanager.h"
#include "include/istring.h"
#include "include/ivm.h"
#include "include/ref.h"
#include "include/sprite_rasterizer.h"
#include "include/window_services.h"
#include "sprite/core/sprite.h"

namespace dravel {

class CSpriteManager;

// Every message of the engine: the machine's error dialog once the engine has
// the machine, the program's error box before. The text is shown as it stands.
class CErrorMessage : public RefCounted<IInterface> {
public:
    void SetVM(IVM* vm) { vm_ = vm; }
    void Report(const char* text);

private:
    IVM* vm_ = nullptr;
};

class CGetSurface : public RefCounted<IChangeNumToISurface2> {
public:
    CGetSurface(CSpriteManager* manager, CErrorMessage* reporter);
    ~CGetSurface() override;
    ISurface* Change(int32_t number) override;
    ISurface* ChangeForRead(int32_t number) override;

private:
    ISurface* Refuse(int32_t number);
    CSpriteManager* manager_;
    CErrorMessage* reporter_;
};

// The whole main surface is presented every frame, so there is nothing to record.
class CAddInvalidateRect : public RefCounted<IAddInvalidateRect> {
public:
    void Add(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
};

class IIntArray : public IInterface {
public:
    virtual int* At(int i) = 0;
    virtual int* Data() = 0;
    virtual void ShrinkToFit() = 0;
    virtual void Clear() = 0;
    virtual bool Empty() = 0;
    virtual int* Begin() = 0;
    virtual int* End() = 0;  // the last element, not one past it
    virtual void PopBack() = 0;
    virtual void PushBack(int v) = 0;
    virtual int Size() = 0;
    virtual void Resize(int n) = 0;
    virtual int Capacity() = 0;
    virtual void Reserve(int n) = 0;
    virtual void Sort() = 0;
protected:
    ~IIntArray() = default;
};

class CIntArray : public RefCounted<IIntArray> {
public:
    int* At(int i) override { return i >= 0 && i < Size() ? &v_[size_t(i)] : nullptr; }
    int* Data() override { return v_.empty() ? nullptr : v_.data(); }
    void ShrinkToFit() override { v_.shrink_to_fit(); }
    void Clear() override { v_.clear(); }
    bool Empty() override { return v_.empty(); }
    int* Begin() override { return Data(); }
    int* End() override { return v_.empty() ? nullptr : &v_.back(); }
    void PopBack() override {
        if (!v_.empty()) v_.pop_back();
    }
    void PushBack(int v) override { v_.push_back(v); }
    int Size() override { return int(v_.size()); }
    void Resize(int n) override { v_.resize(n > 0 ? size_t(n) : 0, 0); }
    int Capacity() override { return int(v_.capacity()); }
    void Reserve(int n) override {
        if (n > 0) v_.reserve(size_t(n));
    }
    void Sort() override;

private:
    std::vector<int> v_;
};

class CTimer : public RefCounted<IInterface>, public ITimer {
public:
    explicit CTimer(ITimer* system) : system_(system) {}
    void Reset() override {
        if (system_) base_ = system_->Get();
    }
    uint32_t Get() override { return system_ ? system_->Get() - base_ : 0; }

private:
    ITimer* system_;
    uint32_t base_ = 0;
};

class CStringWrapper : public IString {
public:
    explicit CStringWrapper(std::string text = {}) : text_(std::move(text)) {}
    const char* Get() override { return text_.c_str(); }
    void Set(const char* text) override { text_ = text ? text : ""; }

private:
    std::string text_;
};

// Clips (dx, dy, w, h) with its source offset (sx, sy) to clip; true when something is left.
bool ClipToRect(const Rect& clip, int& dx, int& dy, int& sx, int& sy, int& w, int& h);
bool RectsOverlap(const Rect& a, const Rect& b);
QuadColor ClampColor(int r, int g, int b, int a);
uint32_t PackColor(const QuadColor& c);
void MatrixRotationZ(float out[16], float degrees);

}  // namespace dravel
