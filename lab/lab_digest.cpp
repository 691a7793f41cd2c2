/*
 * Computes SHA-256 through OpenSSL's EVP calls and gives it as hex text. Both functions feed a
 * local SHA256_SUM, one with a single block, the other with a file read in pieces, then ask it
 * once for the text. A failed step is remembered in the object and comes out as false at the end.
 */
#include "lab/lab_digest.h"

#include <openssl/evp.h>

#include <cstdio>

namespace {

class SHA256_SUM {
public:
    SHA256_SUM() : ctx_(EVP_MD_CTX_new()) { ok_ = ctx_ != nullptr && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) == 1; }
    ~SHA256_SUM() { EVP_MD_CTX_free(ctx_); }
    SHA256_SUM(const SHA256_SUM&) = delete;
    SHA256_SUM& operator=(const SHA256_SUM&) = delete;
    void ADD(const void* data, size_t size) { ok_ = ok_ && EVP_DigestUpdate(ctx_, data, size) == 1; }
    bool HEX(std::string& hex) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!ok_ || EVP_DigestFinal_ex(ctx_, digest, &size) != 1) return false;
        static const char* const DIGITS = "0123456789abcdef";
        hex.clear();
        for (unsigned int i = 0; i < size; ++i) {
            // High four bits first: the byte 0x3f gives '3', then 'f'.
            hex += DIGITS[digest[i] >> 4];
            hex += DIGITS[digest[i] & 15];
        }
        return true;
    }

private:
    EVP_MD_CTX* ctx_;
    bool ok_ = false;
};

}  // namespace

bool SHA256_OF_BYTES(const void* data, std::size_t size, std::string& hex) {
    SHA256_SUM sum;
    sum.ADD(data, size);
    return sum.HEX(hex);
}

bool SHA256_OF_FILE(const std::string& path, std::string& hex) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    SHA256_SUM sum;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) sum.ADD(buffer, n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
    // before fclose.
    const bool read_well = std::ferror(in) == 0;
    std::fclose(in);
    return read_well && sum.HEX(hex);
}
