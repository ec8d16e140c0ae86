/*
 * Checks LoadFontConfiguration against fontconfig's own start. In the first test it must give the
 * same fonts and the same match for each request as FcInitLoadConfigAndFonts, while reading fewer
 * configuration files. When the file named by FONTCONFIG_FILE has no cache folder, is missing or
 * is broken, the process must still end up with cache folders and fonts. Once a Qt application
 * exists, the current configuration must stay as it is. Each check runs in an EXPECT_EXIT child,
 * because the current configuration belongs to the whole process.
 */
#include "platform/FontConfiguration.h"
#include "platform/GuiBootstrap.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace
{
// The file of the font the configuration picks for a request, as the toolkit asks for it.
std::string MatchedFile(FcConfig* config, const char* request)
{
    // Follows fontconfig's usual lookup order: parse the request, apply the configuration's
    // substitutions, fill in defaults, then match. The result is empty when nothing matches or the
    // match has no file.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

int FontCount(FcConfig* config)
{
    // Gives -1 when there is no system set, which then fails the `> 0` check in the test.
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    return fonts ? fonts->nfont : -1;
}

int ConfigurationFileCount(FcConfig* config)
{
    FcConfigFileInfoIter files;
    // The iterator starts on the first entry, hence do-while; each entry the getter accepts counts
    // one.
    FcConfigFileInfoIterInit(config, &files);
    int count = 0;
    do
        count += FcConfigFileInfoIterGet(config, &files, nullptr, nullptr, nullptr) ? 1 : 0;
    while (FcConfigFileInfoIterNext(config, &files));
    return count;
}

bool WriteFile(const std::string& path, const char* text)
{
    // The result of fclose is checked as well, since a buffered write can fail only when the file
    // is closed.
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    const bool written = std::fputs(text, file) >= 0;
    return std::fclose(file) == 0 && written;
}
}

// Each case runs in a child: the library's current configuration is the process's, once.
TEST(FontConfiguration, TheFontsAndTheirMatchesAreTheLibrarysOwnWithoutTheTemplates)
{
    // Inside the child, `expect` logs each failed check to stderr and keeps going, so one run
    // reports every mismatch. std::_Exit then returns the result without running the child's
    // destructors.
    EXPECT_EXIT(
        {
            LoadFontConfiguration();
            FcConfig* ours = FcConfigGetCurrent();
            FcConfig* librarys = FcInitLoadConfigAndFonts();
            int failures = 0;
            const auto expect = [&failures](bool holds, const std::string& what) {
                if (!holds)
                {
                    std::fprintf(stderr, "%s\n", what.c_str());
                    ++failures;
                }
            };
            expect(ours && librarys, "no configuration");
            if (ours && librarys)
            {
                // Both counts must match and be above zero, so two empty configurations cannot
                // pass.
                expect(FontCount(ours) > 0 && FontCount(ours) == FontCount(librarys), "the fonts differ in number");
                // The requests cover generic families, a weight, a language, named faces and a
                // size.
                for (const char* request : {"sans-serif", "serif", "monospace", "sans-serif:weight=bold",
                                            "sans-serif:lang=ja", "DejaVu Sans:italic", "Arial", "Helvetica:size=9"})
                {
                    const std::string file = MatchedFile(ours, request);
                    expect(!file.empty() && file == MatchedFile(librarys, request), std::string("a match differs: ") + request);
                }
                // The library's start also read the templates, which only list configurations.
                expect(ConfigurationFileCount(ours) < ConfigurationFileCount(librarys), "the templates were read");
            }
            std::_Exit(failures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FontConfiguration, AConfigurationItCannotTakeAsItIsLeavesTheStartToTheLibrary)
{
    // mkdtemp fills in the XXXXXX in place, which is why this is a writable array rather than a
    // string literal.
    char folder[] = "/tmp/q9fontconfig-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    struct Case
    {
        const char* name;
        const char* text;   // none: the file is missing
    };
    // The three cases are a readable file with no cache folder, a file that does not exist, and
    // XML that is cut short.
    for (const Case& c : {Case{"no-cache.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n"},
                          Case{"missing.conf", nullptr}, Case{"broken.conf", "<fontconfig><dir>"}})
    {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(folder) + "/" + c.name;
        if (c.text)
        {
            ASSERT_TRUE(WriteFile(file, c.text));
        }
        // The library's own start puts in its default cache folders, and its fallback configuration
        // finds the system's fonts where the file cannot be read.
        EXPECT_EXIT(
            {
                setenv("FONTCONFIG_FILE", file.c_str(), 1);
                LoadFontConfiguration();
                FcConfig* current = FcConfigGetCurrent();
                FcStrList* folders = current ? FcConfigGetCacheDirs(current) : nullptr;
                const bool cached = folders && FcStrListNext(folders) != nullptr;
                if (folders)
                    FcStrListDone(folders);
                std::_Exit(cached && FontCount(current) > 0 ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
        // The file is removed after each case, so rmdir below finds the folder empty; for
        // missing.conf the remove simply fails.
        std::remove(file.c_str());
    }
    rmdir(folder);
}

// Once the Qt application exists, Qt may have read fontconfig's own configuration already: the
// call must not put another in its place.
namespace
{
bool CallAfterTheQtApplicationChangesNothing()
{
    // The offscreen platform lets the Qt application start without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "font_configuration_test";
    char* argv[] = {name, nullptr};
    CGuiBootstrap gui(argc, argv);
    // The configuration is compared by pointer: any replacement, even an identical one, fails.
    FcConfig* before = FcConfigGetCurrent();
    LoadFontConfiguration();
    return FcConfigGetCurrent() == before;
}
}

TEST(FontConfiguration, OnceTheQtApplicationExistsItChangesNothing)
{
    // Run in a child, because both the Qt application and fontconfig's current configuration
    // belong to the whole process.
    EXPECT_EXIT(std::_Exit(CallAfterTheQtApplicationChangesNothing() ? 0 : 1), testing::ExitedWithCode(0), "");
}
