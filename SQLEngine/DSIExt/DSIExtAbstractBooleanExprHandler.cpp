/*
 * Dispatches twice: the expression's Accept picks the visitor method, which calls one operation of
 * this handler, and the visitor carries the answer back out.
 */
#include "SQLEngine/DSIExt/DSIExtAbstractBooleanExprHandler.h"

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/DSIExt/DSIExtBooleanExprPassdownVisitor.h"

namespace Orvel {
namespace SQLEngine {

bool DSIExtAbstractBooleanExprHandler::Passdown(AEBooleanExpr* expression)
{
    DSIExtBooleanExprPassdownVisitor visitor(this);
    expression->Accept(&visitor);
    return visitor.GetAnswer();
}

} // namespace SQLEngine
} // namespace Orvel
