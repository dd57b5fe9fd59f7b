#pragma once
// The three tools' copies of the debugger window kit, each the one kit with
// its differences as parameters, under the names each tool's code uses:
//   dpanalysis   the source debugger (the kit as first made);
//   dpvariable   the variable watch: IWindow's rectangle, no WM_SETFOCUS
//                slot, nearly every default to DefWindowProc, no line gap,
//                CS_DBLCLKS panes in a client edge, the tab window 600 wide
//                with its own settings key and no focus on select;
//   dplogviewer  the log viewer: the variable watch's base with the source
//                debugger's defaults that answer 0, 32-bit page surfaces
//                drawn by Redraw, H 14 and G 2, a tab window with no settings
//                value that selects a lone tab on its timer.
// A tool's window derives from its own names (dpvariable::CTextChildWnd,
// dplogviewer::CTabWindow, ...); they add nothing but their flavour.
#include "debugger/kit/memory.h"
#include "debugger/kit/surface.h"
#include "debugger/kit/tab_window.h"
#include "debugger/kit/text_child.h"
#include "debugger/kit/utility.h"
#include "debugger/kit/window.h"

namespace dbgkit {

// Slots whose default is DefWindowProc in the source debugger's base.
inline constexpr uint64_t kAnalysisDefSlots =
    SlotBit(kOnInitMenu) | SlotBit(kOnActivate) | SlotBit(kOnNcHitTest) | SlotBit(kOnGetMinMaxInfo) |
    SlotBit(kOnSysCommand) | SlotBit(kOnKeyDown) | SlotBit(kOnKeyUp) | SlotBit(kOnLButtonDown) |
    SlotBit(kOnLButtonUp) | SlotBit(kOnRButtonDown) | SlotBit(kOnRButtonUp) | SlotBit(kOnMove) |
    SlotBit(kOnVScroll) | SlotBit(kOnHScroll) | SlotBit(kOnLButtonDblClk) | SlotBit(kOnNotify) |
    SlotBit(kOnSetFocus) | SlotBit(kOnKillFocus) | SlotBit(kOnDrawItem);
// The variable watch: every slot but create, paint, close, destroy (and the
// user range, which always passes its own message on).
inline constexpr uint64_t kVariableDefSlots =
    ((uint64_t(1) << kSlotCount) - 1) &
    ~(SlotBit(kOnCreate) | SlotBit(kOnPaint) | SlotBit(kOnClose) | SlotBit(kOnDestroy) | SlotBit(kOnUserMessage));

inline constexpr WindowFlavour kAnalysisWindow{kAnalysisDefSlots, true, false};
inline constexpr WindowFlavour kVariableWindow{kVariableDefSlots, false, true};
inline constexpr WindowFlavour kLogViewerWindow{kAnalysisDefSlots & ~SlotBit(kOnSetFocus), false, true};

inline constexpr uint32_t kChildVisible = pw::WS_CHILD | pw::WS_VISIBLE;

inline constexpr TextChildFlavour kAnalysisTextChild{
    &kAnalysisWindow, "DPAnalysis_TextChildWnd", CS_HREDRAW | CS_VREDRAW, 0,
    kChildVisible | pw::WS_BORDER | pw::WS_THICKFRAME, 16, 1, 4, -1, 24,
    /*drawAtPaint*/ true, /*paintSetsBlack*/ true, /*cacheTextColour*/ true, /*fit*/ false};
inline constexpr TextChildFlavour kVariableTextChild{
    &kVariableWindow, "DPVariable_TextChildWnd", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, pw::WS_EX_CLIENTEDGE,
    kChildVisible, 16, 0, 4, 1, 24, true, false, false, true};
inline constexpr TextChildFlavour kLogViewerTextChild{
    &kLogViewerWindow, "DPLogViewer_TextChildWnd", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, pw::WS_EX_CLIENTEDGE,
    kChildVisible, 14, 2, 4, 1, 32, false, false, false, false};

inline constexpr TabFlavour kAnalysisTabs{&kAnalysisWindow, "DPAnalysis_TabWindow", 160, 400,
                                          "Software\\Velqsoft\\OrvaneIDE\\DPAnalysis", true, false, false, false};
inline constexpr TabFlavour kVariableTabs{&kVariableWindow, "DPVariable_TabWindow", 600, 400,
                                          "Software\\Velqsoft\\OrvaneIDE\\DPVariable", false, false, false, true};
inline constexpr TabFlavour kLogViewerTabs{&kLogViewerWindow, "DPLogViewerTabWindow", 600, 400, nullptr, true, true,
                                           true, true};

inline constexpr SplitFlavour kAnalysisSplit{&kAnalysisWindow, "DPAnalysis_SplitWndLRClass", true, false};
inline constexpr SplitFlavour kVariableSplit{&kVariableWindow, "DPVariable_SplitWndLRClass", false, true};

// One tool's names over the kit.
template <const WindowFlavour& W, const TextChildFlavour& T, const TabFlavour& B>
struct Copy {
    class CWindow : public dbgkit::CWindow {
    public:
        CWindow() : dbgkit::CWindow(W) {}
    };
    class CTextChildWnd : public dbgkit::CTextChildWnd {
    public:
        CTextChildWnd() : dbgkit::CTextChildWnd(T) {}
    };
    class CTabWindow : public dbgkit::CTabWindow {
    public:
        CTabWindow() : dbgkit::CTabWindow(B) {}
    };
};

}  // namespace dbgkit

