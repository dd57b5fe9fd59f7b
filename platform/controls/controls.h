#pragma once
// The kit's standard controls: window classes that paint themselves through
// the canvas and answer their own messages, with the class names, styles,
// messages and notifications of their Windows counterparts. Make one with
// CreateWindowEx(0, kButtonClass, ...) as a child; ask its state with its
// messages (BM_GETCHECK, SB_GETTEXTA, TB_ISBUTTONCHECKED, TVM_GETITEMA, ...),
// which is also how tests read it. Commands reach the parent as WM_COMMAND
// (low word the id, high word the notification, lParam the control), tree
// view notices as WM_NOTIFY. Texts are CP932. Where a Windows message takes
// a C string, the kit's takes a length-carrying one, so no text is read past
// its end: a const std::string_view* to give a text (WM_SETTEXT, SB_SETTEXTA,
// CB_ADDSTRING) and a std::string* to receive one (SB_GETTEXTA, CB_GETLBTEXT,
// TB_GETSHOWNTIP); WM_GETTEXT and TVM_GETITEMA fill a buffer of the size given.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/gdi.h"
#include "platform/window/kit.h"

namespace platform::win {

inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kProgressClass = "msctls_progress32";
inline constexpr const char* kStatusClass = "msctls_statusbar32";
inline constexpr const char* kToolbarClass = "ToolbarWindow32";
inline constexpr const char* kTooltipClass = "tooltips_class32";
inline constexpr const char* kTreeViewClass = "SysTreeView32";

// Subclassing: the procedure a window's messages go to, and calling the one it replaced.
WndProc SetWindowProc(WindowHandle w, WndProc proc);  // answers the old one; null for a bad handle
LResult CallWindowProc(WndProc proc, WindowHandle w, uint32_t msg, WParam wp, LParam lp);

// The font controls draw with, and every control's 3-D face.
GdiObject ControlFont();

// --- button: push button, check box, radio button, group box ---
inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_TYPEMASK = 0xF;
enum : uint32_t { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3, BM_CLICK = 0x00F5 };
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_PUSHED = 4, BST_FOCUS = 8 };
enum : uint32_t { BN_CLICKED = 0 };

// --- static ---
inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_SUNKEN = 0x1000;

// --- single-line edit ---
inline constexpr uint32_t ES_LEFT = 0x0;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr uint32_t ES_READONLY = 0x800;
inline constexpr uint32_t ES_NUMBER = 0x2000;
enum : uint32_t { EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_LIMITTEXT = 0x00C5, EM_SETREADONLY = 0x00CF };
// EN_UPDATE comes before the changed text is shown, EN_CHANGE after.
enum : uint32_t { EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400 };

// --- drop-down combo box (a list to choose from) ---
// CB_SETCURSEL / CB_GETLBTEXT: wParam the line; CB_SHOWDROPDOWN: wParam 1 opens, 0 closes.
inline constexpr uint32_t CBS_DROPDOWN = 0x2;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
enum : uint32_t {
    CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149, CB_RESETCONTENT = 0x014B, CB_SETCURSEL = 0x014E,
    CB_SHOWDROPDOWN = 0x014F, CB_GETDROPPEDSTATE = 0x0157,
};
enum : uint32_t { CBN_SELCHANGE = 1, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8 };
inline constexpr int CB_ERR = -1;

// --- progress bar ---
enum : uint32_t {
    PBM_SETRANGE = WM_USER + 1, PBM_SETPOS = WM_USER + 2, PBM_DELTAPOS = WM_USER + 3, PBM_SETSTEP = WM_USER + 4,
    PBM_STEPIT = WM_USER + 5, PBM_SETRANGE32 = WM_USER + 6, PBM_GETPOS = WM_USER + 8,
};

// --- status bar (docks at its parent's bottom on WM_SIZE) ---
// SB_SETPARTS: wParam the count, lParam const int* right edges (-1: to the end).
// SB_SETTEXTA / SB_GETTEXTA: wParam the part.
enum : uint32_t {
    SB_SETTEXTA = WM_USER + 1, SB_GETTEXTA = WM_USER + 2, SB_GETTEXTLENGTHA = WM_USER + 3, SB_SETPARTS = WM_USER + 4,
    SB_GETPARTS = WM_USER + 6,
};
inline constexpr int kStatusBarHeight = 20;

