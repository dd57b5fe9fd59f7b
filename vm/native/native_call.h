#pragma once
// The native-call instruction: pops a declared library function's arguments
// off the value stack by their type codes, calls the bound descriptor's thunk,
// pushes the converted result and releases the by-value temporaries.
//
// Everything lives in fixed arrays on the C++ stack: a call allocates nothing.
#include <array>
#include <cstdint>

#include "vm/image/vdbfile.h"
#include "include/native.h"
#include "vm/native/native_values.h"
#include "vm/pages/page_types.h"

namespace orvanevm {

// Calls the descriptor with the record's parameter count and converts the
// result by the record's return type into *result: the word for 0 (zero),
// 10, 27, 47, 55, the float for 11, the IString for 12. An unknown return
// type or a count above 26 shows its message in the error box, makes no call
// and leaves a zero result; false then.
bool DynaCallRefused(const HLLFunctionInfo& record, bool resultKnown);  // shows the message, false
inline bool DynaCall(const NativeArg* args, const HLLFunctionInfo& record, const NativeFunction* entry,
                     NativeRet* result) {
    result->string = nullptr;
    result->i = 0;
    const int32_t r = record.returnType;
    const bool known = r == kTypeVoid || r == kTypeInt || r == kTypeFloat || r == kTypeString || r == kTypeIntLike ||
                       r == kTypeBool || r == kTypeLongInt;
    if (!known || record.paramTypes.size() > size_t(kMaxNativeParameters)) return DynaCallRefused(record, known);
    if (!entry || !entry->thunk) return false;
    // The thunk writes the result in place: copying a union that was just
    // written through a narrower member would stall on the store.
    entry->thunk(args, result);
    return true;
}

namespace native_call_detail {
// How a declared parameter type travels; a dense table so that the
// marshalling loop switches over a handful of cases.
enum ParamKind : uint8_t { kBad, kWord, kString, kStringRef, kStruct, kStructRef, kArray, kArrayRef, kScalarRef, kSystem };
constexpr std::array<uint8_t, 64> MakeParamKinds() {
    std::array<uint8_t, 64> k{};
    for (int t : {kTypeInt, kTypeFloat, kTypeIntLike, kTypeBool, kTypeLongInt}) k[t] = kWord;
    k[kTypeString] = kString;
    k[kTypeRefString] = kStringRef;
    k[kTypeStruct] = kStruct;
    k[kTypeRefStruct] = kStructRef;
    for (int t : {kTypeIntArray, kTypeFloatArray, kTypeStringArray, kTypeStructArray, kTypeIntLikeArray, kTypeBoolArray,
                  kTypeLongIntArray})
        k[t] = kArray;
    for (int t : {kTypeRefIntArray, kTypeRefFloatArray, kTypeRefStringArray, kTypeRefStructArray, kTypeRefIntLikeArray,
                  kTypeRefBoolArray})
        k[t] = kArrayRef;
    for (int t : {kTypeRefInt, kTypeRefFloat, kTypeRefIntLike, kTypeRefBool, kTypeRefLongInt}) k[t] = kScalarRef;
    k[kTypeMainSystem] = kSystem;
    return k;
}
inline constexpr std::array<uint8_t, 64> kParamKinds = MakeParamKinds();
constexpr int ParamKindOf(int32_t type) { return uint32_t(type) < 64 ? int(kParamKinds[uint32_t(type)]) : int(kBad); }
}  // namespace native_call_detail

// Words a declared parameter takes from the stack: 2 for scalar references,
// 1 for every other code.
constexpr int NativeParameterWords(int32_t type) { return IsScalarReferenceType(type) ? 2 : 1; }

// The instruction's operands already read. The machine provides:
//   bool PopValue(int32_t*), bool PushValue(int32_t)  (each reporting its own overflow or underflow),
//   ReportMachineError(format, ...), ReportInstructionError(tag, format, ...),
//   CMemoryFrameManager& Pages(), const CVdbFile& Image(), IMainSystem* MainSystem().
// `values` may be made for the call: NativeValues(&vm.Pages(), &vm.Image()).
// False after a machine error (the instruction ends, popped words stay popped).
template <class Machine>
bool ExecuteCallHll(Machine& vm, const NativeValues& values, int32_t library, int32_t function) {
    const HLLFunctionInfo* record = vm.Image().GetLibraryFunction(library, function);
    if (!record) return vm.ReportMachineError("%s", "HLL関数情報の取得に失敗：命令コード【 CALLHLL 】");

    NativeArg args[kMaxNativeParameters];
    int32_t strings[kMaxNativeParameters], structs[kMaxNativeParameters], arrays[kMaxNativeParameters];
    int ns = 0, nt = 0, na = 0;
    const int32_t n = int32_t(record->paramTypes.size());
    CMemoryFrameManager& pages = vm.Pages();

    using namespace native_call_detail;
    for (int32_t k = n <= kMaxNativeParameters ? n - 1 : -1; k >= 0; --k) {
        const int32_t type = record->paramTypes[k];
        int32_t w = 0;
        switch (ParamKindOf(type)) {
            case kWord:
                if (!vm.PopValue(&w)) return false;
                args[k].i = w;
                break;
            case kString: case kStringRef:
                if (!vm.PopValue(&w)) return false;
                if (!(args[k].string = values.StringOf(w)))
                    return vm.ReportMachineError("%s", "ページが見つからない：命令コード【 CALLHLL_STRING 】");
                if (type == kTypeString) strings[ns++] = w;
                break;
            case kStruct: case kStructRef:
                if (!vm.PopValue(&w)) return false;
                if (!(args[k].structure = values.StructOf(w)))
                    return vm.ReportMachineError("%s", "構造体フレームの取得に失敗：命令コード【 CALLHLL_STRUCT 】");
                if (type == kTypeStruct) structs[nt++] = w;
                break;
            case kArray: case kArrayRef:
                if (!vm.PopValue(&w)) return false;
                if (!(args[k].array = values.ArrayOf(w)))
                    return vm.ReportMachineError("%s", "配列フレームの取得に失敗：命令コード【 CALLHLL_ARRAY 】");
                if (IsArrayType(type)) arrays[na++] = w;
                break;
            case kScalarRef: {
                int32_t slot = 0;
                if (!vm.PopValue(&slot) || !vm.PopValue(&w)) return false;
                CMemoryFrame* page = pages.GetPage(w);
                if (!page) return vm.ReportMachineError("%s", "ページが見つからない：命令コード【 CALLHLL 】");
                if (uint32_t(slot) >= page->SlotCount())
                    return vm.ReportMachineError("%s", "Int参照変数が見つからない：命令コード【 CALLHLL 】");
                args[k].slot = &page->Slots()[slot];
                break;
            }
            case kSystem:
                if (!vm.PopValue(&w)) return false;
                args[k].system = vm.MainSystem();
                break;
            default:
                return vm.ReportMachineError("対応してない形式のＨＬＬ引数 %d：命令コード【 CALLHLL 】", type);
        }
    }

    if (!record->entry) return vm.ReportInstructionError("CALLHLL", "%s", "HLL関数ポインタの取得に失敗しました");
    NativeRet ret;
    DynaCall(args, *record, record->entry, &ret);

    switch (record->returnType) {
        case kTypeVoid: break;
        case kTypeInt: case kTypeIntLike: case kTypeFloat:
            if (!vm.PushValue(ret.i)) return false;
            break;
        case kTypeBool:
            if (!vm.PushValue(ret.i & 0xFF)) return false;
            break;
        case kTypeLongInt:
            if (!vm.PushValue(ret.i > 0 ? ret.i : 0)) return false;
            break;
        case kTypeString: {
            const char* text = ret.string ? ret.string->Get() : nullptr;
            const int32_t p = pages.CreateTemporaryString(text ? text : "");
            if (p < 0) return vm.ReportMachineError("%s", "文字列フレームの生成に失敗：命令コード【 CALLHLL 】");
            if (!vm.PushValue(p)) return false;
            break;
        }
        default:
            return vm.ReportMachineError("Hll関数戻り値の判定に失敗%d：命令コード【 CALLHLL 】", record->returnType);
    }

    for (int i = 0; i < ns; ++i)
        if (!pages.ReleasePage(strings[i]))
            return vm.ReportMachineError("%s", "存在しない文字列フレームを削除しようとしている：命令コード【 CALL_HELL_STRING 】");
    for (int i = 0; i < nt; ++i)
        if (!pages.ReleasePage(structs[i]))
            return vm.ReportMachineError("%s", "存在しない構造体フレームを削除しようとしている：命令コード【 CALL_HELL_STRING 】");
    for (int i = 0; i < na; ++i)
        if (!pages.ReleasePage(arrays[i]))
            return vm.ReportMachineError("%s", "存在しない配列フレームを削除しようとしている：命令コード【 CALL_HELL_STRING 】");
    return true;
}

}  // namespace orvanevm
