#pragma once
// The host's own file services that the DOS stand-in and the tools share:
// flushing what was written down to the disk, so that a power cut after a
// rename finds the new file whole, or the old one.
#include <cstdio>
#include <filesystem>

// Flushes the stream's buffer and asks the disk to keep its data. False when
// either fails.
bool SYNC_FILE(std::FILE* file);
// Asks the disk to keep the folder that holds `file` as it is now: its entries,
// and so a rename into it. False when the folder cannot be opened or synced.
bool SYNC_FOLDER_OF(const std::filesystem::path& file);
