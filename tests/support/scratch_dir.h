#pragma once
// A scratch directory for file tests, and whole files read and written as bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh directory of its own in the temporary folder, its name `prefix` and six
// random characters (a test's name will not do: a parameterised test's holds '/').
inline std::filesystem::path MAKE_TEMP_DIR(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

// The current directory moved to a fresh temporary one for the test's life.
struct SCRATCH_DIR {
    std::filesystem::path OLD;
    std::filesystem::path DIR;
    SCRATCH_DIR() {
        OLD = std::filesystem::current_path();
        DIR = MAKE_TEMP_DIR("velmoria-");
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
