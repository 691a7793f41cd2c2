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
// While ESC_LEAVES_FIELDS is set (the comfort layer sets it around prompts that
// can be left), Esc ends an entry field at once with nothing typed (a number
// field reads 0) and sets FIELD_LEFT; otherwise Esc is ignored, as it always
// was. FIELD_LEFT is cleared as every field starts.
extern bool ESC_LEAVES_FIELDS;
extern bool FIELD_LEFT;
