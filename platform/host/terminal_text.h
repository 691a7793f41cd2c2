#pragma once
// Text from outside (a file's bytes, a file's name) as the programs' messages
// show it on the terminal: nothing in it reaches the terminal as a command.
#include <string>
#include <string_view>

// `text` with every byte a terminal would act on shown as \xNN: the control
// characters (C0, DEL and the C1 controls, which UTF-8 writes as two bytes),
// every byte that is not part of well-formed UTF-8 (a terminal in an 8-bit
// mode takes 0x80..0x9F for the C1 controls), and the backslash itself, so
// that the message reads back unambiguously. Printable UTF-8 stays as it is.
std::string ESCAPED(std::string_view text);
