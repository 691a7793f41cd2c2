#pragma once
// SHA-256 digests, in lower-case hex, through OpenSSL: the results name the
// world file they were played on by the digest of its bytes.
#include <cstddef>
#include <string>

bool SHA256_OF_BYTES(const void* data, std::size_t size, std::string& hex);
// False when the file cannot be read.
bool SHA256_OF_FILE(const std::string& path, std::string& hex);