namespace dpanalysis {
using dbgkit::HWND;
using dbgkit::LParam;
using dbgkit::LResult;
using dbgkit::WParam;
using Kit = dbgkit::Copy<dbgkit::kAnalysisWindow, dbgkit::kAnalysisTextChild, dbgkit::kAnalysisTabs>;
using CWindow = Kit::CWindow;
using CTextChildWnd = Kit::CTextChildWnd;
using CTabWindow = Kit::CTabWindow;
class CSplitWndLR : public dbgkit::CSplitWndLR {
public:
    CSplitWndLR() : dbgkit::CSplitWndLR(dbgkit::kAnalysisSplit) {}
};
using CMemory = dbgkit::CMemory;
using CMemoryFile = dbgkit::CMemoryFile;
using CTextMemory = dbgkit::CTextMemory;
using dbgkit::CIconList;
using dbgkit::CPopupMenu;
using dbgkit::CRegistryKey;
using dbgkit::LoadWholeFile;
}  // namespace dpanalysis

namespace dpvariable {
using dbgkit::HWND;
using dbgkit::LParam;
using dbgkit::LResult;
using dbgkit::WParam;
using Kit = dbgkit::Copy<dbgkit::kVariableWindow, dbgkit::kVariableTextChild, dbgkit::kVariableTabs>;
using CWindow = Kit::CWindow;
using CTextChildWnd = Kit::CTextChildWnd;
using CTabWindow = Kit::CTabWindow;
class CSplitWndLR : public dbgkit::CSplitWndLR {
public:
    CSplitWndLR() : dbgkit::CSplitWndLR(dbgkit::kVariableSplit) {}
};
using CRect = dbgkit::CRect;
using CDIBSurface = dbgkit::CDIBSurface;
using CMemory = dbgkit::CMemory;
}  // namespace dpvariable

namespace dplogviewer {
using dbgkit::HWND;
using dbgkit::LParam;
using dbgkit::LResult;
using dbgkit::WParam;
using Kit = dbgkit::Copy<dbgkit::kLogViewerWindow, dbgkit::kLogViewerTextChild, dbgkit::kLogViewerTabs>;
using CWindow = Kit::CWindow;
using CTextChildWnd = Kit::CTextChildWnd;
using CTabWindow = Kit::CTabWindow;
using CRect = dbgkit::CRect;
using CDIBSurface = dbgkit::CDIBSurface;
using CMemory = dbgkit::CMemory;
using CMemoryFile = dbgkit::CMemoryFile;
using CWriteFile = dbgkit::CWriteFile;
using dbgkit::WriteWholeFile;
}  // namespace dplogviewer
