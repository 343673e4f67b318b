/*
 * Gives a test a folder of its own that lives as long as the object: the constructor creates it
 * and keeps the name, and the destructor deletes it with whatever the test put inside.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kivrel::test {

/// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kivrel-test-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so pattern holds the real name only after
        // the call; on failure path_ stays empty.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace kivrel::test
