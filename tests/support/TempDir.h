#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <map>
#include <string>
#include <vector>

class CTempDir
{
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a file inside the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Whole contents of a file as bytes, or empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes `bytes` to `path`, replacing the file; true on success.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// The names of the entries of a folder, sorted; empty when it cannot be read.
std::vector<std::string> FolderEntryNames(const std::string& folder);
// Every file under a folder and its sub-folders with its bytes, by path: to see that a program
// wrote nothing there.
std::map<std::string, std::string> FilesUnder(const std::string& folder);
