/*
 * Keeps the scripted answers and the log of a headless run in one process-wide State behind a
 * single mutex. Answers leave in the order they were queued; a record goes to the file named by
 * the environment, if there is one, and then to the list in memory. BeginDialog and EndDialog
 * bracket a dialog, and clipboard texts noted in between end up in its record. The mutex is not
 * recursive, so a function holding it must not call another that locks.
 */
#include "platform/responder.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/pathmap.h"
#include "platform/textcodec.h"

namespace platform::responder {
namespace {

struct State {
    std::mutex mu;
    std::deque<Answer> answers;
    std::vector<Record> records;
    // Names added later join these and survive Reset.
    std::vector<std::pair<std::string, int>> names{{"ok", 1}, {"cancel", 2}, {"close", 2}};
    int openDialogs = 0;
    std::vector<std::string> copied;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void QueueAnswer(Answer answer) {
    std::lock_guard<std::mutex> l(S().mu);
    S().answers.push_back(std::move(answer));
}

void QueueAnswer(int press) { QueueAnswer(Answer{{press}}); }

void RegisterAnswerName(std::string_view name, int press) {
    std::lock_guard<std::mutex> l(S().mu);
    // A known name, compared without case, gets the new number instead of a second entry, so even
    // "ok" can be redefined.
    for (auto& n : S().names)
        if (EqualsIgnoreAsciiCase(n.first, name)) {
            n.second = press;
            return;
        }
    S().names.emplace_back(std::string(name), press);
}

// The line becomes a single Answer: "ok, 5 cancel" gives the presses 1, 5, 2 with the starting
// names. It is queued only after the last word has been understood.
bool QueueAnswerText(std::string_view line) {
    Answer a;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') ++i;
        if (start == i) break;
        std::string word(line.substr(start, i - start));
        char* end = nullptr;
        long v = std::strtol(word.c_str(), &end, 10);
        // A word such as "12a" leaves end short of the NUL and is tried as a name; so is a number
        // outside the range, including one too big for strtol.
        if (end && *end == '\0' && v > -100000 && v < 100000) {
            a.presses.push_back(int(v));
            continue;
        }
        // Held for this turn of the loop only, because QueueAnswer below locks the same mutex.
        std::lock_guard<std::mutex> l(S().mu);
        bool found = false;
        for (auto& n : S().names)
            if (EqualsIgnoreAsciiCase(n.first, word)) {
                a.presses.push_back(n.second);
                found = true;
                break;
            }
        if (!found) return false;
    }
    if (a.presses.empty()) return false;
    QueueAnswer(std::move(a));
    return true;
}

bool TakeAnswer(Answer* out) {
    std::lock_guard<std::mutex> l(S().mu);
    if (S().answers.empty()) return false;
    *out = std::move(S().answers.front());
    S().answers.pop_front();
    return true;
}

size_t PendingAnswers() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().answers.size();
}

namespace {
// MOORVALE_HEADLESS_RECORD=FILE: every box and dialog is appended to FILE as
// it closes (UTF-8), so a test driving the program from outside can read what
// the player would have seen, even when the run is cut short.
void AppendToRecordFile(const Record& r) {
    const char* path = std::getenv("MOORVALE_HEADLESS_RECORD");
    if (!path || !*path) return;
    // Callers hold the mutex, so entries from several threads do not mix within the file.
    std::FILE* f = std::fopen(path, "a");
    if (!f) return;
    if (r.kind == Record::Kind::MessageBox)
        std::fprintf(f, "box %s result %d\n", r.okCancel ? "ok-cancel" : "ok", r.result);
    else if (r.kind == Record::Kind::Menu)
        std::fprintf(f, "menu %s %d\n", r.result ? "chosen" : "opened", r.result);
    else
        std::fprintf(f, "dialog %d result %d\n", r.dialogId, r.result);
    if (!r.progress.empty()) {
        std::fprintf(f, "progress");
        for (int p : r.progress) std::fprintf(f, " %d", p);
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "caption %s\n%s\n--\n", Cp932ToUtf8(r.caption).c_str(), Cp932ToUtf8(r.text).c_str());
    std::fclose(f);
}
}  // namespace

void AddRecord(Record r) {
    std::lock_guard<std::mutex> l(S().mu);
    // The file comes first, since the move below empties r.
    AppendToRecordFile(r);
    S().records.push_back(std::move(r));
}

std::vector<Record> Records() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().records;
}

void NoteClipboard(std::string_view text) {
    std::lock_guard<std::mutex> l(S().mu);
    if (S().openDialogs > 0) S().copied.emplace_back(text);
}

void BeginDialog() {
    std::lock_guard<std::mutex> l(S().mu);
    // Only the outermost dialog starts a fresh list; a nested one keeps what has been noted so
    // far.
    if (S().openDialogs++ == 0) S().copied.clear();
}

void EndDialog(Record r) {
    std::lock_guard<std::mutex> l(S().mu);
    // The check keeps an EndDialog without its BeginDialog from driving the count below zero.
    if (S().openDialogs > 0) --S().openDialogs;
    r.copied = std::move(S().copied);
    S().copied.clear();
    AppendToRecordFile(r);
    S().records.push_back(std::move(r));
}

void Reset() {
    std::lock_guard<std::mutex> l(S().mu);
    S().answers.clear();
    S().records.clear();
    S().copied.clear();
    S().openDialogs = 0;
}

}  // namespace platform::responder
