/*
 * Keeps a backlog of message pages and a history of scenes in one shared state object, and lets
 * scripts fill, query, save and load both through a table of functions. The object exists from
 * Create to Destroy; outside that span the script functions do nothing or answer zero or false. A
 * save flattens a store into an int list headed by five fixed ints and copies the list into a
 * script array. A load goes the other way, parses into fresh containers and replaces the store
 * only once the whole list has been read. Scenes cross between script structs and records through
 * checks on member types and array shapes.
 */
#include "libraries/adv/adv_engine.h"

#include <iterator>

#include "common/int_text.h"
#include "include/istring.h"
#include "include/service_libraries.h"

namespace sulvan {

namespace {

// Type codes as GetMemberType and GetType report them. Arrays have codes of their own, 14 and 17,
// yet ArrayShape also accepts the element codes 10 and 13.
constexpr int32_t kTypeInt = 10, kTypeString = 12, kTypeStruct = 13, kTypeIntArray = 14, kTypeStructArray = 17;

// A reader over a loaded int list that never passes its end: a read past it
// marks the whole load as failed.
class Ints {
public:
    // Keeps a reference, so the list must outlive the reader. Both loads start at 5, just behind
    // the ints that Header checks.
    explicit Ints(const std::vector<int32_t>& v, size_t pos = 0) : v_(v), pos_(pos) {}
    bool Next(int32_t* out) {
        if (pos_ >= v_.size()) return ok_ = false;
        *out = v_[pos_++];
        return true;
    }
    // A count that must fit in what is left, at least `each` ints per element.
    bool Count(int32_t* out, size_t each) {
        if (!Next(out)) return false;
        // Dividing what is left, instead of multiplying the count, cannot overflow. With 20 ints
        // left and 9 per element a count of 2 passes and 3 fails, so a damaged count is refused
        // before a caller resizes a vector to it.
        if (*out < 0 || (each && static_cast<size_t>(*out) > (v_.size() - pos_) / each)) return ok_ = false;
        return true;
    }
    bool Text(std::string* out) {
        if (pos_ >= v_.size()) return ok_ = false;
        common::ReadStringFromIntArray(v_, pos_, *out);
        return true;
    }
    bool Ok() const { return ok_; }

private:
    const std::vector<int32_t>& v_;
    size_t pos_;
    bool ok_ = true;
};

// Tells the two save formats apart: the backlog uses 76 with version 0, the scene history 83 with
// version 3. The size test comes first because the five comparisons index the list directly.
bool Header(const std::vector<int32_t>& v, int32_t letter, int32_t version) {
    return v.size() >= 5 && v[0] == 65 && v[1] == 68 && v[2] == letter && v[3] == 0 && v[4] == version;
}

}  // namespace

// Leaves one page holding one empty line, not an empty deque: AddText, AddVoice and GetNumofLog
// call back() without a check. It also turns recording on again, even if the script had switched
// it off.
void ADVEngineState::ClearLog() {
    pages_.clear();
    pages_.emplace_back();
    recording_ = true;
}

void ADVEngineState::AddText(const char* text) {
    if (recording_ && text) pages_.back().lines.back() += text;
}

void ADVEngineState::AddNewLine() {
    if (recording_) pages_.back().lines.emplace_back();
}

void ADVEngineState::AddNewPage() {
    if (!recording_) return;
    // Dropping pages from the front moves every remaining page index down by one, so an index a
    // script kept may then name a later page. The loop, unlike a single pop, also trims a loaded
    // backlog that is longer than the limit.
    pages_.emplace_back();
    while (pages_.size() > static_cast<size_t>(kPageLimit)) pages_.pop_front();
}

void ADVEngineState::AddVoice(int32_t voice) {
    if (recording_) pages_.back().voices.push_back(voice);
}

int ADVEngineState::GetNumofLog() const {
    const int n = static_cast<int>(pages_.size());
    // A last page without counted lines is left out: after ClearLog the answer is 0, and with
    // three pages of which the last is fresh it is 2. Voices do not count here, so a last page
    // with voices but no text is left out too.
    return pages_.back().CountedLines() == 0 ? n - 1 : n;
}

// A negative index selects page 0; one past the end selects none.
const ADVLog* ADVEngineState::Page(int page) const {
    // The pointer leads into the deque and is good only until the pages next change; the getters
    // here use it at once.
    if (page < 0) page = 0;
    return static_cast<size_t>(page) < pages_.size() ? &pages_[static_cast<size_t>(page)] : nullptr;
}

int ADVEngineState::GetNumofLogText(int page) const {
    const ADVLog* p = Page(page);
    return p ? p->CountedLines() : 0;
}

std::string ADVEngineState::GetLogText(int page, int line) const {
    const ADVLog* p = Page(page);
    // The bound is the real number of lines, not CountedLines, so the empty last line can be asked
    // for as well. It reads as an empty string, just like a line out of range.
    if (!p || line < 0 || static_cast<size_t>(line) >= p->lines.size()) return {};
    return p->lines[static_cast<size_t>(line)];
}

int ADVEngineState::GetNumofLogVoice(int page) const {
    const ADVLog* p = Page(page);
    return p ? static_cast<int>(p->voices.size()) : 0;
}

int32_t ADVEngineState::GetLogVoice(int page, int index) const {
    const ADVLog* p = Page(page);
    // A missing page or index answers 0, which a caller cannot tell from a stored voice of 0;
    // GetNumofLogVoice gives the valid range.
    if (!p || index < 0 || static_cast<size_t>(index) >= p->voices.size()) return 0;
    return p->voices[static_cast<size_t>(index)];
}

// Layout: five head ints, the page count, then for each page its line count, the lines, its voice
// count and the voices, and last the recording flag. LoadLog reads in exactly this order, so a
// change here needs the same change there and a new version in the head.
std::vector<int32_t> ADVEngineState::SaveLog() const {
    std::vector<int32_t> v = {65, 68, 76, 0, 0, static_cast<int32_t>(pages_.size())};
    for (const ADVLog& p : pages_) {
        v.push_back(static_cast<int32_t>(p.lines.size()));
        for (const std::string& l : p.lines) common::WriteStringToIntArray(l, v);
        v.push_back(static_cast<int32_t>(p.voices.size()));
        v.insert(v.end(), p.voices.begin(), p.voices.end());
    }
    v.push_back(recording_ ? 1 : 0);
    return v;
}

bool ADVEngineState::LoadLog(const std::vector<int32_t>& ints) {
    if (!Header(ints, 76, 0)) return false;
    // Read everything into a fresh backlog first: an array cut short, a
    // negative line count or a page without lines leaves the backlog as it
    // was. A negative page count loads no pages, as the loop runs no times.
    Ints in(ints, 5);
    int32_t n = 0;
    if (!in.Next(&n)) return false;
    if (n < 0) n = 0;
    // The subtraction cannot wrap: the head and the count just read prove at least six ints. With
    // 10 ints in all, 4 are left and at most 2 pages are accepted.
    if (static_cast<size_t>(n) > (ints.size() - 6) / 2) return false;  // each page needs two ints at least
    std::deque<ADVLog> pages(1);
    for (int32_t k = 0; k < n; ++k) {
        ADVLog page;
        int32_t lines = 0;
        // A page with no lines is refused because AddText appends to the last line of the last
        // page without checking that there is one.
        if (!in.Count(&lines, 1) || lines == 0) return false;
        page.lines.assign(static_cast<size_t>(lines), std::string());
        for (std::string& l : page.lines)
            if (!in.Text(&l)) return false;
        int32_t voices = 0;
        if (!in.Next(&voices)) return false;
        // A negative voice count is taken as no voices. The comparison with the whole list is only
        // a coarse cap on the allocation; the exact end is found by Next while the voices are
        // read.
        if (voices > 0) {
            if (static_cast<size_t>(voices) > ints.size()) return false;
            page.voices.resize(static_cast<size_t>(voices));
            for (int32_t& v : page.voices)
                if (!in.Next(&v)) return false;
        }
        pages.push_back(std::move(page));
    }
    int32_t rec = 0;
    if (!in.Next(&rec)) return false;
    // Nothing can fail from here on, so the pages and the recording flag change together or not at
    // all.
    pages_ = std::move(pages);
    recording_ = rec != 0;
    return true;
}

void ADVEngineState::AddScene(ADVSceneRecord r) {
    scenes_.push_back(std::move(r));
    while (scenes_.size() >= kSceneLimit) scenes_.pop_front();
}

// The pointer is borrowed from the history and must not be kept across AddScene, LoadScenes or
// ClearScenes.
const ADVSceneRecord* ADVEngineState::Scene(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= scenes_.size()) return nullptr;
    return &scenes_[static_cast<size_t>(index)];
}

