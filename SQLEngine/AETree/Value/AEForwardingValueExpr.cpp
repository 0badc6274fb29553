/*
 * Passes column questions on to the column returned by GetForwardTarget, which the derived class
 * supplies. Nothing is cached: the target is looked up for each call, so a change of target, such
 * as a repointed column or a new resolution context, shows in the next answer. The target is used
 * without a null check, so an override must deliver a column or raise an error.
 */
#include "SQLEngine/AETree/Value/AEForwardingValueExpr.h"

namespace Orvel {
namespace SQLEngine {

uint64_t AEForwardingValueExpr::GetColumnSize()
{
    return GetForwardTarget()->GetColumnSize();
}

int32_t AEForwardingValueExpr::GetSearchable()
{
    return GetForwardTarget()->GetSearchable();
}

void AEForwardingValueExpr::GetLabel(Support::orvel_wstring& label)
{
    GetForwardTarget()->GetLabel(label);
}

void AEForwardingValueExpr::GetName(Support::orvel_wstring& name)
{
    GetForwardTarget()->GetName(name);
}

void AEForwardingValueExpr::GetBaseColumnName(Support::orvel_wstring& name)
{
    GetForwardTarget()->GetBaseColumnName(name);
}

void AEForwardingValueExpr::GetTableName(Support::orvel_wstring& tableName)
{
    GetForwardTarget()->GetTableName(tableName);
}

void AEForwardingValueExpr::GetCatalogName(Support::orvel_wstring& catalogName)
{
    GetForwardTarget()->GetCatalogName(catalogName);
}

void AEForwardingValueExpr::GetSchemaName(Support::orvel_wstring& schemaName)
{
    GetForwardTarget()->GetSchemaName(schemaName);
}

// The pointer is the target's own, so it should not be kept across a change of target.
Support::SqlTypeMetadata* AEForwardingValueExpr::GetMetadata()
{
    return GetForwardTarget()->GetMetadata();
}

// This is the target's record, not a copy. A derived class that needs other attributes has to
// change a copy, as AEColumn does for nullability.
DSI::DSIColumnMetadata* AEForwardingValueExpr::GetColumnMetadata()
{
    return GetForwardTarget()->GetColumnMetadata();
}

int32_t AEForwardingValueExpr::GetUpdatable()
{
    return GetForwardTarget()->GetUpdatable();
}

bool AEForwardingValueExpr::IsAutoUnique()
{
    return GetForwardTarget()->IsAutoUnique();
}

bool AEForwardingValueExpr::IsCaseSensitive()
{
    return GetForwardTarget()->IsCaseSensitive();
}

// AEColumn falls back to this answer when the column is not on an outer join's NULL side.
int32_t AEForwardingValueExpr::IsNullable()
{
    return GetForwardTarget()->IsNullable();
}

bool AEForwardingValueExpr::IsUnnamed()
{
    return GetForwardTarget()->IsUnnamed();
}

bool AEForwardingValueExpr::IsReservedFlagSet()
{
    return GetForwardTarget()->IsReservedFlagSet();
}

int32_t AEForwardingValueExpr::GetCollatingCoercibility()
{
    return GetForwardTarget()->GetCollatingCoercibility();
}

Support::SharedPtr<DSI::ICollation> AEForwardingValueExpr::GetCollation()
{
    return GetForwardTarget()->GetCollation();
}

} // namespace SQLEngine
} // namespace Orvel
