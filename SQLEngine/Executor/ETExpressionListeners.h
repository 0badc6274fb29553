#pragma once

namespace Orvel {
namespace SQLEngine {

class AERelationalExpr;
class AEValueExpr;
class ETCacheInvalidationListener;

// Registers the listener with everything the algebraic expression's value
// depends on: for every relation its column references and proxy columns
// read, the node whose moves change that relation's row (its own node, or the
// indexed result a join reads it from; ownTable left out: a seek drives its
// moves), and the
// parameter data of every dynamic parameter (through the statement the
// expression belongs to). Relations must already have their execution nodes.
void RegisterExpressionListener(ETCacheInvalidationListener* listener, AEValueExpr* expression,
                                AERelationalExpr* ownTable);

} // namespace SQLEngine
} // namespace Orvel
