// The librarian's manuals as the build leaves them beside the program: real PDF files in both
// languages that hold every numbered section of their source (among them the one the "Unable to
// read/write data." message sends the reader to) and every picture the source names; and Help >
// Manual choosing the manual of the language the messages are shown in.
#include "librarian/app/LibrarianApp.h"
#include "librarian/app/LibrarianData.h"
#include "tests/support/BuildTree.h"
#include "tests/support/ManualCheck.h"
#include "toolkit/gt/IndexedStringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct CManualCase
{
    uint32_t language;
    const char* pdf;
    const char* source;
    const char* pictures;   // the folder of the pictures taken in the manual's language
};
const CManualCase kManuals[] = {
    {GT::CIndexedStringTable::kEnglishSet, "TalvarixLibrarianManualE.pdf", "LibrarianManual.en.md", "/en"},
    {GT::CIndexedStringTable::kJapaneseSet, "TalvarixLibrarianManualJ.pdf", "LibrarianManual.ja.md", "/ja"},
};

// Runs the check in each language, the message table put back afterwards.
template <class Check>
void InEachLanguage(Check check)
{
    GT::CIndexedStringTable& messages = GetMessageTable();
    CLibrarianData::FillMessageTable();
    const uint32_t selected = messages.GetSelectedSet();
    for (const CManualCase& manual : kManuals)
    {
        messages.SelectSet(manual.language);
        check(manual);
    }
    messages.SelectSet(selected);
}
}

TEST(LibrarianManual, EachLanguagesManualHoldsItsSectionsAndPicturesAndTheSectionTheReadWriteMessageNames)
{
    InEachLanguage([](const CManualCase& manual) {
        const std::string named =
            ManualCheck::SectionNamedBy(CLibrarianData::GetMessage(CLibrarianData::kMessageReadWrite));
        EXPECT_EQ(named.compare(0, 3, "7. "), 0) << named;
        ManualCheck::ExpectManualComplete(BuildTree::LibrarianManuals() + "/" + manual.pdf,
                                          BuildTree::ManualSources() + "/" + manual.source,
                                          BuildTree::ManualPictures() + manual.pictures, named);
    });
}

TEST(LibrarianManual, HelpManualOpensTheManualOfTheMessagesLanguage)
{
    CApp application;
    application.SetProgramFolder("/opt/q9");
    InEachLanguage([&application](const CManualCase& manual) {
        EXPECT_EQ(application.BuildManualPath(), std::string("/opt/q9/Manual/") + manual.pdf);
    });
}

// A heading keeps to the text below it: none closes a page.
TEST(LibrarianManual, NoHeadingIsLeftAtTheFootOfAPage)
{
    for (const CManualCase& manual : kManuals)
        EXPECT_EQ(ManualCheck::HeadingsAtPageFoot(BuildTree::LibrarianManuals() + "/" + manual.pdf,
                                                  BuildTree::ManualSources() + "/" + manual.source),
                  std::vector<std::string>())
            << manual.pdf;
}

// The Japanese manual shows the program's menus and dialogs in Japanese, not the English pictures.
TEST(LibrarianManual, EachManualShowsTheProgramInItsLanguage)
{
    ManualCheck::ExpectPicturesOfTheirOwn({"librarian-main.png", "librarian-midi-setup.png"},
                                          BuildTree::ManualPictures() + kManuals[1].pictures,
                                          BuildTree::ManualPictures() + kManuals[0].pictures);
}
