#pragma once
// The numbers of the programs' command lines (velmoria, velmoria-lab,
// velmoria-world): every numeric option is declared through ADD_NUMBER_OPTION.
// CLI11 reads an integer as C's strtol does with base 0, so "010" would be
// eight, "09" no number at all and "0x10" sixteen. Players type seeds and
// counts in decimal: here a number is decimal digits and nothing else, a
// leading zero means nothing, and a sign, a prefix, a space or an exponent
// make it no number. None of the options takes a negative value.
#include <CLI/CLI.hpp>

#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

// `text` read as a whole number of decimal digits that fits T; false for
// anything else (also for an empty text and for one too large for T).
template <typename T>
bool READ_DECIMAL(std::string_view text, T& value) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    T read{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    value = read;
    return true;
}

// The check of a numeric option's text, from `low` to `high`. A sound number
// is handed on to CLI11 without its leading zeros, so that its own reading
// gives the same value.
template <typename T>
CLI::Validator DECIMAL_NUMBER(T low, T high) {
    return CLI::Validator(
        [low, high](std::string& input) -> std::string {
            bool digits = !input.empty();
            for (char c : input)
                if (c < '0' || c > '9') digits = false;
            if (input.empty()) return "An empty value is not a whole number in decimal digits";
            if (!digits) return "Value " + input + " is not a whole number in decimal digits";
            T value{};
            if (!READ_DECIMAL(input, value) || value < low || value > high)
                return "Value " + input + " not in range " + std::to_string(low) + " to " + std::to_string(high);
            input = std::to_string(value);
            return {};
        },
        "");
}

// A numeric option: as CLI::App::add_option, its text checked by DECIMAL_NUMBER.
// Without bounds it takes 0 up to the largest value of its variable's type.
template <typename T>
CLI::Option* ADD_NUMBER_OPTION(CLI::App& app, const std::string& name, T& variable, const std::string& help,
                               std::type_identity_t<T> low = 0,
                               std::type_identity_t<T> high = std::numeric_limits<T>::max()) {
    return app.add_option(name, variable, help)->transform(DECIMAL_NUMBER<T>(low, high));
}
