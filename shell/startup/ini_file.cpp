/*
 * Fills a CIniFile from configuration text. Parse pulls tokens through a Reader and handles one
 * entry per turn, taking a key and then what that key demands. An include named inside a LoadDLL
 * list goes back through LoadAt into the same object, so its values take effect at that point of
 * the parent's text. A failed load shows a message and returns false, but fields set before the
 * failure keep their new values. An unknown word is reported and does not fail the load.
 */
#include "shell/startup/ini_file.h"

#include <cstring>

#include "base/usernotice.h"
#include "common/ini_tokenizer.h"
#include "base/fileutil.h"
#include "include/sjis.h"
#include "platform/window/win.h"

namespace startup {

std::string GetFileExtensionLower(const std::string& name) {
    size_t dot = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        // The second byte of a Shift-JIS pair can equal '.', so the pair is stepped over whole:
        // 0x81 0x2E followed by "x" has no dot. A lead byte at the very end has no partner and is
        // tested like a plain byte.
        if (IsSjisLead(name[i]) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (name[i] == '.') dot = i;
    }
    if (dot == std::string::npos) return std::string();
    std::string ext = name.substr(dot + 1);
    for (size_t i = 0; i < ext.size(); ++i) {
        // Second bytes can also fall in 'A' to 'Z'. Adding 32 to the 0x41 of 0x83 0x41 would turn
        // it into another character.
        if (IsSjisLead(ext[i]) && i + 1 < ext.size()) {
            ++i;
            continue;
        }
        if (ext[i] >= 'A' && ext[i] <= 'Z') ext[i] = char(ext[i] + 32);
    }
    return ext;
}

VolumeChannelEntry CIniFile::GetVolumeChannel(int32_t index) const {
    auto it = volume_.find(index);
    return it == volume_.end() ? VolumeChannelEntry{} : it->second;
}

void CIniFile::SetVolumeChannelEntry(int32_t index, const std::string& name, int32_t value) {
    if (index < 0) return;
    // The count never shrinks: writing index 3 and then 1 leaves it at 4. INT32_MAX is capped
    // because adding 1 to it would overflow.
    if (index >= volumeCount_) volumeCount_ = index == INT32_MAX ? INT32_MAX : index + 1;
    volume_[index] = VolumeChannelEntry{name, value};
}

bool CIniFile::LoadIniFile(const std::string& path) { return LoadAt(path, 0); }

namespace {

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : tz_(bytes.data(), bytes.size()) {}

    IniTokenResult Next(std::string* text, IniTokenKind* kind = nullptr) {
        IniTokenKind k;
        IniTokenResult r = tz_.Next(text, &k);
        if (kind) *kind = k;
        return r;
    }
    // Consumes the token only when it is exactly the text.
    bool Expect(const char* want) {
        // The position is restored on a mismatch, so Parse can probe for an optional "," and still
        // read the same token as the next key.
        size_t at = tz_.Position();
        std::string t;
        if (Next(&t) == IniTokenResult::Token && t == want) return true;
        tz_.SetPosition(at);
        return false;
    }
    bool Value(std::string* out) {
        IniTokenKind k;
        // Punctuation is refused, so "GameName = ," fails instead of storing a comma.
        return Next(out, &k) == IniTokenResult::Token && k != IniTokenKind::Punct;
    }
    bool Int(int32_t* out) {
        std::string t;
        return Next(&t) == IniTokenResult::Token && IniScanInt(t, out);
    }

private:
    IniTokenizer tz_;
};

}  // namespace

bool CIniFile::LoadAt(const std::string& path, int depth) {
    std::vector<uint8_t> bytes;
    if (!base::ReadFileToVector(path, &bytes))
        return base::ShowErrorMessage("【 %s 】の読み込みに失敗しました", path.c_str());
    return Parse(path, bytes, depth);
}

