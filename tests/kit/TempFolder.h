/*
 * Gives a test a fresh folder under the system temp directory and makes it the working folder
 * while the object lives. On destruction it restores the previous working folder and deletes the
 * tree. Write and WritePng put files under the folder and create their parent folders first.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

// A temporary working folder, entered for the test and left afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vornaly_platform_XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the buffer in place, so pattern then names the created
        // folder; if it fails, path stays empty and the working folder is not changed.
        path = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
        previous = std::filesystem::current_path();
        if (!path.empty())
            std::filesystem::current_path(path);
    }
    ~TempFolder()
    {
        // The working folder is restored first; the error_code overload of remove_all reports a
        // failure there instead of throwing from the destructor.
        std::filesystem::current_path(previous);
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    void Write(const std::string& name, const std::string& content) const
    {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << content;
    }
    // Writes an RGBA image as PNG.
    void WritePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) const
    {
        std::filesystem::create_directories((path / name).parent_path());
        // Rows are tightly packed, four bytes a pixel; ASSERT_TRUE returns from this void member
        // when writing fails.
        ASSERT_TRUE(stbi_write_png((path / name).c_str(), w, h, 4, rgba.data(), w * 4));
    }

    std::filesystem::path path;

private:
    std::filesystem::path previous;
};
