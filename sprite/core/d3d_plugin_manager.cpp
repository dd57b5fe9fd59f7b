#include "sprite/core/d3d_plugin_manager.h"

#include "sprite/core/sprite_manager.h"

namespace dravel {

bool CDrawD3DPluginManager::SetSpritePlugin(int n, IInterface* object) {
    Sprite* s = owner_->Current().Find(n);
    if (!s || !object) return false;
    object->AddRef();
    SafeRelease(s->pluginObject);
    s->pluginObject = object;
    return true;
}

bool CDrawD3DPluginManager::ReleaseSpritePlugin(int n) {
    Sprite* s = owner_->Current().Find(n);
    if (!s) return false;
    SafeRelease(s->pluginObject);
    return true;
}

bool CDrawD3DPluginManager::RemovePlugin(IInterface* object) {
    owner_->Current().RemovePluginObject(object);
    owner_->Previous().RemovePluginObject(object);
    // The view's sprites hold their own references until the next build, and
    // the shell may present the built frame before that.
    if (D3DViewPart* view = owner_->Direct3DView()) return view->RemovePluginObject(object);
    return true;
}

bool CDrawD3DPluginManager::HasSpritePlugin(int n) {
    Sprite* s = owner_->Current().Find(n);
    return s && s->pluginObject;
}

}  // namespace dravel
