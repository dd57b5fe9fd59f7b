/*
 * Finds CG images by name or number in opened archives and, in debug mode, among loose files, and
 * decodes them to surfaces. Init starts from a clean state, takes the services it needs and opens
 * the game's main archive; most calls fail until it has succeeded. LoadSurface asks the cache,
 * then the loose files, then the archives, while GetData and ProbeData see archives only. Archives
 * are walked from the last opened to the first, so later ones override earlier ones. Surfaces and
 * data blocks are returned with a reference that the caller must release.
 */
#include "resources/cgmanager/cg_manager.h"

#include <new>

#include "base/fileutil.h"
#include "include/graph.h"
#include "base/pathutil.h"
#include "include/shell_services.h"
#include "include/sjis.h"
#include "base/strutil.h"
#include "base/usernotice.h"
#include "include/ref.h"

namespace cgmanager {
namespace {

CCGManager* g_manager = nullptr;
// When set, replaces the graph module as the place Init gets its pixel engine from. A change takes
// effect at the next Init.
PixelEngineSource g_pixelEngineSource = nullptr;

// Loose colour images are tried with these extensions, in this order.
const char* const kLooseExtensions[] = {"bmp", "jpg", "png"};

const char kOpenFailed[] = "CGZFAファイル【 %s 】の読み込みに失敗しました";
const char kNotRebuilt[] = "CGZFAファイル【 %s 】\nリビルドされていません";

// Text that does not parse as a decimal counts as number 0.
int32_t NumberOf(const char* name) {
    int32_t n = 0;
    if (!base::ParseDecimal(name, &n)) n = 0;
    return n;
}

// The byte of a pixel's alpha, wherever the surface keeps it.
uint8_t* AlphaAt(ISurface* s, int x, int y) {
    // Uses the separate alpha plane when the surface has one, otherwise the fourth byte of the
    // pixel.
    uint8_t* a = s->GetAMapAddress(x, y);
    return a ? a : s->GetPixelAddress(x, y) + 3;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        // The second byte of a Shift-JIS pair can fall in the A to Z range: 0x83 0x41 is one
        // katakana letter, and changing 0x41 would turn it into another. The pair is skipped
        // whole, once here and once by the loop.
        if (IsSjisLead(out[i])) {
            ++i;
            continue;
        }
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = char(out[i] - 'A' + 'a');
    }
    return out;
}

void SetPixelEngineSource(PixelEngineSource source) { g_pixelEngineSource = source; }

bool CreateComponent() {
    DestroyComponent();
    g_manager = new (std::nothrow) CCGManager;
    return true;
}

void DestroyComponent() {
    CCGManager* m = g_manager;
    // The global is cleared before the release, so nothing that runs during destruction can reach
    // the manager through GetManager. Someone else's reference can still keep the object alive.
    g_manager = nullptr;
    if (m) m->Release();
}

ICGManager* GetManager() { return g_manager; }

CCGManager::~CCGManager() { Reset(); }

int CCGManager::Release() {
    const int n = --refs_;
    if (n == 0) delete this;
    return n;
}

// Returns the manager to its state before Init, giving back each reference it took. Init uses it
// both to start over and to undo a partial start; the destructor uses it too.
void CCGManager::Reset() {
    initialised_ = false;
    SafeRelease(cache_);
    for (IZFALoader* a : archives_) a->Release();
    archives_.clear();
    SafeRelease(decoder_);
    SafeRelease(pixelEngine_);
    SafeRelease(factory_);
    debugMode_ = false;
    gameFolder_.clear();
    looseEnabled_ = false;
    looseColor_.clear();
    looseMask_.clear();
    results_.clear();
}

bool CCGManager::Init(IMainSystem* system, int64_t budget) {
    // A second Init starts over: what the first one opened and cached is let go.
    Reset();
    if (!system) return false;
    // Everything required is checked before the first AddRef, so the early returns up to here and
    // below have nothing to give back. The debug interface is optional, and its absence means
    // debug mode is off.
    IDecodeCG2* decoder = decodecg::GetDecoder();
    if (!decoder) return false;
    IInterface* engine = g_pixelEngineSource ? g_pixelEngineSource() : graph::GetInterface(IID_Graph3);
    ISurfaceFactory* factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    if (!engine || !factory) return false;
    auto* ini = static_cast<IOrvaneIni2*>(system->GetInterface(IID_OrvaneIni2));
    auto* path = static_cast<IOrvanePath*>(system->GetInterface(IID_OrvanePath));
    if (!ini || !path) return false;
    auto* debug = static_cast<IDebugMode*>(system->GetInterface(IID_DebugMode));
    debugMode_ = debug && debug->IsDebugMode();

    decoder->AddRef();
    decoder_ = decoder;
    engine->AddRef();
    pixelEngine_ = engine;
    factory->AddRef();
    factory_ = factory;
    const char* folder = path->GetGameFolder();
    gameFolder_ = folder ? folder : "";

    const char* codeName = ini->GetCodeName();
    // The folder and the name are joined with no separator added. A code name of Game gives
    // GameCG.zfa in the game folder.
    const std::string archivePath = gameFolder_ + base::RemoveExtension(codeName ? codeName : "") + "CG.zfa";
    // A missing main archive is no error: Init goes on with none open. One that fails to open is
    // reported and left out.
    if (base::IsFileExist(archivePath)) {
        auto a = Ref<IZFALoader>::Adopt(zfaloader::CreateInterface(IID_ZFALoader));
        if (!a) {
            Reset();
            return false;
        }
        if (!a->Open(archivePath.c_str())) {
            base::ShowErrorMessage(kOpenFailed, archivePath.c_str());
        } else {
            // Outside debug mode an archive that was not rebuilt is reported, and used all the same.
            if (!debugMode_ && !a->IsRebuilt()) base::ShowErrorMessage(kNotRebuilt, archivePath.c_str());
            archives_.push_back(a.Detach());
        }
    }

    cache_ = new (std::nothrow) CCGCache(factory_, pixelEngine_, budget);
    if (!cache_) {
        Reset();
        return false;
    }
    // Loose files are listed once, here, and only in debug mode, so a file added later is not
    // found until the next Init. Names are stored in lower case, and lookups must lower theirs in
    // the same way.
    looseEnabled_ = debugMode_;
    if (looseEnabled_) {
        std::vector<std::string> names;
        base::ListFilesInFolder("CG", &names);
        for (const auto& n : names) looseColor_.insert(LowerAscii(n));
        names.clear();
        base::ListFilesInFolder("CG\\SP", &names);
        for (const auto& n : names) looseMask_.insert(LowerAscii(n));
    }
    // Set last, so that calls guarded by this flag never work on a half-built manager.
    initialised_ = true;
    return true;
}

bool CCGManager::LoadArchive(const char* name) {
    if (!initialised_ || !name) return false;
    const std::string path = gameFolder_ + base::RemoveExtension(zfaloader::NormaliseName(name)) + ".zfa";
    if (!base::IsFileExist(path)) return false;
    auto a = Ref<IZFALoader>::Adopt(zfaloader::CreateInterface(IID_ZFALoader));
    if (!a) return false;
    if (!a->Open(path.c_str())) return base::ShowErrorMessage(kOpenFailed, path.c_str());
    // Stricter than Init: outside debug mode an archive that was not rebuilt is reported and not
    // added. Leaving here drops the loader's reference through Ref.
    if (!debugMode_ && !a->IsRebuilt()) return base::ShowErrorMessage(kNotRebuilt, path.c_str());
    // Appending puts the archive first in later searches, since they run from the back.
    archives_.push_back(a.Detach());
    return true;
}

// Each archive is tried by name and then by number before an older one is looked at, so a number
// match in a newer archive beats a name match in an older one. The outputs are written only on a
// match, and number only when the match was by number.
IZFALoader* CCGManager::FindArchive(const char* name, bool* byName, int32_t* number) {
    if (!name) return nullptr;
    const int32_t n = NumberOf(name);
    for (auto it = archives_.rbegin(); it != archives_.rend(); ++it) {
        if ((*it)->ExistByName(name)) {
            *byName = true;
            return *it;
        }
        if ((*it)->ExistByNumber(n)) {
            *byName = false;
            *number = n;
            return *it;
        }
    }
    return nullptr;
}

ISurface* CCGManager::LoadSurface(const char* name) {
    if (!initialised_ || !cache_ || !name) return nullptr;
    const std::string key(name);
    // Find has already added the caller's reference. The key is the name exactly as given, so two
    // spellings of one image are cached separately.
    if (ISurface* hit = cache_->Find(key)) return hit;
    if (ISurface* loose = LoadSurfaceFromFiles(name)) {
        // The cache takes its own reference and the one from loading goes to the caller. The key
        // has just missed, so it is not a duplicate.
        cache_->Insert(key, loose);
        return loose;
    }
    if (!decoder_) return nullptr;
    auto data = Ref<IMemory>::Adopt(GetData(name));
    if (!data) return nullptr;
    ICGSurface* s = decoder_->Decode(data->GetBuffer(), data->GetSize());
    // Failures are not cached; the next request for the name tries again.
    if (!s) return nullptr;
    cache_->Insert(key, s);
    return s;
}

ISurface* CCGManager::DecodeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    // The decoder takes a 32-bit size, so longer files are refused before the cast below.
    if (!decoder_ || !base::ReadFileToVector(path, &bytes) || bytes.empty() || bytes.size() > size_t(INT32_MAX))
        return nullptr;
    return decoder_->Decode(bytes.data(), int32_t(bytes.size()));
}

