// Text from outside as the messages show it: what a terminal would act on is
// escaped, what it would only show stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/terminal_text.h"

namespace {

TEST(TERMINAL_TEXT, WhatATerminalWouldActOnIsShownAsItsBytes) {
    struct CASE {
        std::string TEXT, SHOWN;
    };
    const CASE cases[] = {
        {"plain words, 1990 (ok)!", "plain words, 1990 (ok)!"},
        {"\x1b[2J\x07", "\\x1B[2J\\x07"},                          // escape sequence and bell
        {std::string("a\0b\r\n\t\x7f", 7), "a\\x00b\\x0D\\x0A\\x09\\x7F"},
        {"C:\\dos", "C:\\x5Cdos"},                                  // a backslash cannot pass for an escape
        {"Z\xC3\xBCrich \xE2\x99\xAA \xF0\x9F\x97\xBA", "Z\xC3\xBCrich \xE2\x99\xAA \xF0\x9F\x97\xBA"},  // UTF-8 shown
        {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                        // a C1 control, written in UTF-8
        {"\x9b" "31m \xff", "\\x9B31m \\xFF"},                      // bytes that are no UTF-8
        {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},  // overlong, surrogate, past Unicode
        {"cut \xE2\x99", "cut \\xE2\\x99"},                         // a character cut short
    };
    for (const CASE& c : cases) EXPECT_EQ(ESCAPED(c.TEXT), c.SHOWN) << c.SHOWN;
}

}  // namespace
