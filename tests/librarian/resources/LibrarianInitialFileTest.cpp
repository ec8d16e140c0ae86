// The librarian's initial file, written by its build from the instrument's script, holds the
// script's initial patch, the same bytes the instrument's memory starts from.
#include "generated/TalvarixMemoryMap.h"
#include "librarian/app/Data.h"
#include "librarian/app/InitialFileDocument.h"
#include "librarian/app/LibrarianFile.h"
#include "tests/support/BuildTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
}

TEST(InitialFiles, TheLibrariansInitialFileHolds256CopiesOfTheScriptsInitialPatch)
{
    std::ifstream file(BuildTree::LibrarianScriptFolder() + "/InitialData.q9l", std::ios::binary);
    ASSERT_TRUE(file.good());
    CPatchArray patches;
    ASSERT_EQ(ReadLibrarianFile(file, patches), kFileMessageNone);
    ASSERT_EQ(patches.GetSize(), 256u);

    // The patch leaves of the script in address order are the librarian's blocks in part order.
    std::vector<Bytes> leaves;
    for (const TalvarixMemory::SLeaf& leaf : TalvarixMemory::kLeaves)
        if (std::string(leaf.path).rfind("fm.pat.", 0) == 0)
            leaves.emplace_back(TalvarixMemory::kDefaults + leaf.firstDefault,
                                TalvarixMemory::kDefaults + leaf.firstDefault + leaf.size);
    for (size_t i = 0; i < patches.GetSize(); i += 85)
    {
        SCOPED_TRACE(i);
        const CPatch& patch = patches.At(i);
        EXPECT_EQ(patch.GetName(), "INIT PATCH  ");
        std::vector<Bytes> blocks;
        for (const auto& part : patch.GetParts())
            for (const auto& block : part)
                blocks.emplace_back(block.begin(), block.end());
        EXPECT_EQ(blocks, leaves);
    }

    // The librarian takes it as its template for initialised patches.
    CInitialFileDocument& initial = CInitialFileDocument::GetInstance();
    EXPECT_TRUE(initial.Load(BuildTree::LibrarianScriptFolder() + "/InitialData.q9l"));
    ASSERT_NE(initial.GetFirstPatch(), nullptr);
    EXPECT_EQ(initial.GetFirstPatch()->GetName(), "INIT PATCH  ");
    initial.Reset();
}
