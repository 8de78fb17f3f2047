#pragma once

#include <string>
#include <string_view>

// The data types of a BASIC program, shared by the compiler, its listing
// comments and the watch list. They are ordered from the narrowest to the
// widest number, so the wider of two types is std::max of them. Their numbers
// 1 to 5 are what leaves the program (watch.dat); none (0) marks a text that
// is not a variable.
namespace basic {

enum class BasicType : int {
    none = 0,
    boolean = 1,
    short_ = 2,   // a signed byte; short and long are C++ keywords
    integer = 3,
    long_ = 4,
    single = 5,   // IEEE 754 single precision
};

inline constexpr std::string_view type_words[] = {"",        "Boolean", "Short",
                                                  "Integer", "Long",    "Single"};

constexpr int type_number(BasicType t)
{
    return static_cast<int>(t);
}

// Keeps any number, so that an entry read from a file is written back as it was.
constexpr BasicType basic_type(int number)
{
    return static_cast<BasicType>(number);
}

// Bytes a value occupies; 0 for none or a number outside the five types.
constexpr int type_size(BasicType t)
{
    switch (t) {
    case BasicType::boolean:
    case BasicType::short_: return 1;
    case BasicType::integer: return 2;
    case BasicType::long_:
    case BasicType::single: return 4;
    default: return 0;
    }
}

// "Boolean", "Short", "Integer", "Long" or "Single"; empty for anything else.
inline std::string type_word(BasicType t)
{
    const int n = type_number(t);
    return std::string(n >= 1 && n <= 5 ? type_words[n] : "");
}

// The type a word spelled exactly as type_word names; none for any other word.
constexpr BasicType type_code(std::string_view word)
{
    for (int n = 1; n <= 5; ++n)
        if (word == type_words[n]) return basic_type(n);
    return BasicType::none;
}

}   // namespace basic
