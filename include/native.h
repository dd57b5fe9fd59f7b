#pragma once
// Script-callable native functions.
//
// A library function is an ordinary typed C++ function. Its library lists it
// in a name table of descriptors {name, thunk, signature}; the thunk, made by
// a template from the function's type, has one uniform shape and unpacks the
// machine's argument array into the typed call. Binding compares the script
// image's declared type codes with the descriptor's, so a declaration that
// does not fit the C++ function fails the load instead of misreading
// arguments at run time.
//
// Writing a library:
//
//     int  SP_GetNumofSprite();
//     void SP_SetCG(int sprite, int cg);
//     bool SP_GetPos(int sprite, int* x, int* y);           // ref int, ref int
//     void SetText(int sprite, IString* text);               // string
//     void SP_GetText(int sprite, native::StringRef text);   // ref string
//
//     const NativeFunction kSpriteFunctions[] = {
//         MOORVALE_NATIVE(SP_GetNumofSprite),
//         MOORVALE_NATIVE(SP_SetCG),
//         MOORVALE_NATIVE(SP_GetPos),
//         MOORVALE_NATIVE_NAMED("SP_SetText", SetText),  // script name differs from the C++ one
//         MOORVALE_NATIVE(SP_GetText),
//     };
//     const NativeLibrary kSpriteLibrary{"DravelSpriteEngine", kSpriteFunctions, std::size(kSpriteFunctions)};
//
// declares kSpriteLibrary in a header of include/ (extern const NativeLibrary) and
// puts &kSpriteLibrary into the program's library list (app/libraries.cpp) in the
// slot of its name. Binding then finds each declared function by exact,
// case-sensitive name and refuses any whose declared type codes differ from the
// descriptor's. A plug-in library exports the same lookup as
//
//     extern "C" const NativeFunction* LookupNativeFunction(const char* name);
//
// beside SetComponentSupplier.
//
// C++ parameter types and the script type codes (include/value_types.h) they stand for:
//     int / int32_t 10, float 11, bool 47, IString* 12, IVMStruct3* 13,
//     int* 18 (ref int), float* 19 (ref float), IMainSystem* 26,
//     the wrappers in namespace native for every other code (StringRef 20,
//     StructRef 21, the arrays IntArray 14 ... BoolArrayRef 52, IntLike 27, LongInt 55,
//     BoolRef 51, IntLikeRef 31, LongIntRef 59, BoolWord 47 as a raw int).
// Results: void 0, int 10, float 11, bool 47, IString* 12, native::IntLike 27,
// native::LongInt 55, native::BoolWord 47 (low 8 bits kept by the machine).
//
// What a function may rely on: wrappers it receives, and what they reach, are
// valid during the call; a wrapper of a page that outlives the call stays the
// same object as long as the page lives. Slot addresses (ref scalars) are
// valid during the call only, and a text from IString::Get until that page
// changes. A returned IString is read once, right after the call, and never
// released. The call allocates nothing on the heap.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "include/value_types.h"

class IString;
class IVMArray2;
class IVMStruct3;
class IMainSystem;

union NativeArg {
    int32_t i;
    float f;
    IString* string;
    IVMArray2* array;
    IVMStruct3* structure;
    int32_t* slot;  // address of a referenced scalar
    IMainSystem* system;
};

union NativeRet {
    int32_t i;
    float f;
    IString* string;
};

using NativeThunk = void (*)(const NativeArg* args, NativeRet* ret);

struct NativeFunction {
    const char* name;
    NativeThunk thunk;
    int32_t returnType;         // script value type code
    int32_t paramCount;
    const int32_t* paramTypes;  // paramCount type codes
};

inline constexpr int32_t kMaxNativeParameters = 26;

// Exact, case-sensitive, first match; null when absent.
inline const NativeFunction* FindNativeFunction(const NativeFunction* table, size_t count, const char* name) {
    if (!name) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0) return &table[i];
    return nullptr;
}

// One script library: its exact name and its name table.
struct NativeLibrary {
    const char* name;
    const NativeFunction* table;
    size_t count;
};

inline const NativeFunction* FindNativeFunction(const NativeLibrary& library, const char* name) {
    return FindNativeFunction(library.table, library.count, name);
}

// A plug-in library's lookup routine, exported under this name.
extern "C" typedef const NativeFunction* (*LookupNativeFunctionFn)(const char* name);
inline constexpr char kLookupNativeFunctionExport[] = "LookupNativeFunction";

