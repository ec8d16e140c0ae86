/*
 * Checks a built PDF manual against its Markdown source by running poppler's pdftotext and
 * pdfimages through the shell and comparing their output with the source's "## " headings and
 * "![...](file)" pictures. CommandOutput is the one way to reach the tools: each PDF check quotes
 * the path and runs the command, and any failed exit counts as no output, so a missing tool reads
 * as empty text or a count of -1. Titles are compared with all blanks removed, because the PDF may
 * wrap a title anywhere. ExpectManualComplete and ExpectPicturesOfTheirOwn record gtest failures
 * instead of returning results, so they must run inside a test.
 */
#include "tests/support/ManualCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ManualCheck
{
namespace
{
// Wraps the path in single quotes for the shell, turning each quote inside it into '\'' (close,
// escaped quote, reopen): it's becomes 'it'\''s', so a path with spaces or quotes reaches the tool
// as one argument.
std::string Quoted(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
}

std::string CommandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // The output is kept only when the command exits with status 0, so a tool that printed part of
    // its output and then failed gives an empty string, the same as a missing tool.
    return pclose(pipe) == 0 ? output : std::string();
}

std::string PdfText(const std::string& pdf)
{
    return CommandOutput("pdftotext -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
}

int PdfPictureCount(const std::string& pdf)
{
    const std::string listing = CommandOutput("pdfimages -list " + Quoted(pdf) + " 2>/dev/null");
    if (listing.empty())
        return -1;
    // Two header lines, then one line per picture.
    int count = 0;
    // Only lines whose type column reads image are counted, so the other kinds pdfimages lists,
    // such as masks, are left out.
    for (const std::string& line : Lines(listing))
        if (line.find(" image ") != std::string::npos)
            ++count;
    return count;
}

std::vector<std::string> SourceSections(const std::string& markdown)
{
    std::vector<std::string> sections;
    // "### " lines fail this compare because their third character is '#', so only level-two
    // headings become sections.
    for (const std::string& line : Lines(markdown))
        if (line.compare(0, 3, "## ") == 0)
            sections.push_back(line.substr(3));
    return sections;
}

std::vector<std::string> SourcePictures(const std::string& markdown)
{
    std::vector<std::string> pictures;
    // A "](" counts as a picture only when a "![" comes before it on the same line, and the name
    // runs to the next ')': "see ![Menu](menu.png)" gives menu.png, while a plain link on a line
    // without "![" is skipped.
    for (size_t at = markdown.find("]("); at != std::string::npos; at = markdown.find("](", at + 2))
    {
        const size_t opening = markdown.rfind("![", at);
        const size_t end = markdown.find(')', at);
        if (opening == std::string::npos || end == std::string::npos || markdown.find('\n', opening) < at)
            continue;
        pictures.push_back(markdown.substr(at + 2, end - at - 2));
    }
    return pictures;
}

std::string SectionNamedBy(const std::string& message)
{
    const std::string open = "『";
    const std::string close = "』";
    // The 『』 form wins whenever its opening mark is present; an opening mark with no closing mark
    // gives empty and does not fall back to the quoted form.
    if (const size_t begin = message.find(open); begin != std::string::npos)
    {
        const size_t end = message.find(close, begin);
        return end == std::string::npos ? std::string() : message.substr(begin + open.size(), end - begin - open.size());
    }
    // The title runs from just after the ten characters of refer to " up to the last double quote:
    // for Please refer to "Setup". the title is Setup. A message whose last quote is the opening
    // one gives empty.
    const size_t refer = message.find("refer to \"");
    const size_t end = message.rfind('"');
    if (refer == std::string::npos || end == std::string::npos || end <= refer + 10)
        return std::string();
    return message.substr(refer + 10, end - refer - 10);
}

std::string WithoutSpaces(const std::string& text)
{
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            kept += c;
    return kept;
}

void ExpectManualComplete(const std::string& pdf, const std::string& source, const std::string& pictureFolder,
                          const std::string& namedSection)
{
    SCOPED_TRACE(pdf);
    ASSERT_TRUE(std::filesystem::is_regular_file(pdf));
    std::ifstream in(pdf, std::ios::binary);
    // A file shorter than five bytes leaves the rest of head as zero bytes, so the signature check
    // fails.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    const std::string text = WithoutSpaces(PdfText(pdf));
    ASSERT_FALSE(text.empty()) << "pdftotext (poppler-utils) reads no text from it";

    std::ifstream sourceIn(source, std::ios::binary);
    std::ostringstream markdown;
    markdown << sourceIn.rdbuf();
    const std::vector<std::string> sections = SourceSections(markdown.str());
    ASSERT_FALSE(sections.empty()) << source;
    EXPECT_NE(std::find(sections.begin(), sections.end(), namedSection), sections.end()) << namedSection;
    // Blanks are removed from both the title and the text, so a title split over two lines still
    // matches.
    for (const std::string& section : sections)
        EXPECT_NE(text.find(WithoutSpaces(section)), std::string::npos) << section;

    const std::vector<std::string> pictures = SourcePictures(markdown.str());
    EXPECT_FALSE(pictures.empty());
    for (const std::string& picture : pictures)
        EXPECT_TRUE(std::filesystem::is_regular_file(pictureFolder + "/" + picture)) << picture;
    // A picture the source names twice counts twice here, and a listing failure (-1) always fails
    // this check.
    EXPECT_EQ(PdfPictureCount(pdf), int(pictures.size()));
}
}

namespace ManualCheck
{
namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}

void ExpectPicturesOfTheirOwn(const std::vector<std::string>& pictures, const std::string& pictureFolder,
                              const std::string& otherLanguagesFolder)
{
    for (const std::string& picture : pictures)
    {
        const std::string own = ReadFile(pictureFolder + "/" + picture);
        EXPECT_FALSE(own.empty()) << picture;
        // A missing counterpart reads as empty and so differs from a non-empty picture of its own;
        // only identical contents fail.
        EXPECT_TRUE(own != ReadFile(otherLanguagesFolder + "/" + picture)) << picture << " is the same in both";
    }
}

std::vector<std::string> HeadingsAtPageFoot(const std::string& pdf, const std::string& source)
{
    std::vector<std::string> headings;
    // Keeps the text after the first space, so "### Ports" gives Ports.
    for (const std::string& line : Lines(ReadFile(source)))
        if (line.compare(0, 3, "## ") == 0 || line.compare(0, 4, "### ") == 0)
            headings.push_back(WithoutSpaces(line.substr(line.find(' ') + 1)));
    std::vector<std::string> stranded;
    const std::string text = PdfText(pdf);
    size_t begin = 0;
    // pdftotext ends each page with a form feed, so the text is cut there and pages are numbered
    // from 1; the loop stops after the last page.
    for (int page = 1; begin < text.size(); ++page)
    {
        size_t end = text.find('\f', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string body = WithoutSpaces(text.substr(begin, end - begin));
        begin = end + 1;
        // The page number closes the page.
        const std::string number = std::to_string(page);
        if (EndsWith(body, number))
            body.erase(body.size() - number.size());
        // Example: on page 12 the text ...Ports12 loses 12 and then ends with the heading Ports,
        // so it is reported. A page whose whole text is the heading is not reported.
        for (const std::string& heading : headings)
            if (!body.empty() && body != heading && EndsWith(body, heading))
                stranded.push_back("page " + std::to_string(page) + ": " + heading);
    }
    return stranded;
}
}
