// Writes the librarian's initial file from the instrument's script (the one the editor reads):
//   q9_make_librarian_initial_file SCRIPT INITIAL_DATA_Q9L
// 256 patches, each the script's initial patch "fm.pat". Any diagnostic while reading the script
// fails the build.
#include "librarian/app/Data.h"
#include "librarian/app/LibrarianFile.h"
#include "midi/framework/VeyScriptMemory.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyStruct.h"
#include "model/VeyManagers.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
bool Fail(const std::string& what)
{
    std::fprintf(stderr, "q9_make_librarian_initial_file: %s\n", what.c_str());
    return false;
}

bool WriteInitialFile(const std::string& path, CVeyStruct& patch)
{
    std::vector<SVeyMemoryLeaf> leaves;
    VeyCollectMemoryLeaves(patch, "pat", 0, leaves);
    // The librarian's patch has the same parts in the same order: common, mfx, chorus, reverb,
    // tone mix table, then the four tones as the blocks of one part.
    CPatch initial;
    auto& parts = initial.GetParts();
    parts.assign(CPatch::kPartCount, {});
    size_t leaf = 0;
    for (int part = 0; part < CPatch::kPartCount; ++part)
        for (int block = 0; block < initial.GetBlockCount(part); ++block, ++leaf)
        {
            if (leaf >= leaves.size() || leaves[leaf].data->size() != size_t(initial.GetBlockSize(part)))
                return Fail("the script's patch does not have the librarian's layout");
            parts[size_t(part)].emplace_back(leaves[leaf].data->begin(), leaves[leaf].data->end());
        }
    if (leaf != leaves.size())
        return Fail("the script's patch has more parts than the librarian's");
    CPatchArray patches;
    for (int i = 0; i < 256; ++i)
        patches.Add(initial.Clone());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    return (WriteLibrarianFile(file, patches) && file.good()) || Fail("cannot write " + path);
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: q9_make_librarian_initial_file SCRIPT INITIAL_DATA_Q9L\n");
        return 2;
    }
    std::string diagnostics;
    if (!VeyLoadScriptMemory(argv[1], diagnostics))
    {
        std::fprintf(stderr, "q9_make_librarian_initial_file: %s: the script does not read cleanly\n%s\n", argv[1],
                     diagnostics.c_str());
        return 1;
    }
    CVeyStruct* patch = CVeyBufferManager::GetInstance().FindStructOrNull("fm.pat");
    const bool ok = patch ? WriteInitialFile(argv[2], *patch) : Fail("the script has no patch \"fm.pat\"");
    VeyDestroyManagers();
    return ok ? 0 : 1;
}