// Each list is written as its length followed by its values. A scene is its first int, list1, the
// group count and groups, the five middle ints and list8; a group is an item count and its items.
// LoadScenes depends on this order and on version 3.
std::vector<int32_t> ADVEngineState::SaveScenes() const {
    std::vector<int32_t> v = {65, 68, 83, 0, 3, static_cast<int32_t>(scenes_.size())};
    auto list = [&v](const std::vector<int32_t>& l) {
        v.push_back(static_cast<int32_t>(l.size()));
        v.insert(v.end(), l.begin(), l.end());
    };
    for (const ADVSceneRecord& s : scenes_) {
        v.push_back(s.first);
        list(s.list1);
        v.push_back(static_cast<int32_t>(s.groups.size()));
        for (const auto& g : s.groups) {
            v.push_back(static_cast<int32_t>(g.size()));
            for (const ADVSceneItem& it : g) {
                v.insert(v.end(), std::begin(it.head), std::end(it.head));
                common::WriteStringToIntArray(it.text, v);
                v.insert(v.end(), std::begin(it.tail), std::end(it.tail));
            }
        }
        v.insert(v.end(), std::begin(s.middle), std::end(s.middle));
        list(s.list8);
    }
    return v;
}

bool ADVEngineState::LoadScenes(const std::vector<int32_t>& ints) {
    if (!Header(ints, 83, 3)) return false;
    Ints in(ints, 5);
    int32_t count = 0;
    // Nine ints is the smallest scene: first, the length of list1, the group count, five middle
    // ints and the length of list8, or 1 + 1 + 1 + 5 + 1.
    if (!in.Count(&count, 9)) return false;
    // Checks the length against what is left before resizing, so a bad length fails without a
    // large allocation.
    auto list = [&in](std::vector<int32_t>& l) {
        int32_t n = 0;
        if (!in.Count(&n, 1)) return false;
        l.resize(static_cast<size_t>(n));
        for (int32_t& x : l)
            if (!in.Next(&x)) return false;
        return true;
    };
    std::deque<ADVSceneRecord> scenes;
    for (int32_t k = 0; k < count; ++k) {
        ADVSceneRecord s;
        int32_t groups = 0;
        if (!in.Next(&s.first) || !list(s.list1) || !in.Count(&groups, 1)) return false;
        s.groups.resize(static_cast<size_t>(groups));
        for (auto& g : s.groups) {
            int32_t items = 0;
            // An item takes at least 20 ints: 3 in head, 1 or more for the text and 16 in tail.
            if (!in.Count(&items, 20)) return false;
            g.resize(static_cast<size_t>(items));
            for (ADVSceneItem& it : g) {
                for (int32_t& x : it.head)
                    if (!in.Next(&x)) return false;
                if (!in.Text(&it.text)) return false;
                for (int32_t& x : it.tail)
                    if (!in.Next(&x)) return false;
            }
        }
        for (int32_t& x : s.middle)
            if (!in.Next(&x)) return false;
        if (!list(s.list8)) return false;
        scenes.push_back(std::move(s));
    }
    // Reached only when every scene was read; any earlier return leaves the present history as it
    // was.
    scenes_ = std::move(scenes);
    return true;
}

