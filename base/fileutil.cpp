/*
 * Reads files through a bounded read-ahead buffer, writes them through a file that is committed on
 * close, and builds the whole-file, resource, attribute and listing calls on these and on the
 * platform layer. A reader keeps three things in step: position_, the buffered bytes and the place
 * in the underlying file, which runs ahead of position_ by the bytes still buffered. Code that
 * moves one of them must adjust or reset the others. The resource table is process-wide and
 * guarded by a mutex.
 */
#include "base/fileutil.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "base/pathutil.h"
#include "include/bytereader.h"

namespace base {

namespace {
constexpr size_t kReadAhead = 4096;
}

bool CFileReader::Open(std::string_view path) {
    // Closing first lets one reader serve several files; after a failed open, size and position
    // are 0.
    if (!Close()) return false;
    if (!file_.Open(path)) return false;
    // Sizes and positions have 32 bits: 4294967295 still fits, while one byte more would be cut to
    // 0 by the cast below.
    if (file_.Size() > UINT32_MAX) {
        file_.Close();
        return false;
    }
    size_ = uint32_t(file_.Size());
    position_ = 0;
    bufPos_ = bufLen_ = 0;
    return true;
}

bool CFileReader::Close() {
    bool ok = file_.Close();
    position_ = 0;
    size_ = 0;
    bufPos_ = bufLen_ = 0;
    return ok;
}

bool CFileReader::Fill() {
    // Allocated at the first small read and kept across Close; a reader that asks just for blocks
    // of 4096 bytes or more never needs it.
    if (buf_.size() < kReadAhead) buf_.resize(kReadAhead);
    size_t got = 0;
    if (!file_.Read(buf_.data(), kReadAhead, &got)) return false;
    bufPos_ = 0;
    bufLen_ = got;
    // Zero bytes count as failure, or the loop in Read would spin forever on a file that has
    // shrunk.
    return got > 0;
}

bool CFileReader::Read(void* dst, uint32_t n) {
    // The sum is made in 64 bits: position 10 plus n 4294967290 would wrap to 4 in 32 bits and
    // pass the check.
    if (!file_.IsOpen() || uint64_t(position_) + n > size_) return false;
    uint8_t* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    bool ok = true;
    // Buffered bytes go first; a rest of 4096 or more is then read straight into dst, and a
    // smaller one refills the buffer. With 100 bytes buffered, a read of 5000 copies 100 and reads
    // 4900 directly, while a read of 300 copies 100, refills and copies 200.
    while (done < n) {
        if (bufPos_ < bufLen_) {
            size_t take = std::min<size_t>(n - done, bufLen_ - bufPos_);
            std::memcpy(out + done, buf_.data() + bufPos_, take);
            bufPos_ += take;
            done += take;
        } else if (n - done >= kReadAhead) {
            size_t got = 0;
            if (!file_.Read(out + done, n - done, &got) || got < n - done) {
                ok = false;
                break;
            }
            done = n;
        } else if (!Fill()) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        // The file is shorter than when it was opened: the position stays.
        bufPos_ = bufLen_ = 0;
        // position_ has not moved yet, so this takes the underlying file back to where the read
        // began. dst may already hold part of the data.
        file_.Seek(position_);
        return false;
    }
    position_ += n;
    return true;
}

bool CFileReader::ReadInt(int32_t* out) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    *out = int32_t(LoadLE32(b));
    return true;
}

bool CFileReader::ReadString(std::string* out) {
    // Each one-byte read moves position_, so the start is kept to return to when no zero is found;
    // out is written on success alone.
    uint32_t start = position_;
    std::string s;
    for (;;) {
        char c;
        if (!Read(&c, 1)) {
            bufPos_ = bufLen_ = 0;
            if (file_.IsOpen() && file_.Seek(start)) position_ = start;
            return false;
        }
        if (c == '\0') break;
        s += c;
    }
    *out = std::move(s);
    return true;
}

bool CFileReader::ReadTag(std::string* out) {
    char b[4];
    if (!Read(b, 4)) return false;
    // strnlen stops at four bytes, so a tag without a zero is taken whole.
    out->assign(b, strnlen(b, 4));
    return true;
}

bool CFileReader::Seek(uint32_t offset) {
    // In an empty file even offset 0 is refused.
    if (!file_.IsOpen() || offset >= size_) return false;
    bufPos_ = bufLen_ = 0;
    if (!file_.Seek(offset)) return false;
    position_ = offset;
    return true;
}

bool CFileWriter::Open(std::string_view path) {
    // A file still being written is committed first; if that fails, the new one is not opened.
    if (!Close()) return false;
    position_ = 0;
    return file_.Open(path);
}

bool CFileWriter::Close() {
    if (!file_.IsOpen()) return true;
    return file_.Commit();
}

void CFileWriter::Discard() { file_.Abort(); }

bool CFileWriter::Write(const void* data, uint32_t n) {
    if (!file_.Write(data, n)) return false;
    position_ += n;
    return true;
}

bool CFileWriter::WriteInt(int32_t v) {
    uint32_t u = uint32_t(v);
    // Shifting the unsigned value gives the same bytes on every host: 0x01020304 is stored as 04
    // 03 02 01.
    uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    return Write(b, 4);
}

bool CFileWriter::WriteZero() {
    uint8_t z = 0;
    return Write(&z, 1);
}

bool CFileWriter::WriteString(std::string_view text, bool terminate) {
    // Leaves room for the closing zero, so text and zero together still fit 32 bits.
    if (text.size() > UINT32_MAX - 1) return false;
    if (!text.empty() && !Write(text.data(), uint32_t(text.size()))) return false;
    return !terminate || WriteZero();
}

