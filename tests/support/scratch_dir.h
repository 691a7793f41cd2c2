#pragma once
// A scratch directory for file tests, and whole files read and written as bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The current directory moved to a fresh temporary one for the test's life.
struct SCRATCH_DIR {
    std::filesystem::path OLD;
    std::filesystem::path DIR;
    SCRATCH_DIR() {
        OLD = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "velmoria-XXXXXX").string();
        DIR = mkdtemp(pattern.data());
        std::filesystem::current_path(DIR);
    }
    ~SCRATCH_DIR() {
        std::filesystem::current_path(OLD);
        std::filesystem::remove_all(DIR);
    }
};

inline void WRITE_BYTES(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> READ_BYTES(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
