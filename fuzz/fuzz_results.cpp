// The reader of velmoria-lab's results files, as the report and --resume use
// it: the lines it takes compare with themselves as the report's agreement
// check compares them, and what it reads writes a line that reads back the same.
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "lab/lab_results.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FUZZ_ENTER_SCRATCH_DIR();
    FUZZ_WRITE_FILE("fuzz.jsonl", data, size);
    std::vector<LAB_RECORD> records;
    std::vector<int64_t> numbers;
    std::vector<RESULTS_FILE_PROBLEM> problems;
    if (!READ_RESULTS_FILE("fuzz.jsonl", records, numbers, problems)) std::abort();
    for (const LAB_RECORD& r : records) {
        const auto line = nlohmann::ordered_json::parse(r.LINE);
        if (line != nlohmann::ordered_json::parse(r.LINE)) std::abort();
        LAB_RECORD again;
        std::string reason;
        if (!PARSE_RESULT_LINE(RESULT_LINE(r.PLAYED_WITH, r.RESULT), again, reason)) std::abort();
        if (again.OPTIONS != r.OPTIONS || RESULT_LINE(again.PLAYED_WITH, again.RESULT) != RESULT_LINE(r.PLAYED_WITH, r.RESULT))
            std::abort();
    }
    return 0;
}
