/*
 * Gives table constraints their checked downcasts and their copying. Both casts throw here and
 * each kind overrides only its own, so callers must look at GetConstraintKind first or expect the
 * exception; Clone hands the columns to a new object.
 */
#include "SQLEngine/DSIExt/TableConstraint.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

PrimaryKeyConstraint* TableConstraint::GetAsPrimaryKeyConstraint()
{
    throw SEInvalidOperationException("GetAsPrimaryKeyConstraint", "TableConstraint", __LINE__);
}

UniqueConstraint* TableConstraint::GetAsUniqueConstraint()
{
    throw SEInvalidOperationException("GetAsUniqueConstraint", "TableConstraint", __LINE__);
}

AutoPtr<TableConstraint> PrimaryKeyConstraint::Clone() const
{
    return AutoPtr<TableConstraint>(new PrimaryKeyConstraint(GetColumns()));
}

AutoPtr<TableConstraint> UniqueConstraint::Clone() const
{
    return AutoPtr<TableConstraint>(new UniqueConstraint(GetColumns()));
}

} // namespace SQLEngine
} // namespace Orvel
