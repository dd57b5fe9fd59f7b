#pragma once
// The movie archive of the parts engine: "<game folder><code name without
// extension>ZFF.zfa", whose entries are movie files that the ZFF decoder
// unscrambles; in debug mode a loose file of the movie's name comes first.
#include <cstdint>
#include <string>
#include <vector>

#include "include/ref.h"
#include "include/zfa.h"
#include "include/zff.h"
#include "parts/flash/flash_services.h"

namespace fenna {

class FlashArchive final : public FlashMovieSource {
public:
    FlashArchive() = default;
    ~FlashArchive() override { Release(); }
    FlashArchive(const FlashArchive&) = delete;
    FlashArchive& operator=(const FlashArchive&) = delete;

    // (Re)creates the loader and the decoder and opens the archive; a missing
    // archive is no failure, missing main-system services are.
    bool Open();
    void Release();
    bool LoadMovie(const std::string& name, std::vector<uint8_t>* bytes) override;

    IZFALoader* Loader() const { return loader_.Get(); }
    IDecodeZFF* Decoder() const { return decoder_.Get(); }

private:
    Ref<IZFALoader> loader_;
    Ref<IDecodeZFF> decoder_;
};

}  // namespace fenna
