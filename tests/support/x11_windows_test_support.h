#pragma once
// Finding a program's windows on an X server by name, for the tests that
// drive the real window from outside.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace x11test {

// The window's UTF-8 name (_NET_WM_NAME), else its WM_NAME bytes.
inline std::string NameOf(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &n, &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
        if (!name.empty()) return name;
    }
    XTextProperty prop{};
    if (XGetWMName(d, w, &prop) && prop.value) {
        name.assign(reinterpret_cast<char*>(prop.value), prop.nitems);
        XFree(prop.value);
    }
    return name;
}

// Windows below w; with a title only those of that name.
inline void Windows(Display* d, Window w, const std::string& title, std::vector<Window>* out) {
    if (title.empty() || NameOf(d, w) == title) out->push_back(w);
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
    for (unsigned k = 0; k < n; ++k) Windows(d, children[k], title, out);
    if (children) XFree(children);
}

}  // namespace x11test
