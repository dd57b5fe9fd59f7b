/*
 * Declares the command record and the sprite that replays it. The Add methods, AddCommand and
 * ClearCommands change commands_ alone; the image follows at the next Build. Type-independent
 * queries such as IsCreated and GetSpriteNumber answer from holder_, whose number is -1 while no
 * image exists.
 */
#pragma once
// The construction sprite (kind 9): an image the script draws by recording
// commands (create, fills, gradation, outline, text) and running them; the
// list stays, so a save keeps the commands and a load draws them again.
#include <memory>
#include <string>
#include <vector>

#include "include/parts_sprite.h"
#include "include/ref.h"
#include "parts/camera.h"
#include "parts/engine_fields.h"
#include "parts/sprite_holder.h"
#include "parts/sprite_look.h"
#include "parts/text_sprite.h"

namespace fenna {

// One record serves all the types, each using some of the fields and leaving the rest at their
// defaults. A record still at type -1 is skipped by Run and counts as success.
struct ConstructionCommand {
    // A save keeps the commands, so an existing number must keep its meaning.
    enum Type {
        kCreate = 0,
        kCreatePixelOnly = 1,
        kFill = 2,
        kFillAlphaColor = 3,
        kFillAMap = 4,
        kFillWithAlpha = 5,
        kDrawText = 6,
        kFillGradationHorizon = 7,
        kDrawRect = 8,
    };
    int type = -1;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int red = 0, green = 0, blue = 0;
    int alpha = 0;
    // The colour the gradation moves towards; red, green and blue hold the one it starts from.
    int red2 = 0, green2 = 0, blue2 = 0;
    int charSpace = 0;
    int lineSpace = 0;
    TextStyle textStyle;
    std::string text;
};

class CConstructionSprite final : public SpriteLook<CConstructionSprite> {
public:
    CConstructionSprite(EngineFields* engine, const Camera* camera);
    ~CConstructionSprite() override;

    void AddCreate(int w, int h);
    void AddCreatePixelOnly(int w, int h);
    void AddFill(int x, int y, int w, int h, int r, int g, int b);
    void AddFillAlphaColor(int x, int y, int w, int h, int r, int g, int b, int a);
    void AddFillAMap(int x, int y, int w, int h, int a);
    void AddFillWithAlpha(int x, int y, int w, int h, int r, int g, int b, int a);
    // The style's alphas are taken as 255.
    void AddDrawText(int x, int y, const std::string& text, const TextStyle& style, int charSpace, int lineSpace);
    void AddFillGradationHorizon(int x, int y, int w, int h, int r, int g, int b, int r2, int g2, int b2);
    void AddDrawRect(int x, int y, int w, int h, int r, int g, int b);
    // Any recorded command as it stands (a save's load appends these).
    void AddCommand(const ConstructionCommand& c) { commands_.push_back(c); }
    // The image stays, and a Build on the emptied list keeps it as well.
    void ClearCommands() { commands_.clear(); }
    const std::vector<ConstructionCommand>& Commands() const { return commands_; }
    // Runs every command; false when any failed.
    bool Build();

    int GetType() override { return kKindConstruction; }
    void SetTransform(int x, int y, int originMode, float magX, float magY, float rotX, float rotY,
                      float rotZ) override;
    bool IsCreated() override { return holder_.number != -1; }
    int GetSpriteNumber() override { return holder_.number; }
    // Appends -1 too when there is no image, unlike EachSprite, which then calls nothing.
    void GetSpriteNumbers(std::vector<int>& out) override { out.push_back(holder_.number); }
    bool IsPtIn(int x, int y, bool pixelDecide) override { return holder_.IsPtIn(x, y, pixelDecide); }
    void Step(int) override {}
    // Thumbnail settings have no effect on this sprite; true keeps a caller from taking that as a
    // failure.
    bool SetThumbnailReductionSize(int) override { return true; }
    bool SetThumbnailMode(bool) override { return true; }

private:
    // Lets the base template reach the private EachSprite.
    friend class SpriteLook<CConstructionSprite>;
    template <class F>
    void EachSprite(F f) {
        if (holder_.number != -1) f(holder_.number);
    }
    bool Run(const ConstructionCommand& c);
    bool CreatePixelOnly(int w, int h);
    bool DrawText(const ConstructionCommand& c);

    // Not owned; SetTransform reads through it, so the camera must outlive the sprite.
    const Camera* camera_;
    // Holds the sprite being drawn on; the destructor releases it.
    SpriteHolder holder_;
    std::vector<ConstructionCommand> commands_;
    // Null until a placement is scaled or turned, and dropped again by a Build that has commands
    // to run.
    std::unique_ptr<PlacementCache> placement_;
};

}  // namespace fenna
