// Where the file dialog opens: the folder the program remembered, else the user's home folder,
// never the folder the process happened to start in.
#include "platform/FileDialog.h"
#include "tests/support/PostedActions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Sets an environment variable for the test's length.
class CScopedEnvironment
{
public:
    // The old value is kept before setenv overwrites it, so the destructor can put it back.
    CScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        // The value is copied into a string at once, since a later setenv may overwrite what
        // getenv pointed to.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnvironment()
    {
        // A variable that did not exist before is unset again rather than left set to an empty
        // value.
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name passed in must outlive this object; here it is a
    // literal.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// The folder a dialog shows as it opens, given its initial folder and file name.
std::string FirstFolder(const std::string& initialDir, const std::string& file)
{
    CFileDialog dialog(FALSE);
    dialog.m_ofn.lpstrInitialDir = initialDir;
    dialog.m_ofn.lpstrFile = file;
    std::string shown;
    CPostedActions actions;
    // This action runs inside DoModal's loop. It reads the folder the open dialog shows, then ends
    // the dialog, so DoModal returns IDCANCEL.
    actions.Post([&] {
        shown = dialog.GetFolderPath();
        UiDriver::FinishFileDialog("", false);
    });
    actions.PostEndEverything();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    return shown;
}
}

TEST(FileDialogFolder, OpensInTheRememberedFolderElseInTheUsersHome)
{
    CTempDir home, working, remembered;
    const CScopedEnvironment homeVariable("HOME", home.Path());
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is moved to a folder of its own, so a dialog that opened in the current
    // folder would show `working` and fail every case.
    std::filesystem::current_path(working.Path());
    // Paths are made canonical so that a temporary folder reached through a symlink still compares
    // equal; the shown folder is made canonical the same way below.
    const std::string homePath = QDir(QString::fromStdString(home.Path())).canonicalPath().toStdString();
    const std::string rememberedPath = QDir(QString::fromStdString(remembered.Path())).canonicalPath().toStdString();

    struct Case
    {
        const char* name;
        std::string initialDir;
        std::string file;
        std::string expected;
    } cases[] = {
        {"no remembered folder", "", "", homePath},
        {"no remembered folder, a proposed name", "", "Untitled.mid", homePath},
        {"a remembered folder that is gone", remembered.Path() + "/gone", "", homePath},
        {"a remembered folder", remembered.Path(), "Untitled.mid", rememberedPath},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string shown = FirstFolder(c.initialDir, c.file);
        EXPECT_EQ(QDir(QString::fromStdString(shown)).canonicalPath().toStdString(), c.expected);
    }
    // The working folder is put back; EXPECT failures do not return early, so this line is always
    // reached.
    std::filesystem::current_path(before);
}