// Script values.

namespace {

bool GetInt(IVMStruct* s, int index, int32_t* out) {
    auto* p = static_cast<const int32_t*>(s->Get(index));
    if (!p) return false;
    *out = *p;
    return true;
}

// One-dimensional arrays of the element type; a member array the script
// never allocated reports rank -1 and counts as an empty one.
bool ArrayShape(IVMArray* a, int32_t element, int32_t arrayType) {
    // For ints this accepts code 10 with rank 1 or -1 and code 14 with rank -1. Code 10 with rank
    // 2 is refused, as is code 14 with rank 1.
    if (!a) return false;
    const int type = a->GetType(), rank = a->GetRank();
    return (type == element && (rank == 1 || rank == -1)) || (type == arrayType && rank == -1);
}

bool IntArrayShape(IVMArray* a) { return ArrayShape(a, kTypeInt, kTypeIntArray); }
bool StructArrayShape(IVMArray* a) { return ArrayShape(a, kTypeStruct, kTypeStructArray); }

// Get returns untyped pointers that the callers cast by position, so the types are compared first.
// Members beyond the ninth are allowed and ignored; the same goes for items past their twentieth.
bool SceneShape(IVMStruct* s) {
    if (!s || s->GetNumof() < 9) return false;
    static const int32_t kWant[9] = {kTypeInt, kTypeIntArray, kTypeStructArray, kTypeInt, kTypeInt,
                                     kTypeInt, kTypeInt,      kTypeInt,         kTypeIntArray};
    for (int i = 0; i < 9; ++i)
        if (s->GetMemberType(i) != kWant[i]) return false;
    return true;
}

bool ItemShape(IVMStruct* s) {
    if (!s || s->GetNumof() < 20) return false;
    // Member 3 is the text; 0 to 2 fill head and 4 to 19 fill tail.
    for (int i = 0; i < 20; ++i)
        if (s->GetMemberType(i) != (i == 3 ? kTypeString : kTypeInt)) return false;
    return true;
}

bool GroupShape(IVMStruct* s) { return s && s->GetNumof() >= 1 && s->GetMemberType(0) == kTypeStructArray; }

bool ReadList(IVMStruct* s, int member, std::vector<int32_t>* out) {
    auto* a = static_cast<IVMArray*>(s->Get(member));
    if (!IntArrayShape(a)) return false;
    out->clear();
    const int n = a->GetNumof();
    for (int i = 0; i < n; ++i) {
        auto* e = static_cast<const int32_t*>(a->GetElement(i));
        if (!e) return false;
        out->push_back(*e);
    }
    return true;
}

bool ReadItem(IVMStruct* item, ADVSceneItem* out) {
    if (!ItemShape(item)) return false;
    for (int i = 0; i < 3; ++i)
        if (!GetInt(item, i, &out->head[i])) return false;
    auto* text = static_cast<IString*>(item->Get(3));
    if (!text) return false;
    const char* t = text->Get();
    // A string object without text is stored as an empty string, while a missing string object
    // fails the whole item.
    out->text = t ? t : "";
    for (int i = 0; i < 16; ++i)
        if (!GetInt(item, 4 + i, &out->tail[i])) return false;
    return true;
}

bool WriteList(const std::vector<int32_t>& l, IVMArray* a) {
    if (!a) return false;
    // An empty list frees the script array instead of allocating zero elements, so old contents do
    // not stay behind.
    if (l.empty()) return a->Free();
    const int n = static_cast<int>(l.size());
    if (!a->Alloc(&n, 1)) return false;
    for (int i = 0; i < n; ++i)
        if (!a->Set(i, &l[static_cast<size_t>(i)])) return false;
    return true;
}

bool WriteItem(const ADVSceneItem& it, IVMStruct* item) {
    if (!ItemShape(item)) return false;
    for (int i = 0; i < 3; ++i)
        if (!item->Set(i, &it.head[i])) return false;
    auto* text = static_cast<IString*>(item->Get(3));
    if (!text) return false;
    text->Set(it.text.c_str());
    for (int i = 0; i < 16; ++i)
        if (!item->Set(4 + i, &it.tail[i])) return false;
    return true;
}

}  // namespace