// --- toolbar from a strip bitmap, with tool-tips ---
enum : uint8_t { TBSTATE_CHECKED = 0x01, TBSTATE_PRESSED = 0x02, TBSTATE_ENABLED = 0x04, TBSTATE_HIDDEN = 0x08 };
enum : uint8_t { TBSTYLE_BUTTON = 0x00, TBSTYLE_SEP = 0x01, TBSTYLE_CHECK = 0x02 };
inline constexpr uint32_t TBSTYLE_FLAT = 0x0800;
inline constexpr uint32_t TBSTYLE_TOOLTIPS = 0x0100;
struct TbButton {
    int bitmap = 0;  // the picture's index in the strip
    int command = 0;
    uint8_t state = TBSTATE_ENABLED;
    uint8_t style = TBSTYLE_BUTTON;
    std::string tip;  // the tool-tip (CP932); empty: none
};
enum : uint32_t {
    TB_ENABLEBUTTON = WM_USER + 1, TB_CHECKBUTTON = WM_USER + 2, TB_PRESSBUTTON = WM_USER + 3,
    TB_ISBUTTONENABLED = WM_USER + 9, TB_ISBUTTONCHECKED = WM_USER + 10,
    TB_ISBUTTONPRESSED = WM_USER + 12,  // pressed by TB_PRESSBUTTON or held down by the mouse now
    TB_SETSTATE = WM_USER + 17,
    TB_GETSTATE = WM_USER + 18, TB_ADDBUTTONS = WM_USER + 20, TB_BUTTONCOUNT = WM_USER + 24,
    TB_AUTOSIZE = WM_USER + 33,
    TB_GETITEMRECT = WM_USER + 29,  // wParam the button's index, lParam a Rect* (client pixels)
    // The kit's own: wParam MakeWParam(width, height) of one picture, lParam the strip bitmap (GdiObject).
    TB_SETSTRIP = WM_USER + 200,
    // The tool-tip shown now into lParam (std::string*); answers whether one shows.
    TB_GETSHOWNTIP = WM_USER + 201,
};
// TB_ADDBUTTONS: wParam the count, lParam a const TbButton*.
inline constexpr uint32_t kTooltipDelayMs = 500;

// --- image list (tree views) ---
struct ImageListRec;
using ImageList = ImageListRec*;
// Pictures of cx pixels wide side by side in a strip bitmap (copied); pixels of
// `transparent` are not drawn.
ImageList ImageListCreate(GdiObject strip, int cx, ColorRef transparent);
bool ImageListDestroy(ImageList list);
int ImageListCount(ImageList list);
// An empty list of cx x cy pictures, and adding one (an icon of that size): its index, -1 when refused.
ImageList ImageListCreateEmpty(int cx, int cy, ColorRef transparent);
int ImageListAdd(ImageList list, GdiObject picture);
bool ImageListDraw(ImageList list, int index, Dc dc, int x, int y);

