#pragma once
// The archive loader library's interface: one ZAR archive and its override
// archive behind a reference-counted object, obtained through the library's
// CreateInterface export.
#include "include/imemory.h"

class IZARLoader : public IInterface {
public:
    // Reads the archive at path (a Shift-JIS Windows-form path) and, when
    // present, its override archive: the path up to its last '.' + "2.red".
    virtual bool Open(const char* path) = 0;
    // Whether either index holds the name (ASCII case ignored).
    virtual bool IsExist(const char* name) = 0;
    // The entry, from the override archive first; a new block owned by the caller, or null.
    virtual IMemory* Load(const char* name) = 0;
protected:
    ~IZARLoader() = default;
};

inline constexpr InterfaceID IID_ZARLoader = MakeID("{2EF1FB67-9E15-41FE-9161-D023A6BCDF37}");

// Export of the archive loader library, looked up by the name "CreateInterface":
// a new loader (count 1) for IID_ZARLoader, null for any other identifier.
extern "C" typedef void* (*CreateInterfaceFn)(const InterfaceID* id);
