#pragma once
// The model-engine registry: plug-in objects that want one step per script
// call. It neither owns nor counts its plug-ins.
#include "include/guid.h"

class ITorvikModel {
public:
    virtual bool Update() = 0;  // false stops the round
protected:
    ~ITorvikModel() = default;
};

class ITorvikModelEngine {
public:
    virtual bool Add(ITorvikModel* model) = 0;     // moves a listed model to the end
    virtual bool Remove(ITorvikModel* model) = 0;  // false when it is not listed
protected:
    ~ITorvikModelEngine() = default;
};

inline constexpr InterfaceID IID_TorvikModelEngine = MakeID("{2B63D887-EBF3-41F7-BCF9-70B88E6651CD}");

namespace torvik {
// The registry for its identifier, else null; not counted.
ITorvikModelEngine* GetInterface(const InterfaceID& id);
}  // namespace torvik
