// Reading and writing a librarian file of 10,000 patches, in memory and through the file system
// (the file save includes the flush to disk and the rename).
#include "librarian/app/AllocatorSettings.h"
#include "librarian/app/ImageDocument.h"
#include "librarian/app/LibrarianFile.h"
#include "librarian/app/PatchListOperations.h"
#include "benchmarks/support/PairedRounds.h"
#include "benchmarks/support/RawFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr size_t kPatchCount = 10000;

CPatchArray MakePatches()
{
    CPatchArray patches;
    patches.Resize(kPatchCount);
    for (size_t i = 0; i < kPatchCount; ++i)
    {
        CPatch& patch = patches.At(i);
        patch.SetName("Patch " + std::to_string(i));
        patch.SetText(0, "memo " + std::to_string(i));
        for (CParameter::CPart& part : patch.GetParts())
            for (CParameter::CBlock& block : part)
                for (size_t b = 12; b < block.size(); ++b)
                    block[b] = static_cast<uint8_t>((i + b) & 0x7F);
    }
    return patches;
}

std::string SerializedPatches()
{
    std::ostringstream out;
    WriteLibrarianFile(out, MakePatches());
    return out.str();
}

// The peer of a save: `bytes` written, flushed and renamed over `path`, the folder flushed after,
// in elapsed seconds.
double RawDurableWrite(const std::string& path, const std::string& bytes)
{
    return Bench::Timed(Bench::EClock::kWall, [&] {
        return Bench::RawWriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
    });
}

// Counts what it is given and keeps nothing, so the figure is the serialisation alone.
class CCountingBuffer : public std::streambuf
{
public:
    int64_t count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        count += n;
        return n;
    }
    int_type overflow(int_type c) override
    {
        ++count;
        return traits_type::not_eof(c);
    }
};

void Serialize(benchmark::State& state)
{
    const CPatchArray patches = MakePatches();
    for (auto _ : state)
    {
        CCountingBuffer buffer;
        std::ostream out(&buffer);
        benchmark::DoNotOptimize(WriteLibrarianFile(out, patches));
        state.SetBytesProcessed(state.bytes_processed() + buffer.count);
    }
}
BENCHMARK(Serialize)->Unit(benchmark::kMillisecond);

void ReadFromMemory(benchmark::State& state)
{
    const std::string bytes = SerializedPatches();
    for (auto _ : state)
    {
        std::istringstream in(bytes);
        CPatchArray patches;
        if (ReadLibrarianFile(in, patches) != kFileMessageNone || patches.GetSize() != kPatchCount)
            state.SkipWithError("read failed");
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(bytes.size()));
    }
}
BENCHMARK(ReadFromMemory)->Unit(benchmark::kMillisecond);

void SaveFile(benchmark::State& state)
{
    Bench::CScratchFolder folder;
    CImageDocument document;
    document.GetCurrent().GetPatches() = MakePatches();
    for (auto _ : state)
        if (!document.WriteFile(folder.File("bench.q9l")))
            state.SkipWithError("save failed");
}
BENCHMARK(SaveFile)->Unit(benchmark::kMillisecond);

void OpenFile(benchmark::State& state)
{
    Bench::CScratchFolder folder;
    {
        CImageDocument document;
        document.GetCurrent().GetPatches() = MakePatches();
        document.WriteFile(folder.File("bench.q9l"));
    }
    for (auto _ : state)
    {
        CFileDocument document;
        if (!document.ReadFile(folder.File("bench.q9l")))
            state.SkipWithError("open failed");
    }
}
BENCHMARK(OpenFile)->Unit(benchmark::kMillisecond);