// Fills a local record and moves it to the caller last, so on false the caller's record is
// unchanged.
bool ReadScene(IVMStruct* s, ADVSceneRecord* out) {
    if (!SceneShape(s)) return false;
    ADVSceneRecord r;
    if (!GetInt(s, 0, &r.first)) return false;
    for (int i = 0; i < 5; ++i)
        if (!GetInt(s, 3 + i, &r.middle[i])) return false;
    if (!ReadList(s, 1, &r.list1) || !ReadList(s, 8, &r.list8)) return false;
    auto* groups = static_cast<IVMArray*>(s->Get(2));
    if (!StructArrayShape(groups)) return false;
    const int ng = groups->GetNumof();
    for (int g = 0; g < ng; ++g) {
        auto* group = static_cast<IVMStruct*>(groups->GetElement(g));
        if (!GroupShape(group)) return false;
        auto* items = static_cast<IVMArray*>(group->Get(0));
        if (!items) return false;
        std::vector<ADVSceneItem> list;
        const int ni = items->GetNumof();
        for (int i = 0; i < ni; ++i) {
            ADVSceneItem it;
            if (!ReadItem(static_cast<IVMStruct*>(items->GetElement(i)), &it)) return false;
            list.push_back(std::move(it));
        }
        r.groups.push_back(std::move(list));
    }
    *out = std::move(r);
    return true;
}