// Builds a new 32-bit surface with the colour of one image and the alpha of the other. Both must
// be 32-bit and equal in size, and the mask must have an alpha plane; otherwise the result is null
// and the inputs are unchanged.
ISurface* CCGManager::Merge(ISurface* color, ISurface* mask) {
    const int w = color->GetWidth(), h = color->GetHeight();
    if (color->GetBitsPerPixel() != 32 || mask->GetBitsPerPixel() != 32 || !color->HasPixel() || !mask->HasAMap() ||
        mask->GetWidth() != w || mask->GetHeight() != h || !factory_)
        return nullptr;
    ISurface* out = factory_->Create(w, h, 32);
    if (!out) return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = color->GetPixelAddress(x, y);
            uint8_t* o = out->GetPixelAddress(x, y);
            o[0] = c[0];
            o[1] = c[1];
            o[2] = c[2];
            *AlphaAt(out, x, y) = *AlphaAt(mask, x, y);
        }
    return out;
}

// Looks for one colour file and, if a mask of the given name is listed, joins the two. Found tells
// a file that failed to load from no file at all, which the caller needs to decide whether to try
// another name.
ISurface* CCGManager::LoadLoose(const std::string& stem, const std::string& maskName, bool* found) {
    *found = false;
    for (const char* ext : kLooseExtensions) {
        const std::string file = LowerAscii(base::FormatString("%s.%s", stem.c_str(), ext));
        if (!looseColor_.count(file)) continue;
        // The first extension present decides, even when that file does not load.
        *found = true;
        auto color = Ref<ISurface>::Adopt(DecodeFile("cg\\" + file));
        if (!color) return nullptr;
        const std::string mask = LowerAscii(maskName);
        // Without a mask the colour surface is returned as decoded; Detach hands its reference to
        // the caller.
        if (!looseMask_.count(mask)) return color.Detach();
        auto alpha = Ref<ISurface>::Adopt(DecodeFile("cg\\sp\\" + mask));
        // A listed mask that cannot be decoded or does not fit fails the whole load instead of
        // giving the plain colour image.
        return alpha ? Merge(color.Get(), alpha.Get()) : nullptr;
    }
    return nullptr;
}

