#pragma once
// Motions: time-keyed records that the motion pass evaluates at the script's
// motion time and writes into the parts (position, alpha, CG, gauges, numeral,
// zoom, rotation, shaking) and the whole screen (shaking, sound cues).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace fenna {

template <class T>
struct MotionRecord {
    T beginValue{};
    T endValue{};
    int beginTime = 0;
    int endTime = 0;
    std::string cgName;  // the CG list only
};
using IntMotionList = std::vector<MotionRecord<int>>;
using FloatMotionList = std::vector<MotionRecord<float>>;

// Sorted by begin time; the order of equal begin times is not kept.
template <class T>
void SortMotionList(std::vector<MotionRecord<T>>& list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.beginTime < b.beginTime; });
}
template <class T>
int LargestEndTime(const std::vector<MotionRecord<T>>& list, int largest) {
    for (const auto& r : list) largest = std::max(largest, r.endTime);
    return largest;
}

// The value at t (false, nothing written, for an empty list). Integer lists
// multiply first and divide last, in 64 bits.
bool EvaluateInt(const IntMotionList& list, int t, int* out);
// Int records evaluated as float (gauges, vibration).
bool EvaluateIntAsFloat(const IntMotionList& list, int t, float* out);
bool EvaluateFloat(const FloatMotionList& list, int t, float* out);
// The CG list's name and number: an ended record leaves end value - 1.
bool EvaluateCG(const IntMotionList& list, int t, std::string* name, int* number);

// One axis of shaking at t with the axis's jitter table; false when the axis
// does not apply (empty list, or t before its first record). The list is sorted first.
bool EvaluateVibration(IntMotionList& list, int t, const float table[1024], int* offset);

// A part's sixteen lists, in their save order.
struct PartMotion {
    IntMotionList x, y, alpha, cg;
    IntMotionList hGaugeRate, hGaugeMax, vGaugeRate, vGaugeMax;
    IntMotionList numeral;
    FloatMotionList magX, magY, rotateX, rotateY, rotateZ;
    IntMotionList vibrationX, vibrationY;

    template <class F>
    void EachIntList(F f) {
        for (IntMotionList* l : {&x, &y, &alpha, &cg, &hGaugeRate, &hGaugeMax, &vGaugeRate, &vGaugeMax, &numeral,
                                 &vibrationX, &vibrationY})
            f(*l);
    }
    template <class F>
    void EachFloatList(F f) {
        for (FloatMotionList* l : {&magX, &magY, &rotateX, &rotateY, &rotateZ}) f(*l);
    }
    // Sorts every list; the largest end time over them (at least `largest`).
    int Sort(int largest);
    void Clear();
};

// What the motion pass writes into the gauge kinds (rate and maximum) and
// the numeral kind (its number, which then rebuilds the digits).
class IMotionGaugeTarget {
public:
    virtual void SetMotionRate(float rate, float maximum) = 0;

protected:
    ~IMotionGaugeTarget() = default;
};
class IMotionNumeralTarget {
public:
    virtual void SetMotionNumber(int number) = 0;

protected:
    ~IMotionNumeralTarget() = default;
};

// The motion sound cues' way to the part sound pool. Handles are the pool's
// channels; the default has no pool and plays nothing.
class IMotionCueSounds {
public:
    // A channel from the pool, -1 when none is free.
    virtual int Take() = 0;
    virtual void Give(int channel) = 0;
    // False when the sound engine does not run or the sound cannot be had.
    virtual bool Prepare(int channel, int soundNumber) = 0;
    virtual bool Play(int channel) = 0;

protected:
    ~IMotionCueSounds() = default;
};
IMotionCueSounds& MotionCueSounds();
// Null gives back the default.
void SetMotionCueSounds(IMotionCueSounds* sounds);

struct SoundCue {
    int soundNumber = 0;
    int time = 0;
    int channel = -1;
    bool prepared = false;
    bool played = false;
};

}  // namespace fenna
