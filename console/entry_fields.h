#pragma once
// Value-returning entry fields: they start empty and return what was typed.
// The edit-in-place family (console/option_fields.h) shares some of these
// names; a source file uses one family or the other.
#include <cstdint>
#include <string>

#include "console/field_keys.h"

void READ_KEYSTROKE(char& KEY1, char& KEY2);
int16_t READ_INTEGER(int16_t X, int16_t Y, int16_t NUM_DIGITS, const std::string& MSG);
std::string READ_STRING(int16_t X, int16_t Y, int16_t NUM_ALPHA, const std::string& MSG);