// Writes straight into the script's struct, member by member. A false answer can therefore leave
// the earlier members already changed, unlike ReadScene.
bool WriteScene(const ADVSceneRecord& r, IVMStruct* s) {
    if (!SceneShape(s)) return false;
    if (!s->Set(0, &r.first)) return false;
    if (!WriteList(r.list1, static_cast<IVMArray*>(s->Get(1)))) return false;
    auto* groups = static_cast<IVMArray*>(s->Get(2));
    if (!groups) return false;
    if (r.groups.empty()) {
        if (!groups->Free()) return false;
    } else {
        const int ng = static_cast<int>(r.groups.size());
        if (!groups->Alloc(&ng, 1)) return false;
        for (int g = 0; g < ng; ++g) {
            auto* group = static_cast<IVMStruct*>(groups->GetElement(g));
            // The group structs can be checked only now, since Alloc has just provided them.
            if (!GroupShape(group)) return false;
            auto* items = static_cast<IVMArray*>(group->Get(0));
            if (!items) return false;
            const auto& list = r.groups[static_cast<size_t>(g)];
            if (list.empty()) {
                // Without this Free an empty group would keep whatever its items array held
                // before.
                if (!items->Free()) return false;
                continue;
            }
            const int ni = static_cast<int>(list.size());
            if (!items->Alloc(&ni, 1)) return false;
            for (int i = 0; i < ni; ++i)
                if (!WriteItem(list[static_cast<size_t>(i)], static_cast<IVMStruct*>(items->GetElement(i)))) return false;
        }
    }
    for (int i = 0; i < 5; ++i)
        if (!s->Set(3 + i, &r.middle[i])) return false;
    return WriteList(r.list8, static_cast<IVMArray*>(s->Get(8)));
}

bool ReadIntArray(IVMArray* a, std::vector<int32_t>* out) {
    if (!a) return false;
    const int n = a->GetNumof();
    // An empty array is a failure here, not an empty list, so loading from an array that was never
    // filled returns false before any parsing.
    if (n <= 0) return false;
    out->resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto* e = static_cast<const int32_t*>(a->GetElement(i));
        if (!e) return false;
        (*out)[static_cast<size_t>(i)] = *e;
    }
    return true;
}

// Unlike WriteList this has no case for an empty list. Both saves pass at least six ints, the head
// and a count.
bool WriteIntArray(const std::vector<int32_t>& ints, IVMArray* a) {
    if (!a) return false;
    const int n = static_cast<int>(ints.size());
    if (!a->Alloc(&n, 1)) return false;
    for (int i = 0; i < n; ++i)
        if (!a->Set(i, &ints[static_cast<size_t>(i)])) return false;
    return true;
}

