#pragma once

#include <iterator>

namespace demo {

// Levels of the general school: class name prefix, year group, usual age.
struct Level {
    const char* prefix;
    const char* jahrgang;
    int age;
};
inline constexpr Level GeneralLevels[] = {{"5", "5", 10},   {"6", "6", 11},   {"7", "7", 12},
                                          {"8", "8", 13},   {"9", "9", 14},   {"10", "10", 15},
                                          {"E1", "E1", 16}, {"J1", "12", 17}, {"J2", "13", 18}};
inline constexpr int GeneralLevelCount = static_cast<int>(std::size(GeneralLevels));

} // namespace demo
