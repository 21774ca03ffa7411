#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace db {

class KeyedLookup;

// What a keyed lookup's rows are found by: the lookup and the key. Its hash is computed once and
// serves every table the rows are looked for in (remembered for the line, for the file, asked
// ahead).
struct LookupKey {
    LookupKey() = default;
    LookupKey(const KeyedLookup& keyedLookup, const QString& keyText)
        : lookup(&keyedLookup), key(keyText),
          hash(qHash(keyText, std::size_t(reinterpret_cast<std::uintptr_t>(&keyedLookup)))) {}

    const KeyedLookup* lookup = nullptr;
    QString key;
    std::size_t hash = 0;

    bool operator==(const LookupKey& other) const {
        return hash == other.hash && lookup == other.lookup && key == other.key;
    }
};

inline std::size_t qHash(const LookupKey& key, std::size_t seed = 0) noexcept {
    return key.hash ^ seed;
}

} // namespace db