namespace native {

// A parameter or result of one exact type code, carried as T.
template <int32_t Code, class T>
struct As {
    T value;
    operator T() const { return value; }
    T operator->() const requires std::is_pointer_v<T> { return value; }
};

using IntLike = As<kTypeIntLike, int32_t>;
using LongInt = As<kTypeLongInt, int32_t>;
using BoolWord = As<kTypeBool, int32_t>;  // the word as the script holds it
using StringRef = As<kTypeRefString, IString*>;
using StructRef = As<kTypeRefStruct, IVMStruct3*>;
using IntArray = As<kTypeIntArray, IVMArray2*>;
using FloatArray = As<kTypeFloatArray, IVMArray2*>;
using StringArray = As<kTypeStringArray, IVMArray2*>;
using StructArray = As<kTypeStructArray, IVMArray2*>;
using IntLikeArray = As<kTypeIntLikeArray, IVMArray2*>;
using BoolArray = As<kTypeBoolArray, IVMArray2*>;
using LongIntArray = As<kTypeLongIntArray, IVMArray2*>;
using IntArrayRef = As<kTypeRefIntArray, IVMArray2*>;
using FloatArrayRef = As<kTypeRefFloatArray, IVMArray2*>;
using StringArrayRef = As<kTypeRefStringArray, IVMArray2*>;
using StructArrayRef = As<kTypeRefStructArray, IVMArray2*>;
using IntLikeArrayRef = As<kTypeRefIntLikeArray, IVMArray2*>;
using BoolArrayRef = As<kTypeRefBoolArray, IVMArray2*>;
using IntLikeRef = As<kTypeRefIntLike, int32_t*>;
using BoolRef = As<kTypeRefBool, int32_t*>;
using LongIntRef = As<kTypeRefLongInt, int32_t*>;

namespace detail {

// Which member of NativeArg a carried type travels in.
template <class T> struct Carrier;
template <> struct Carrier<int32_t> {
    static int32_t Get(const NativeArg& a) { return a.i; }
    static void Put(NativeRet* r, int32_t v) { r->i = v; }
};
template <> struct Carrier<float> {
    static float Get(const NativeArg& a) { return a.f; }
    static void Put(NativeRet* r, float v) { r->f = v; }
};
template <> struct Carrier<IString*> {
    static IString* Get(const NativeArg& a) { return a.string; }
    static void Put(NativeRet* r, IString* v) { r->string = v; }
};
template <> struct Carrier<IVMArray2*> {
    static IVMArray2* Get(const NativeArg& a) { return a.array; }
};
template <> struct Carrier<IVMStruct3*> {
    static IVMStruct3* Get(const NativeArg& a) { return a.structure; }
};
template <> struct Carrier<int32_t*> {
    static int32_t* Get(const NativeArg& a) { return a.slot; }
};
template <> struct Carrier<IMainSystem*> {
    static IMainSystem* Get(const NativeArg& a) { return a.system; }
};

// The carried type each code must use.
template <int32_t Code> struct CodeCarrier { using type = void; };
template <> struct CodeCarrier<kTypeInt> { using type = int32_t; };
template <> struct CodeCarrier<kTypeIntLike> { using type = int32_t; };
template <> struct CodeCarrier<kTypeBool> { using type = int32_t; };
template <> struct CodeCarrier<kTypeLongInt> { using type = int32_t; };
template <> struct CodeCarrier<kTypeFloat> { using type = float; };
template <> struct CodeCarrier<kTypeString> { using type = IString*; };
template <> struct CodeCarrier<kTypeRefString> { using type = IString*; };
template <> struct CodeCarrier<kTypeStruct> { using type = IVMStruct3*; };
template <> struct CodeCarrier<kTypeRefStruct> { using type = IVMStruct3*; };
template <> struct CodeCarrier<kTypeRefInt> { using type = int32_t*; };
template <> struct CodeCarrier<kTypeRefIntLike> { using type = int32_t*; };
template <> struct CodeCarrier<kTypeRefBool> { using type = int32_t*; };
template <> struct CodeCarrier<kTypeRefLongInt> { using type = int32_t*; };
template <> struct CodeCarrier<kTypeRefFloat> { using type = int32_t*; };
template <> struct CodeCarrier<kTypeMainSystem> { using type = IMainSystem*; };
#define MOORVALE_NATIVE_ARRAY_CODE(c) \
    template <> struct CodeCarrier<c> { using type = IVMArray2*; };
MOORVALE_NATIVE_ARRAY_CODE(kTypeIntArray) MOORVALE_NATIVE_ARRAY_CODE(kTypeFloatArray) MOORVALE_NATIVE_ARRAY_CODE(kTypeStringArray)
MOORVALE_NATIVE_ARRAY_CODE(kTypeStructArray) MOORVALE_NATIVE_ARRAY_CODE(kTypeIntLikeArray) MOORVALE_NATIVE_ARRAY_CODE(kTypeBoolArray)
MOORVALE_NATIVE_ARRAY_CODE(kTypeLongIntArray) MOORVALE_NATIVE_ARRAY_CODE(kTypeRefIntArray) MOORVALE_NATIVE_ARRAY_CODE(kTypeRefFloatArray)
MOORVALE_NATIVE_ARRAY_CODE(kTypeRefStringArray) MOORVALE_NATIVE_ARRAY_CODE(kTypeRefStructArray) MOORVALE_NATIVE_ARRAY_CODE(kTypeRefIntLikeArray)
MOORVALE_NATIVE_ARRAY_CODE(kTypeRefBoolArray)
#undef MOORVALE_NATIVE_ARRAY_CODE

template <class T> struct Param {
    static_assert(sizeof(T) == 0, "no script type code for this parameter type: use a native:: wrapper");
};
template <int32_t Code, class T> struct ParamOf {
    static_assert(std::is_same_v<typename CodeCarrier<Code>::type, T>,
                  "this type code cannot travel in this C++ type");
    static constexpr int32_t kType = Code;
};
template <> struct Param<int32_t> : ParamOf<kTypeInt, int32_t> {
    static int32_t Get(const NativeArg& a) { return a.i; }
};
template <> struct Param<float> : ParamOf<kTypeFloat, float> {
    static float Get(const NativeArg& a) { return a.f; }
};
template <> struct Param<bool> {
    static constexpr int32_t kType = kTypeBool;
    static bool Get(const NativeArg& a) { return a.i != 0; }
};
template <> struct Param<IString*> : ParamOf<kTypeString, IString*> {
    static IString* Get(const NativeArg& a) { return a.string; }
};
template <> struct Param<IVMStruct3*> : ParamOf<kTypeStruct, IVMStruct3*> {
    static IVMStruct3* Get(const NativeArg& a) { return a.structure; }
};
template <> struct Param<int32_t*> : ParamOf<kTypeRefInt, int32_t*> {
    static int32_t* Get(const NativeArg& a) { return a.slot; }
};
template <> struct Param<float*> {
    static constexpr int32_t kType = kTypeRefFloat;
    // The slot holds the float's bits; the build never assumes strict aliasing.
    static float* Get(const NativeArg& a) { return reinterpret_cast<float*>(a.slot); }
};
template <> struct Param<IMainSystem*> : ParamOf<kTypeMainSystem, IMainSystem*> {
    static IMainSystem* Get(const NativeArg& a) { return a.system; }
};
template <int32_t Code, class T> struct Param<As<Code, T>> : ParamOf<Code, T> {
    static As<Code, T> Get(const NativeArg& a) { return {Carrier<T>::Get(a)}; }
};

template <class T> struct Result {
    static_assert(sizeof(T) == 0, "no script type code for this result type: use a native:: wrapper");
};
template <> struct Result<void> { static constexpr int32_t kType = kTypeVoid; };
template <> struct Result<int32_t> {
    static constexpr int32_t kType = kTypeInt;
    static void Put(NativeRet* r, int32_t v) { r->i = v; }
};
template <> struct Result<float> {
    static constexpr int32_t kType = kTypeFloat;
    static void Put(NativeRet* r, float v) { r->f = v; }
};
template <> struct Result<bool> {
    static constexpr int32_t kType = kTypeBool;
    static void Put(NativeRet* r, bool v) { r->i = v ? 1 : 0; }
};
template <> struct Result<IString*> {
    static constexpr int32_t kType = kTypeString;
    static void Put(NativeRet* r, IString* v) { r->string = v; }
};
template <int32_t Code> struct Result<As<Code, int32_t>> {
    static_assert(Code == kTypeIntLike || Code == kTypeBool || Code == kTypeLongInt, "a result type code the machine takes as a word");
    static constexpr int32_t kType = Code;
    static void Put(NativeRet* r, As<Code, int32_t> v) { r->i = v.value; }
};

template <class F> struct Traits;
template <class R, class... A> struct Traits<R (*)(A...)> {
    static constexpr size_t kArity = sizeof...(A);
    static_assert(kArity <= kMaxNativeParameters, "a script function takes at most 26 parameters");
    static constexpr int32_t kReturn = Result<std::remove_cv_t<R>>::kType;
    static constexpr std::array<int32_t, kArity> kParams{Param<std::remove_cv_t<A>>::kType...};

    template <auto F, size_t... I>
    static void Call(const NativeArg* a, NativeRet* r, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            F(Param<std::remove_cv_t<A>>::Get(a[I])...);
        } else {
            Result<std::remove_cv_t<R>>::Put(r, F(Param<std::remove_cv_t<A>>::Get(a[I])...));
        }
        (void)a;
        (void)r;
    }
};

template <auto F>
void Thunk(const NativeArg* args, NativeRet* ret) {
    using T = Traits<decltype(F)>;
    T::template Call<F>(args, ret, std::make_index_sequence<T::kArity>{});
}

template <auto F>
inline constexpr auto kParamTypes = Traits<decltype(F)>::kParams;

}  // namespace detail

// The descriptor of F under the script name `name`.
template <auto F>
constexpr NativeFunction Describe(const char* name) {
    using T = detail::Traits<decltype(F)>;
    return NativeFunction{name, &detail::Thunk<F>, T::kReturn, int32_t(T::kArity),
                          T::kArity ? detail::kParamTypes<F>.data() : nullptr};
}

}  // namespace native

// Table entries: the script name is the C++ name, or given.
#define MOORVALE_NATIVE(fn) ::native::Describe<&fn>(#fn)
#define MOORVALE_NATIVE_NAMED(name, fn) ::native::Describe<&fn>(name)
