#pragma once
// Character sprites: one-character text sprites the script manages by
// handle, each with its own style and placement, saved into a script int
// array and restored from one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/ivmvalue.h"
#include "sprite/core/sprite_manager.h"

namespace dravel {

// What a character sprite asks of the engine: the validating sprite
// operations, a free number and the text-sprite function.
class CharSpriteHost {
public:
    virtual ~CharSpriteHost() = default;
    virtual int32_t GetUnusedNumber(int32_t first) = 0;
    virtual void SetCurrentTextStyle(const TextStyle& style) = 0;
    virtual bool SetTextSprite(int32_t n, const std::string& character) = 0;
    virtual bool Delete(int32_t n) = 0;
    virtual bool SetPos(int32_t n, int32_t x, int32_t y) = 0;
    virtual bool SetZ(int32_t n, int32_t z) = 0;
    virtual bool SetBlendRate(int32_t n, int32_t rate) = 0;
    virtual bool Show(int32_t n, bool show) = 0;
};

// The host of the program: the current engine object.
CharSpriteHost& EngineCharSpriteHost();

bool operator==(const TextStyle& a, const TextStyle& b);

class CharSprite {
public:
    explicit CharSprite(CharSpriteHost& host) : host_(&host) {}
    ~CharSprite() = default;

    void Reset();
    void Set(const std::string& text, const TextStyle& style);
    void Rebuild();
    void SetPos(int32_t x, int32_t y);
    void SetZ(int32_t z);
    void SetAlphaRate(int32_t a);
    void SetShow(bool show);
    static TextStyle ReadStyle(IVMStruct* s);

    int32_t firstNumber = 2000;
    std::string text;
    TextStyle style;
    int32_t x = 0, y = 0;
    int32_t z = 0;
    int32_t alphaRate = 255;
    bool show = true;
    int32_t number = -1;
    // Whether number is a sprite this character sprite made. A loaded one
    // keeps its saved number for the next save but owns no sprite: another
    // sprite may have that number by now.
    bool ownsSprite = false;

private:
    void Build(const std::string& text, const TextStyle& style);

    CharSpriteHost* host_;
};

class CharSpriteTable {
public:
    explicit CharSpriteTable(CharSpriteHost& host = EngineCharSpriteHost()) : host_(&host) {}
    ~CharSpriteTable() { Clear(); }
    CharSpriteTable(const CharSpriteTable&) = delete;
    CharSpriteTable& operator=(const CharSpriteTable&) = delete;

    int CreateHandle();
    bool ReleaseHandle(int h);
    void Clear();
    void Rebuild();
    bool Save(IVMArray* array);
    bool Load(IVMArray* array);
    // The character sprite of a handle; null outside the table or for an empty slot.
    CharSprite* At(int h);
    size_t Size() const { return slots_.size(); }
    // Frees every record without touching the engine (its sprites go with the manager).
    void Forget() { slots_.clear(); }

private:
    CharSpriteHost* host_;
    std::vector<std::unique_ptr<CharSprite>> slots_;
};

}  // namespace dravel
