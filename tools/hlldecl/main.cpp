// hlldecl LIBRARY [FUNCTION ...]: prints one library's declaration (all its
// functions, or those named) in vdbasm's HLL0 form, with the exact types the
// program binds, so hand-written scripts declare what will bind.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "include/native.h"

namespace {

// The words match the type names vdbasm reads. A number with no case here comes out in decimal,
// which vdbasm's TypeOf also accepts as a type, so the printed declaration can still be assembled.
std::string TypeName(int32_t t) {
    switch (t) {
        case 0: return "void";
        case 10: return "int";
        case 11: return "float";
        case 12: return "string";
        case 13: return "struct";
        case 14: return "int_array";
        case 15: return "float_array";
        case 16: return "string_array";
        case 17: return "struct_array";
        case 18: return "ref_int";
        case 19: return "ref_float";
        case 20: return "ref_string";
        case 21: return "ref_struct";
        case 22: return "ref_int_array";
        case 23: return "ref_float_array";
        case 24: return "ref_string_array";
        case 25: return "ref_struct_array";
        case 26: return "mainsystem";
        case 47: return "bool";
        case 51: return "ref_bool";
        default: return std::to_string(t);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hlldecl LIBRARY [FUNCTION ...]\n");
        return 2;
    }
    for (const NativeLibrary* lib : app::Libraries()) {
        // The null test has to come first, since strcmp may not be given a null name.
        if (!lib->name || std::strcmp(lib->name, argv[1]) != 0) continue;
        std::printf("  %s {\n", lib->name);
        int shown = 0;
        for (size_t k = 0; k < lib->count; ++k) {
            const NativeFunction& f = lib->table[k];
            // With only the library named, argc is 2 and the whole table is printed; otherwise a
            // function must equal one of the names from argv[2] on.
            bool wanted = argc == 2;
            for (int a = 2; a < argc && !wanted; ++a) wanted = std::strcmp(argv[a], f.name) == 0;
            if (!wanted) continue;
            ++shown;
            // A function Foo taking an int and a string prints as "Foo ret=int { int p0 string p1
            // }" when it returns an int. The parameter names are made up from the position.
            std::string line = std::string("    ") + f.name + " ret=" + TypeName(f.returnType) + " {";
            for (int p = 0; p < f.paramCount; ++p) line += " " + TypeName(f.paramTypes[p]) + " p" + std::to_string(p);
            std::printf("%s }\n", line.c_str());
        }
        std::printf("  }\n");
        // Asking for three functions of which two match gives argc 5 and shown 2, so 1 is reported
        // and the exit code is 1. The two found are already on stdout by then.
        if (argc > 2 && shown != argc - 2) {
            std::fprintf(stderr, "hlldecl: %d of the functions named are not in %s\n", argc - 2 - shown, argv[1]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "hlldecl: no library %s with a function table\n", argv[1]);
    return 1;
}
