/*
 * Finds a column's kind for rendering. The first lookup for a source calls columnsOf and caches
 * that source's kinds. Later lookups use the cache. Both names are lowercased, so case never
 * matters.
 */
#include "platform/data/Engine.h"

namespace platform {

FieldKind Engine::columnKind(const QString& source, const QString& column) {
    const QString key = source.toLower();
    auto found = kinds_.find(key);
    if (found == kinds_.end()) {
        std::map<QString, FieldKind> columns;
        for (const ColumnInfo& info : columnsOf(source))
            columns[info.name.toLower()] =
                fieldDefFromDeclaredType(info.name, info.declaredType).kind;
        found = kinds_.emplace(key, std::move(columns)).first;
    }
    // A column missing from the cached map gives Unknown.
    const auto kind = found->second.find(column.toLower());
    return kind == found->second.end() ? FieldKind::Unknown : kind->second;
}

} // namespace platform