ISurface* CCGManager::LoadSurfaceFromFiles(const char* name) {
    if (!initialised_ || !looseEnabled_ || !name) return nullptr;
    bool found = false;
    ISurface* s = LoadLoose(name, base::FormatString("%s.bmp", name), &found);
    // A file under the given name settles the matter, even with a null result. LoadSurface then
    // falls back to the archives.
    if (found) return s;
    const int32_t n = NumberOf(name);
    // The second try uses the number padded to five digits: 12 looks for CG00012.bmp, then .jpg,
    // then .png, with the mask CG00012.bmp.
    return LoadLoose(base::FormatString("CG%05d", n), base::FormatString("CG%05d.bmp", n), &found);
}

bool CCGManager::LooseHas(const std::string& stem) const {
    for (const char* ext : kLooseExtensions)
        if (looseColor_.count(LowerAscii(base::FormatString("%s.%s", stem.c_str(), ext)))) return true;
    return false;
}

bool CCGManager::Exists(const char* name) {
    if (!initialised_ || !name) return false;
    bool byName = false;
    int32_t number = 0;
    if (FindArchive(name, &byName, &number)) return true;
    if (!looseEnabled_) return false;
    // Checks the same two name forms as LoadSurfaceFromFiles. It looks at the listing only, so
    // true does not promise that the file decodes.
    return LooseHas(name) || LooseHas(base::FormatString("CG%05d", NumberOf(name)));
}