bool ReadFileToVector(std::string_view path, std::vector<uint8_t>* out) {
    CFileReader r;
    if (!r.Open(path)) return false;
    try {
        out->assign(r.GetSize(), 0);
    } catch (const std::bad_alloc&) {
        out->clear();
        return false;
    }
    // An empty file succeeds without a read. When a read fails the vector keeps its size, so its
    // content counts only if the result is true.
    bool ok = out->empty() || r.Read(out->data(), uint32_t(out->size()));
    return r.Close() && ok;
}

bool WriteVectorToFile(const std::vector<uint8_t>& data, std::string_view path) {
    return platform::WriteFileAtomic(path, data.data(), data.size());
}

bool ReadFileToMemory(std::string_view path, IMemory* block) {
    if (!block) return false;
    CFileReader r;
    if (!r.Open(path)) return false;
    uint32_t size = r.GetSize();
    // From here on the block's former content is gone even if the call fails; a failed open leaves
    // it alone.
    block->Free();
    // Blocks have signed 32-bit sizes. A size of 0 is still passed to Alloc, and the block decides
    // whether to take it.
    if (size > uint32_t(INT32_MAX) || !block->Alloc(int32_t(size))) return false;
    bool ok = size == 0 || r.Read(block->GetBuffer(), size);
    return r.Close() && ok;
}

bool WriteMemoryToFile(std::string_view path, IMemory* block) {
    if (!block) return false;
    int32_t size = block->GetSize();
    // An empty block may have a null buffer and gives an empty file.
    if (size < 0 || (size > 0 && !block->GetBuffer())) return false;
    return platform::WriteFileAtomic(path, block->GetBuffer(), size_t(size));
}

namespace {
std::mutex g_resMu;
std::map<std::pair<std::string, int>, std::vector<uint8_t>>& Resources() {
    // Built at first use, so registering from another file's static initializer works whatever
    // order those run in.
    static std::map<std::pair<std::string, int>, std::vector<uint8_t>> r;
    return r;
}
}  // namespace

void RegisterResource(std::string_view type, int id, const void* data, size_t size) {
    std::lock_guard<std::mutex> l(g_resMu);
    // The bytes are copied, and registering the same type and id again replaces them.
    auto& v = Resources()[{std::string(type), id}];
    const uint8_t* p = static_cast<const uint8_t*>(data);
    v.assign(p, p + size);
}

bool LoadResourceToMemory(void*, IMemory* block, std::string_view type, int id) {
    if (!block) return false;
    // Held until the copy is done, since a new registration of the same id could reallocate the
    // bytes meanwhile.
    std::lock_guard<std::mutex> l(g_resMu);
    auto it = Resources().find({std::string(type), id});
    size_t size = it == Resources().end() ? 0 : it->second.size();
    if (size > size_t(INT32_MAX) || !block->Alloc(int32_t(size))) return false;
    if (size) std::memcpy(block->GetBuffer(), it->second.data(), size);
    return true;
}

bool IsFileExist(std::string_view path) {
    platform::FolderEntry e;
    return platform::FindEntry(path, platform::EntryFilter::FilesOnly, &e);
}

bool IsDirectoryExist(std::string_view path) {
    platform::FolderEntry e;
    return platform::FindEntry(path, platform::EntryFilter::FoldersOnly, &e);
}

bool IsHiddenFile(std::string_view path) {
    platform::FolderEntry e;
    return platform::FindEntry(path, platform::EntryFilter::Any, &e) && e.hidden;
}

bool IsSystemFile(std::string_view path) {
    platform::FolderEntry e;
    return platform::FindEntry(path, platform::EntryFilter::Any, &e) && e.system;
}

bool MakeDirectory(std::string_view path) { return platform::MakeFolder(path); }
bool DeleteFileAt(std::string_view path) { return platform::RemoveFile(path); }

bool CFileFinder::FindFirst(std::string_view pattern, std::string* name) {
    if (!Close()) return false;
    std::string folder = GetDirectoryPart(pattern);
    std::string last = GetFileNamePart(pattern);
    std::vector<platform::FolderEntry> all;
    if (!platform::ListFolder(folder.empty() ? std::string_view(".") : std::string_view(folder), &all)) return false;
    for (auto& e : all)
        if (platform::MatchPattern(last, e.name)) entries_.push_back(std::move(e));
    // Set even when nothing matched; FindNext then answers false because the list is empty.
    open_ = true;
    return FindNext(name);
}

bool CFileFinder::FindNext(std::string* name) {
    // index_ stands one past the entry last returned, which is how Current finds it; at the end it
    // stays there, so Current still gives the last match.
    if (!open_ || index_ >= entries_.size()) return false;
    *name = entries_[index_++].name;
    return true;
}

bool CFileFinder::Close() {
    entries_.clear();
    index_ = 0;
    open_ = false;
    return true;
}

namespace {
void List(std::string_view folder, bool folders, std::vector<std::string>* out) {
    // Cleared before listing, so a folder that cannot be listed gives an empty result and no old
    // names.
    out->clear();
    std::vector<platform::FolderEntry> all;
    if (!platform::ListFolder(folder, &all)) return;
    for (auto& e : all) {
        // Names keep the order ListFolder gives them; the sorting promised in the header rests on
        // that call.
        if (folders ? e.folder : (!e.folder && !e.hidden && !e.system)) out->push_back(std::move(e.name));
    }
}
}  // namespace

void ListFilesInFolder(std::string_view folder, std::vector<std::string>* out) { List(folder, false, out); }
void ListFoldersInFolder(std::string_view folder, std::vector<std::string>* out) { List(folder, true, out); }

}  // namespace base
