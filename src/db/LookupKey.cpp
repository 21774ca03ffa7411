/*
 * Compares and hashes a key by its statement and its parameters' kinds, values and order; equality
 * checks everything the hash uses, so equal keys hash alike.
 */
#include "LookupKey.h"

namespace db {

bool LookupKey::operator==(const LookupKey& other) const {
    if (sqlHash != other.sqlHash || params.size() != other.params.size())
        return false;
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (params[i].kind != other.params[i].kind || params[i].value != other.params[i].value)
            return false;
    }
    // Mostly the same text object: no need to compare its characters.
    return sql.constData() == other.sql.constData() || sql == other.sql;
}

std::size_t LookupKeyHash::operator()(const LookupKey& key) const {
    // Starts from the stored hash, so the statement's text isn't hashed again.
    std::size_t seed = key.sqlHash;
    for (const QueryParam& p : key.params)
        seed = qHashMulti(seed, int(p.kind), p.value);
    return seed;
}

} // namespace db
