#pragma once
// Edit-in-place entry fields for the setup and options forms: each shows the
// variable's current value and changes it only when the user types something.
// They share names with the value-returning family (console/entry_fields.h),
// so they live in their own namespace; a form opens it with
// `using namespace OPTION_FIELDS;` and includes the other family not at all.
#include <cstdint>
#include <string>

#include "console/field_keys.h"

namespace OPTION_FIELDS {

void READ_INTEGER(int16_t& VALUE, int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG);
void READ_STRING(std::string& S, int16_t X, int16_t Y, int16_t NUM_ALPHA, const std::string& MSG);
// READ_STRING that Esc also ends: false then, with S as it was.
bool READ_STRING_OR_ESCAPE(std::string& S, int16_t X, int16_t Y, int16_t NUM_ALPHA, const std::string& MSG);
// MSG + " (Y/N) :" at (X, Y), the answer one column after it.
void GET_YES_OR_NO_OPTION(bool& ANSWER, int16_t X, int16_t Y, const std::string& MSG);
// MSG + " (Y/N) ?" centred on row 23; true for Y.
bool GET_YES_OR_NO(const std::string& MSG);

}  // namespace OPTION_FIELDS
