/*
 * Starts a column record with empty names and substitutes the default collation for a null one,
 * since DSIColumn requires a collation.
 */
#include "DSI/Client/DSIColumnMetadata.h"

#include "DSI/DSIDefaultCollation.h"

namespace Orvel {
namespace DSI {

DSIColumnMetadata::DSIColumnMetadata(Support::SharedPtr<ICollation> collation)
    : m_name(u""), m_tableName(u""), m_schemaName(u""), m_catalogName(u""),
      m_collation(collation.IsNull() ? GetDefaultCollation() : collation)
{}

} // namespace DSI
} // namespace Orvel