// --- tree view ---
struct TreeItemRec;
using TreeItem = TreeItemRec*;
inline const TreeItem TVI_ROOT = reinterpret_cast<TreeItem>(static_cast<intptr_t>(-0x10000));
inline const TreeItem TVI_FIRST = reinterpret_cast<TreeItem>(static_cast<intptr_t>(-0x0FFFF));
inline const TreeItem TVI_LAST = reinterpret_cast<TreeItem>(static_cast<intptr_t>(-0x0FFFE));
inline constexpr uint32_t TVS_HASBUTTONS = 0x1;
inline constexpr uint32_t TVS_HASLINES = 0x2;
inline constexpr uint32_t TVS_LINESATROOT = 0x4;
inline constexpr uint32_t TVS_SHOWSELALWAYS = 0x20;
enum : uint32_t {
    TVIF_TEXT = 0x1, TVIF_IMAGE = 0x2, TVIF_PARAM = 0x4, TVIF_STATE = 0x8, TVIF_HANDLE = 0x10,
    TVIF_SELECTEDIMAGE = 0x20, TVIF_CHILDREN = 0x40,
};
enum : uint32_t { TVIS_SELECTED = 0x2, TVIS_BOLD = 0x10, TVIS_EXPANDED = 0x20 };
struct TvItem {
    uint32_t mask = 0;
    TreeItem item = nullptr;
    uint32_t state = 0, stateMask = 0;
    char* text = nullptr;  // TVM_GETITEMA: a buffer of textMax bytes; TVM_INSERTITEMA/TVM_SETITEMA: textLen bytes
    int textMax = 0;
    int textLen = -1;  // -1: up to the terminator within textMax (or 4096) bytes
    int image = 0, selectedImage = 0;
    int children = 0;
    intptr_t param = 0;
};
struct TvInsertStruct {
    TreeItem parent = TVI_ROOT;
    TreeItem after = TVI_LAST;
    TvItem item;
};
// TVM_INSERTITEMA: lParam a const TvInsertStruct*, answers the new TreeItem.
// TVM_DELETEITEM, TVM_EXPAND (wParam TVE_), TVM_ENSUREVISIBLE: lParam the item
// (TVI_ROOT deletes all). TVM_GETITEMRECT: wParam the item, lParam a Rect* for
// its row. TVM_GETNEXTITEM: wParam TVGN_, lParam the item. TVM_SELECTITEM:
// wParam TVGN_CARET, lParam the item. TVM_GETITEMA / TVM_SETITEMA: lParam a
// TvItem* (item set). TVM_HITTEST: lParam a const Point* (client pixels).
// TVM_SETIMAGELIST: lParam an ImageList (kept, not owned).
enum : uint32_t {
    TVM_INSERTITEMA = 0x1100, TVM_DELETEITEM = 0x1101, TVM_EXPAND = 0x1102, TVM_GETITEMRECT = 0x1104,
    TVM_GETCOUNT = 0x1105, TVM_SETIMAGELIST = 0x1109, TVM_GETNEXTITEM = 0x110A, TVM_SELECTITEM = 0x110B,
    TVM_GETITEMA = 0x110C, TVM_SETITEMA = 0x110D, TVM_HITTEST = 0x1111, TVM_ENSUREVISIBLE = 0x1114,
    TVM_SORTCHILDRENCB = 0x1115,  // lParam a const TvSortCb*
};
// The children of `parent` (TVI_ROOT: the top level) in the order of compare(a's
// param, b's param, data) < 0; equal ones keep their order.
struct TvSortCb {
    TreeItem parent = TVI_ROOT;
    int (*compare)(intptr_t a, intptr_t b, intptr_t data) = nullptr;
    intptr_t data = 0;
};
enum : uint32_t { TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3 };
enum : uint32_t { TVGN_ROOT = 0, TVGN_NEXT = 1, TVGN_PREVIOUS = 2, TVGN_PARENT = 3, TVGN_CHILD = 4, TVGN_CARET = 9 };
struct NmHdr {
    WindowHandle from = nullptr;
    uintptr_t id = 0;
    int code = 0;
};
struct NmTreeView {
    NmHdr hdr;
    TreeItem oldItem = nullptr, newItem = nullptr;
    uint32_t action = 0;
};
enum : int { NM_CLICK = -2, NM_DBLCLK = -3, NM_RCLICK = -5, TVN_SELCHANGEDA = -402, TVN_ITEMEXPANDEDA = -406 };
inline constexpr int kTreeRowHeight = 18;

// The shapes the Windows helpers gave these controls: a status bar docked at
// its parent's bottom with its first text, and a toolbar with its strip and buttons.
WindowHandle CreateStatusWindow(uint32_t style, std::string_view text, WindowHandle parent, uintptr_t id);
WindowHandle CreateToolbarEx(WindowHandle parent, uint32_t style, uintptr_t id, GdiObject strip, int cx, int cy,
                             const TbButton* buttons, int count);

// Registers the classes above (the kit does it on first use).
void RegisterStandardClasses();

}  // namespace platform::win
