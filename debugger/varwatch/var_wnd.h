#pragma once
// The variable watch's five views, one class: pages, globals, the current
// function, the call stack, and the detail view showing the page opened
// last with the back-stack of the pages opened from each other. A click on a
// reference opens its page; a double click on a plain value edits it in the
// value dialog (103).
#include <string>
#include <vector>

#include "debugger/kit/flavours.h"
#include "debugger/varwatch/var_model.h"

namespace dpvariable {

namespace pw = platform::win;

enum ViewMode : int { kModePages = 0, kModeGlobals = 1, kModeFunction = 2, kModeStack = 3, kModeDetail = 4 };

// Dialog 103's controls.
inline constexpr int kInputDialog = 103;
inline constexpr uintptr_t kInputEdit = 40042;
inline constexpr uintptr_t kInputClose = 40044;

class CVarWnd final : public CTextChildWnd {
public:
    struct Entry {
        int page = -1;
        int row = -1;
        int scroll = 0;
    };

    void Setup(ViewMode mode, CVarModel* model, HWND frame, CVarWnd* detail);
    ViewMode Mode() const { return mode_; }

    int GetLineCount() override;
    int GetMaxColumns() override;
    int DrawLine(pw::Dc dc, int line, int x, int y) override;

    // Resets the scroll ranges when the sizes changed, and repaints.
    void Refresh();
    // Detail view: shows a local, array or struct page (reset: a new stack).
    void OpenPage(int page, bool reset);
    const std::vector<Entry>& Stack() const { return stack_; }
    int TopPage() const { return stack_.empty() ? -1 : stack_.back().page; }
    int Selected() const { return selected_; }
    void Select(int row) { selected_ = row; }
    bool typeNames = true;

    LResult OnCreate(HWND w, WParam wp, LParam lp) override;
    LResult OnPaint(HWND w, WParam wp, LParam lp) override;
    LResult OnMouseMove(HWND w, WParam wp, LParam lp) override;
    LResult OnMouseWheel(HWND w, WParam wp, LParam lp) override;
    LResult OnKillFocus(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonDblClk(HWND w, WParam wp, LParam lp) override;
    LResult OnRButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

private:
    // The scope a row of this view reads (variable views only).
    bool VarScope(Scope* s) const;
    int RowAt(int y);
    void ComputeWidths();
    void Edit(const Scope& s, int row, int type);
    int DrawText(pw::Dc dc, int x, int y, const std::string& text, pw::ColorRef c);
    int DrawVariable(pw::Dc dc, const Scope& s, int row, int x, int y, int typeWidth, int nameWidth, bool withType);

    ViewMode mode_ = ViewMode(-1);
    CVarModel* model_ = nullptr;
    HWND frame_ = nullptr;
    CVarWnd* detail_ = nullptr;
    std::vector<Entry> stack_;
    int hover_ = -1;
    int selected_ = -1;
    int lastWidth_ = -1, lastCount_ = -1;
    int pageWidth_ = 0, stackWidth_ = 0;
    ScopeWidths globals_, function_, detailWidths_;
    pw::Point editAt_;
    pw::GdiObject hoverRef_ = nullptr, hoverPlain_ = nullptr, selectedBrush_ = nullptr;
};

// The value dialog: the text to edit in, the edited text out; 0 when OK with
// a non-empty text, -1 otherwise.
int RunInputDialog(HWND owner, pw::Point screen, std::string* text);

}  // namespace dpvariable
