#pragma once
// Percent-encoding of one value of a URL's query: every byte outside the unreserved set (letters, digits,
// "-", ".", "_", "~") becomes "%XX", so a value cannot end its parameter or add one. Stateless; any thread.
#include <string>

class UrlEncoder {
public:
    static std::string encode(const std::string& value);
};