bool CIniFile::Parse(const std::string& path, const std::vector<uint8_t>& bytes, int depth) {
    Reader rd(bytes);
    auto rest_error = [&] { return base::ShowErrorMessage("【 %s 】解析エラー", path.c_str()); };

    for (;;) {
        std::string key;
        IniTokenResult r = rd.Next(&key);
        // End of text is a success only here, between entries. Inside one, as in "ViewWidth =",
        // the missing token fails the parse.
        if (r == IniTokenResult::End) return true;
        if (r == IniTokenResult::Error) return base::ShowErrorMessage("【 %s 】の解析に失敗しました", path.c_str());

        int32_t n = 0;
        std::string v;
        if (key == "IniFileVersion" || key == "ViewWidth" || key == "ViewHeight" || key == "DefaultVolumeRate") {
            if (!rd.Expect("=") || !rd.Int(&n)) return rest_error();
            if (key == "IniFileVersion") {
                iniFileVersion_ = n;
            } else if (key == "DefaultVolumeRate") {
                defaultVolumeRate_ = n;
            } else {
                // A view of no pixels would reach divisions by the view size later; one
                // beyond the window layer's limit could never be allocated.
                if (!platform::win::ClientSideFits(n)) return rest_error();
                (key == "ViewWidth" ? viewWidth_ : viewHeight_) = n;
            }
        } else if (key == "GameName" || key == "RegName" || key == "CodeName" || key == "BootName" ||
                   key == "DLL" || key == "SaveFolder") {
            if (!rd.Expect("=") || !rd.Value(&v)) return rest_error();
            std::string* slot = key == "GameName"   ? &gameName_
                              : key == "RegName"    ? &regName_
                              : key == "CodeName"   ? &codeName_
                              : key == "BootName"   ? &bootName_
                              : key == "DLL"        ? &dll_
                                                    : &saveFolder_;
            *slot = v;
        } else if (key == "MainVM" || key == "UseCD" || key == "MsgSkipName" || key == "ShowSoundSettingMenu") {
            // The value must be present but is dropped; GetMainVM returns a constant whatever the
            // file says.
            if (!rd.Expect("=") || !rd.Value(&v)) return rest_error();
        } else if (key == "MainSurfaceBpp") {
            if (!rd.Expect("=") || !rd.Int(&n)) return rest_error();
        } else if (key == "UseJoypad") {
            if (!rd.Expect("=") || !rd.Value(&v)) return rest_error();
            // Exact comparison: "TRUE" gives false, without a message.
            useJoypad_ = v == "true";
        } else if (key == "VolumeValancer") {
            // An entry without the ", number" part keeps this -1.
            int32_t index, value = -1;
            if (!rd.Expect("[") || !rd.Int(&index) || !rd.Expect("]") || !rd.Expect("=") || !rd.Value(&v))
                return rest_error();
            if (rd.Expect(",") && !rd.Int(&value)) return rest_error();
            // A negative index parses but is ignored by the setter.
            SetVolumeChannelEntry(index, v, value);
        } else if (key == "LoadDLL") {
            if (!rd.Expect("=") || !rd.Expect("{")) return rest_error();
            for (;;) {
                std::string entry;
                r = rd.Next(&entry);
                // Running out of text closes the list just as "}" does.
                if (r == IniTokenResult::End) break;
                if (r == IniTokenResult::Error) return rest_error();
                // Tested before the entry is used, which permits an empty list and a comma before
                // the brace.
                if (entry == "}") break;
                std::string ext = GetFileExtensionLower(entry);
                // An "inc" file must load, whereas a missing "inn" file is skipped. Neither name
                // enters the DLL list.
                if (ext == "inc" || (ext == "inn" && base::IsFileExist(entry))) {
                    // The first file has depth 0, so files load down to depth 16 and the include
                    // that would be 17 fails. The levels above return false without a message of
                    // their own.
                    if (depth + 1 > kMaxIncludeDepth) return rest_error();
                    if (!LoadAt(entry, depth + 1)) return false;
                } else if (ext != "inn") {
                    loadDll_.push_back(entry);
                }
                std::string sep;
                r = rd.Next(&sep);
                if (r == IniTokenResult::End) break;
                if (r == IniTokenResult::Error) return rest_error();
                if (sep == "}") break;
                if (sep != ",")
                    return base::ShowErrorMessage("ＩＮＩファイル【 %s 】\n【 %s 】の後に【 , 】がありません", path.c_str(),
                                       sep.c_str());
            }
        } else {
            // Parsing goes on with the very next token, so "Foo = 1" is reported three times, for
            // "Foo", "=" and "1".
            base::ShowErrorMessage("ＩＮＩファイルに解析不能な記号【 %s 】が見つかりました", key.c_str());
        }
    }
}

}  // namespace startup
