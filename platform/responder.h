#pragma once
// The headless back end's stand-in for a person at the screen: it answers
// message boxes and dialogs from a queue of scripted answers and records
// everything they showed, bytes as the program passed them (CP932).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::responder {

// One answer: the controls "pressed" in order. For a message box the first
// press is its result (1 OK, 2 Cancel); for a dialog each press is a command
// (a check box toggles), and a dialog still open afterwards is closed (2).
struct Answer {
    std::vector<int> presses;
};

void QueueAnswer(Answer answer);
void QueueAnswer(int press);
// One answer written as text, the form a script file uses: presses separated
// by blanks, each a number or a name ("ok", "cancel", or a name a dialog has
// registered, such as "continue"). False, with nothing queued, when a word
// is unknown.
bool QueueAnswerText(std::string_view line);
void RegisterAnswerName(std::string_view name, int press);
// The next queued answer; false when none is left (the caller then takes the
// default: OK for a box, the default button for a dialog).
bool TakeAnswer(Answer* out);
size_t PendingAnswers();

struct Record {
    // Menu: a menu opened (result 0; caption the entry's path) or an item chosen
    // (result the command, caption the path, text the item's text).
    enum class Kind { MessageBox, Dialog, Menu } kind = Kind::MessageBox;
    std::string caption;
    std::string text;               // box text; for a dialog its edit control's text
    bool okCancel = false;          // box with OK and Cancel
    int dialogId = 0;               // resource number of a dialog
    std::map<int, std::string> items;      // control texts of a dialog after it opened
    std::vector<std::string> list;         // list box lines of a dialog
    std::vector<int> disabled;             // controls disabled when it opened
    std::vector<int> presses;              // what was pressed, in order
    std::vector<std::string> copied;       // clipboard texts set while it was open
    // A dialog with a timer: each text a control was given after it opened,
    // and each position its progress bars showed, in order.
    std::vector<std::pair<int, std::string>> shown;
    std::vector<int> progress;
    int result = 0;
};

void AddRecord(Record r);
std::vector<Record> Records();
// Appends a clipboard text to the record of the dialog now open, if any.
void NoteClipboard(std::string_view text);
void BeginDialog();
void EndDialog(Record r);

// Forgets queued answers and records (tests call it between cases).
void Reset();

}  // namespace platform::responder
