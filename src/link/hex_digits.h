#pragma once
// The value of one hex digit, for every reader of hex text the link and its protocol meet.

// The value of one hex digit (either case), or -1 when the character is not one.
[[nodiscard]] constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
