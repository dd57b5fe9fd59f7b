/*
 * Turns time-keyed records into a value for a given time. Int, float and int-as-float lists share
 * one walk that differs only in its interpolation, while CG lists have their own, since a name
 * goes with the number and an end value counts differently. The walks stop at the first record
 * that has not begun, so lists must be in begin-time order; only the vibration evaluation sorts
 * for itself. The rest sorts or clears a part's lists and holds the process-wide cue sound target.
 */
#include "parts/motion.h"

#include <cstdint>
#include <cstdio>

#include "common/floatconv.h"

namespace fenna {

namespace {

// begin + (end - begin) * (t - begin time) / (end time - begin time), toward
// zero; the result lies between the two values, so it fits an int.
int Interpolate(const MotionRecord<int>& r, int t) {
    const int64_t num = (int64_t(r.endValue) - r.beginValue) * (int64_t(t) - r.beginTime);
    return int(r.beginValue + num / (int64_t(r.endTime) - r.beginTime));
}

float InterpolateAsFloat(const MotionRecord<int>& r, int t) {
    // The fraction survives here: 0 to 10 over times 0 to 4 gives 2.5 at time 1, where Interpolate
    // gives 2.
    const int64_t num = (int64_t(t) - r.beginTime) * (int64_t(r.endValue) - r.beginValue);
    return float(num) / float(int64_t(r.endTime) - r.beginTime) + float(r.beginValue);
}

float InterpolateFloat(const MotionRecord<float>& r, int t) {
    return r.beginValue + (r.endValue - r.beginValue) * float(int64_t(t) - r.beginTime) /
                              float(int64_t(r.endTime) - r.beginTime);
}

// The common walk: the first record's begin value, then each record in order.
template <class T, class V, class F>
bool Evaluate(const std::vector<MotionRecord<T>>& list, int t, V* out, F inside) {
    if (list.empty()) return false;
    V value = V(list.front().beginValue);
    for (const auto& r : list) {
        if (t < r.beginTime) break;
        // At a shared boundary the earlier record wins. A record of zero length also ends here or
        // below, so the interpolation never divides by zero.
        if (t == r.endTime) {
            value = V(r.endValue);
            break;
        }
        if (t < r.endTime) {
            value = inside(r, t);
            break;
        }
        // Kept through a gap until the next record begins.
        value = V(r.endValue);
    }
    *out = value;
    return true;
}

}  // namespace

bool EvaluateInt(const IntMotionList& list, int t, int* out) { return Evaluate(list, t, out, Interpolate); }
bool EvaluateIntAsFloat(const IntMotionList& list, int t, float* out) {
    return Evaluate(list, t, out, InterpolateAsFloat);
}
bool EvaluateFloat(const FloatMotionList& list, int t, float* out) { return Evaluate(list, t, out, InterpolateFloat); }

bool EvaluateCG(const IntMotionList& list, int t, std::string* name, int* number) {
    if (list.empty()) return false;
    // Before the first record the name stays empty, though the number is already that record's
    // begin value.
    std::string n;
    for (const auto& r : list) {
        if (t < r.beginTime) break;
        if (t < r.endTime) {
            n = r.cgName;
            break;
        }
        n = r.cgName;
    }
    int v = list.front().beginValue;
    for (const auto& r : list) {
        if (t < r.beginTime) break;
        // The end time is exclusive: 0 to 5 over times 0 to 100 gives 4 at 99 and still 4 at 100,
        // unless a next record has begun.
        if (t < r.endTime) {
            v = Interpolate(r, t);
            break;
        }
        // An ended record (its end time included) leaves its last CG.
        v = int(int64_t(r.endValue) - 1);
    }
    *name = n;
    *number = v;
    return true;
}


bool EvaluateVibration(IntMotionList& list, int t, const float table[1024], int* offset) {
    if (list.empty()) return false;
    // Checking first spares an ordered list the sort, which could also reorder equal begin times.
    if (!std::is_sorted(list.begin(), list.end(),
                        [](const auto& a, const auto& b) { return a.beginTime < b.beginTime; }))
        SortMotionList(list);
    if (t < list.front().beginTime) return false;
    float size = 0.0f;
    EvaluateIntAsFloat(list, t, &size);
    // A negative time would give a negative table index.
    const int tt = t > 0 ? t : 0;
    const int k = tt / 33;
    const float f = float(tt % 33) / 33.0f;
    // Each entry spans 33 time units, and the table wraps: time 70 reads entries 2 and 3.
    const float p = table[k % 1024], q = table[(k + 1) % 1024];
    *offset = FloatToIntX86((p + (q - p) * (1.0f - f) - 0.5f) * size);
    return true;
}

// Both passes raise the same captured maximum.
int PartMotion::Sort(int largest) {
    EachIntList([&](IntMotionList& l) {
        SortMotionList(l);
        largest = LargestEndTime(l, largest);
    });
    EachFloatList([&](FloatMotionList& l) {
        SortMotionList(l);
        largest = LargestEndTime(l, largest);
    });
    return largest;
}

void PartMotion::Clear() {
    EachIntList([](IntMotionList& l) { l.clear(); });
    EachFloatList([](FloatMotionList& l) { l.clear(); });
}

namespace {
class NoCueSounds final : public IMotionCueSounds {
public:
    int Take() override { return -1; }
    void Give(int) override {}
    bool Prepare(int, int) override { return false; }
    bool Play(int) override { return false; }
};
NoCueSounds g_noCueSounds;
// Never null, so callers need no check.
IMotionCueSounds* g_cueSounds = &g_noCueSounds;
}  // namespace

IMotionCueSounds& MotionCueSounds() { return *g_cueSounds; }
// Only the pointer is kept: the object must outlive its use here or be replaced first.
void SetMotionCueSounds(IMotionCueSounds* sounds) { g_cueSounds = sounds ? sounds : &g_noCueSounds; }

}  // namespace fenna
