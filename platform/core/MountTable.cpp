/*
 * Returns the system's mount table or a replacement held in one static optional. Nested
 * ScopedMountTable objects must end in reverse order, as each restores what it found.
 */
#include "MountTable.h"

#include <utility>

namespace quillery {

namespace {

std::optional<QByteArray>& mountTableOverride()
{
    static std::optional<QByteArray> table;
    return table;
}

} // namespace

QByteArray mountTable()
{
    // An empty replacement still counts as one.
    if (const auto& table = mountTableOverride())
        return *table;
    return systemMountTable();
}

ScopedMountTable::ScopedMountTable(QByteArray table)
    : m_previous(std::exchange(mountTableOverride(), std::move(table)))
{
}

ScopedMountTable::~ScopedMountTable()
{
    mountTableOverride() = std::move(m_previous);
}

} // namespace quillery
