// Generated once from the design tables by scripts/gen-keytables; rows in list order.
#include "KeyTableData.h"

namespace keytables {

// Code, name; the name is also the result.
// clang-format off
static const LanguageRow rows[] = {
    {"E", "englisch"},
    {"F", "französisch"},
    {"GR-N", "griechisch"},
    {"RU", "russisch"},
    {"SP", "spanisch"},
    {"I", "italienisch"},
    {"RUM", "rumänisch"},
    {"TÜ", "türkisch"},
    {"CHIN", "chinesisch"},
    {"JAP", "japanisch"},
    {"POR", "portugiesisch"},
    {"POL", "polnisch"},
    {"SOF", "sonstige Sprache"},
    {"D", "deutsch"},
};
// clang-format on

std::span<const LanguageRow> languageRows() {
    return rows;
}

} // namespace keytables