namespace {

// The one state behind all script functions. As a local static it is built on first use, whatever
// the order in which other globals are initialised.
std::unique_ptr<ADVEngineState>& St() {
    static std::unique_ptr<ADVEngineState> s;
    return s;
}

// Before the component exists the functions act on nothing and answer 0.
template <class F, class R = decltype(std::declval<F>()(std::declval<ADVEngineState&>()))>
R With(F f) {
    // R is deduced from the callable, so the same line yields 0 for int, false for bool and
    // nothing for void.
    if (!St()) return R();
    return f(*St());
}

const char* Text(IString* s) { return s ? s->Get() : nullptr; }

void ADVLogList_Clear() { With([](ADVEngineState& s) { s.ClearLog(); }); }
void ADVLogList_AddText(IString* t) { With([t](ADVEngineState& s) { s.AddText(Text(t)); }); }
void ADVLogList_AddNewLine() { With([](ADVEngineState& s) { s.AddNewLine(); }); }
void ADVLogList_AddNewPage() { With([](ADVEngineState& s) { s.AddNewPage(); }); }
void ADVLogList_AddVoice(int v) { With([v](ADVEngineState& s) { s.AddVoice(v); }); }
void ADVLogList_SetEnable(bool on) { With([on](ADVEngineState& s) { s.SetEnable(on); }); }
bool ADVLogList_IsEnable() { return With([](ADVEngineState& s) { return s.IsEnable(); }); }
int ADVLogList_GetNumofADVLog() { return With([](ADVEngineState& s) { return s.GetNumofLog(); }); }
int ADVLogList_GetNumofADVLogText(int p) { return With([p](ADVEngineState& s) { return s.GetNumofLogText(p); }); }
void ADVLogList_GetADVLogText(int p, int l, native::StringRef out) {
    // Without a state the script's string keeps its old text; with one, a page or line out of
    // range sets it to an empty string.
    if (!St() || !out.value) return;
    out.value->Set(St()->GetLogText(p, l).c_str());
}
int ADVLogList_GetNumofADVLogVoice(int p) { return With([p](ADVEngineState& s) { return s.GetNumofLogVoice(p); }); }
int ADVLogList_GetADVLogVoice(int p, int i) { return With([p, i](ADVEngineState& s) { return s.GetLogVoice(p, i); }); }

bool ADVLogList_Save(native::IntArrayRef a) {
    // The test of St() must stay first: it keeps the arguments of WriteIntArray from being
    // evaluated on a null state.
    return St() && WriteIntArray(St()->SaveLog(), a.value);
}

bool ADVLogList_Load(native::IntArrayRef a) {
    std::vector<int32_t> ints;
    return St() && ReadIntArray(a.value, &ints) && St()->LoadLog(ints);
}

bool ADVSceneKeeper_AddADVScene(IVMStruct3* scene) {
    ADVSceneRecord r;
    // The scene is read completely before it is added, so a struct of the wrong shape leaves the
    // history unchanged.
    if (!St() || !ReadScene(scene, &r)) return false;
    St()->AddScene(std::move(r));
    return true;
}

int ADVSceneKeeper_GetNumofADVScene() {
    return With([](ADVEngineState& s) { return static_cast<int>(s.SceneCount()); });
}

bool ADVSceneKeeper_GetADVScene(int index, native::StructRef out) {
    const ADVSceneRecord* r = St() ? St()->Scene(index) : nullptr;
    // The record is copied into the script's struct at once, while the borrowed pointer still
    // holds.
    return r && WriteScene(*r, out.value);
}

void ADVSceneKeeper_Clear() { With([](ADVEngineState& s) { s.ClearScenes(); }); }

bool ADVSceneKeeper_Save(native::IntArrayRef a) {
    return St() && WriteIntArray(St()->SaveScenes(), a.value);
}

bool ADVSceneKeeper_Load(native::IntArrayRef a) {
    std::vector<int32_t> ints;
    return St() && ReadIntArray(a.value, &ints) && St()->LoadScenes(ints);
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(ADVLogList_Clear),
    MOORVALE_NATIVE(ADVLogList_AddText),
    MOORVALE_NATIVE(ADVLogList_AddNewLine),
    MOORVALE_NATIVE(ADVLogList_AddNewPage),
    MOORVALE_NATIVE(ADVLogList_AddVoice),
    MOORVALE_NATIVE(ADVLogList_SetEnable),
    MOORVALE_NATIVE(ADVLogList_IsEnable),
    MOORVALE_NATIVE(ADVLogList_GetNumofADVLog),
    MOORVALE_NATIVE(ADVLogList_GetNumofADVLogText),
    MOORVALE_NATIVE(ADVLogList_GetADVLogText),
    MOORVALE_NATIVE(ADVLogList_GetNumofADVLogVoice),
    MOORVALE_NATIVE(ADVLogList_GetADVLogVoice),
    MOORVALE_NATIVE(ADVLogList_Save),
    MOORVALE_NATIVE(ADVLogList_Load),
    MOORVALE_NATIVE(ADVSceneKeeper_AddADVScene),
    MOORVALE_NATIVE(ADVSceneKeeper_GetNumofADVScene),
    MOORVALE_NATIVE(ADVSceneKeeper_GetADVScene),
    MOORVALE_NATIVE(ADVSceneKeeper_Clear),
    MOORVALE_NATIVE(ADVSceneKeeper_Save),
    MOORVALE_NATIVE(ADVSceneKeeper_Load),
};
// Stops the build when an entry is added or dropped without changing this number too.
static_assert(std::size(kFunctions) == 20);

// Replaces any earlier state, so both stores start empty and recording starts on.
bool Create(void*) {
    St() = std::make_unique<ADVEngineState>();
    return true;
}

void Destroy() { St().reset(); }

}  // namespace

// A borrowed pointer: Create and Destroy both delete the object it leads to, so fetch it anew for
// each use.
ADVEngineState* State() { return St().get(); }

}  // namespace sulvan

const ComponentDescriptor kSulvanADVEngineComponent{
    .name = "SulvanADVEngine",
    .create = sulvan::Create,
    .release = sulvan::Destroy,
};

const NativeLibrary kSulvanADVEngineLibrary{"SulvanADVEngine", sulvan::kFunctions, std::size(sulvan::kFunctions)};