IMemory* CCGManager::GetData(const char* name) {
    if (!initialised_) return nullptr;
    bool byName = false;
    int32_t number = 0;
    IZFALoader* a = FindArchive(name, &byName, &number);
    if (!a) return nullptr;
    // The entry is loaded the way it was matched, by name or by number.
    return byName ? a->LoadByName(name) : a->LoadByNumber(number);
}

ISurface* CCGManager::LoadSurfaceFromPath(const char* path) {
    if (!initialised_ || !path) return nullptr;
    // Goes past the cache: each call reads and decodes the file again.
    return DecodeFile(path);
}

int32_t CCGManager::ProbeData(const char* name) {
    // Before Init there is nothing to probe: "none", not the code of a format.
    if (!initialised_ || !decoder_) return kCGFormatUnknown;
    auto data = Ref<IMemory>::Adopt(GetData(name));
    if (!data) return kCGFormatUnknown;
    return decoder_->GetFormat(data->GetBuffer(), data->GetSize());
}

int32_t CCGManager::GetCountOfDataFromArchive() {
    int64_t total = 0;
    for (IZFALoader* a : archives_) total += a->GetCount();
    // Summed in 64 bits and capped, so many archives cannot turn the count negative.
    return int32_t(total > INT32_MAX ? INT32_MAX : total);
}

std::string CCGManager::GetTitleByIndexFromArchive(int32_t index) {
    if (index < 0) return std::string();
    // The index runs on across archives, newest first. With 3 entries in the newest and 5 in the
    // next, index 4 becomes 4 - 3 = 1 in the second.
    int64_t i = index;
    for (auto it = archives_.rbegin(); it != archives_.rend(); ++it) {
        const int32_t count = (*it)->GetCount();
        if (i < count) {
            const char* name = (*it)->GetNameByIndex(int32_t(i));
            return name ? base::RemoveExtension(name) : std::string();
        }
        i -= count;
    }
    return std::string();
}

// Replaces the result list with the titles that match and returns their number. Both sides are
// normalised for the comparison, but the stored title is the archive's name without its extension.
int32_t CCGManager::Search(const char* text, Match how) {
    // Reset empties the archives and the results together, so with no archive there are no old
    // results to clear.
    if (archives_.empty()) return 0;
    results_.clear();
    const std::string wanted = text ? text : "";
    const std::string key = zfaloader::NormaliseName(wanted.c_str());
    for (auto it = archives_.rbegin(); it != archives_.rend(); ++it) {
        const int32_t count = (*it)->GetCount();
        for (int32_t i = 0; i < count; ++i) {
            const char* name = (*it)->GetNameByIndex(i);
            const std::string title = name ? base::RemoveExtension(name) : std::string();
            // Empty or null text lists every title, whichever way of matching was asked for.
            if (wanted.empty()) {
                results_.push_back(title);
                continue;
            }
            const std::string t = zfaloader::NormaliseName(title.c_str());
            // Also protects the suffix case below, where the unsigned subtraction would wrap for a
            // title shorter than the key.
            if (t.size() < key.size()) continue;
            bool hit = false;
            switch (how) {
                case Match::Anywhere: hit = t.find(key) != std::string::npos; break;
                case Match::Prefix: hit = t.compare(0, key.size(), key) == 0; break;
                // For a title of 5 bytes and a key of 3, the comparison starts at byte 2.
                case Match::Suffix: hit = t.compare(t.size() - key.size(), key.size(), key) == 0; break;
            }
            if (hit) results_.push_back(title);
        }
    }
    return int32_t(results_.size());
}

int32_t CCGManager::SearchTitleFromArchive(const char* text) { return Search(text, Match::Anywhere); }
int32_t CCGManager::PrefixSearchTitleFromArchive(const char* text) { return Search(text, Match::Prefix); }
int32_t CCGManager::SuffixSearchTitleFromArchive(const char* text) { return Search(text, Match::Suffix); }

int32_t CCGManager::GetCountOfSearchDataFromArchive() { return int32_t(results_.size()); }

std::string CCGManager::GetSearchTitleByIndexFromArchive(int32_t index) {
    // The index refers to the last search, and a new search or Reset changes what it means. The
    // negative check comes first because the cast would turn -1 into a huge value.
    if (index < 0 || size_t(index) >= results_.size()) return std::string();
    return results_[size_t(index)];
}

}  // namespace cgmanager