// Opening the file (read and checked into a list of patches) against a raw read of its bytes into
// a new buffer, both with the librarian's own allocator settings, as the program runs.
void OpenAgainstRawRead(benchmark::State& state)
{
    ApplyLibrarianAllocatorSettings();
    Bench::CScratchFolder folder;
    const std::string path = folder.File("bench.q9l");
    const std::string bytes = SerializedPatches();
    if (!Bench::RawWriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        state.SkipWithError("the file was not written");
    Bench::RunPairedRounds(
        state, 2.0,
        [&] {
            // A new, empty document each round; closing it is no part of opening the file.
            auto document = std::make_unique<CFileDocument>();
            return Bench::Timed(Bench::EClock::kProcess, [&] {
                return document->ReadFile(path) && document->GetCurrent().GetPatches().GetSize() == kPatchCount;
            });
        },
        [&] {
            return Bench::Timed(Bench::EClock::kProcess, [&] { return Bench::RawReadFile(path); });
        });
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(OpenAgainstRawRead)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// Saving the file (a new file flushed to the disk and renamed over the old one, the folder
// flushed after) against the same bytes written, flushed and renamed, and the folder flushed,
// with plain system calls. The two take turns at going first: each flush finds what the flush
// before it left (the journal, the blocks of the file it replaced).
void SaveAgainstRawWrite(benchmark::State& state)
{
    Bench::CScratchFolder folder;
    const std::string ours = folder.File("ours.q9l");
    const std::string peer = folder.File("peer.q9l");
    const std::string bytes = SerializedPatches();
    CImageDocument document;
    document.GetCurrent().GetPatches() = MakePatches();
    Bench::RunAlternatingRounds(
        state, 1.5, [] { return true; },
        [&] { return Bench::Timed(Bench::EClock::kWall, [&] { return document.WriteFile(ours); }); },
        [&] { return RawDurableWrite(peer, bytes); });
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(SaveAgainstRawWrite)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a user does before saving, in the same process: opens the file, renames a patch in ten
// and changes a parameter of each, copies a hundred patches and pastes them further down, and
// deletes as many elsewhere, so that the library still holds 10,000 patches.
bool EditAsAUser(CFileDocument& document, const std::string& path)
{
    if (!document.ReadFile(path))
        return false;
    CPatchArray& patches = document.GetCurrent().GetPatches();
    for (size_t i = 0; i < patches.GetSize(); i += 10)
    {
        CPatch& patch = patches.At(i);
        patch.SetName("Edited " + std::to_string(i));
        CParameter::CParts& parts = patch.GetParts();
        if (parts.empty() || parts.front().empty() || parts.front().front().size() <= 12)
            return false;
        uint8_t& parameter = parts.front().front()[12];
        parameter = static_cast<uint8_t>((parameter + 1) & 0x7F);
    }
    std::vector<int> copied;
    std::vector<int> deleted;
    for (int i = 0; i < 100; ++i)
    {
        copied.push_back(1000 + 7 * i);
        deleted.push_back(9000 + 3 * i);
    }
    CPatchArray clipboard;
    PatchList::Copy(patches, copied, clipboard);
    PatchList::Delete(patches, deleted);
    return PatchList::Insert(patches, 5000, clipboard) == clipboard.GetSize() && patches.GetSize() == kPatchCount;
}

// Saving after that work, done afresh and untimed before every round, against the same bytes
// written as above. The peer writes from one buffer it keeps, as a program with the file's bytes
// at hand would: a buffer new to the process every round would cost it the mapping of every page
// as the system first reads it, which is no part of writing a file.
void SaveAfterEditsAgainstRawWrite(benchmark::State& state)
{
    ApplyLibrarianAllocatorSettings();
    Bench::CScratchFolder folder;
    const std::string source = folder.File("user.q9l");
    const std::string ours = folder.File("ours.q9l");
    const std::string peer = folder.File("peer.q9l");
    {
        CImageDocument document;
        document.GetCurrent().GetPatches() = MakePatches();
        if (!document.WriteFile(source))
            return state.SkipWithError("the file was not written");
    }
    // The work is the same every round, and so are the bytes saved.
    std::string bytes;
    {
        CFileDocument document;
        std::ostringstream out;
        if (!EditAsAUser(document, source) || !WriteLibrarianFile(out, document.GetCurrent().GetPatches()))
            return state.SkipWithError("the work failed");
        bytes = out.str();
    }
    std::unique_ptr<CFileDocument> document;
    Bench::RunAlternatingRounds(
        state, 1.5,
        [&] {
            document = std::make_unique<CFileDocument>();
            return EditAsAUser(*document, source);
        },
        [&] { return Bench::Timed(Bench::EClock::kWall, [&] { return document->WriteFile(ours); }); },
        [&] { return RawDurableWrite(peer, bytes); });
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(SaveAfterEditsAgainstRawWrite)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
}
