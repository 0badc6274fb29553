#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class AEColumn;
class AENode;
class AERelationalExpr;
class AEStatement;
class AEValueExpr;
class DSIExtDataEngineContext;

// Adds the equalities that follow from those a query states, so that the
// filter stage can move each to its own table: with f.id = d.k and d.k = 7,
// f.id = 7 too; with a.x = b.y and a.x = b.z, b.y = b.z.
//
// A block is a WHERE (or ON) and the inner and cross joins under it: every
// row it gives meets all their top-level conjuncts, so what follows from
// them is added at the block's top. Of an outer join in a block, only the
// null-supplying side takes anything, in the join's ON clause: a constant of
// a preserved column reaches the column of the other side it is equal to.
// Conjuncts under OR or NOT, comparisons other than =, columns of enclosing
// queries and columns of two types that compare otherwise than they do with
// their own kind (an INTEGER against a DOUBLE, text of two collations) carry
// nothing.
class AEEqualityClosure
{
public:
    // Not owned; the new comparisons are built in it.
    explicit AEEqualityClosure(DSIExtDataEngineContext* context) : m_context(context) {}

    void Derive(AEStatement* statement);

private:
    // A column of the query: its table and number.
    using ColumnKey = std::pair<const AENode*, uint16_t>;

    // The equalities of one conjunction, in classes of equal columns.
    struct Classes
    {
        // Union-find over the columns.
        std::map<ColumnKey, ColumnKey> m_parent;
        // A column node of each column, cloned for the new comparisons.
        std::map<ColumnKey, AEColumn*> m_nodes;
        // Columns in the order met.
        std::vector<ColumnKey> m_order;
        // The first constant each class root is equal to.
        std::map<ColumnKey, AEValueExpr*> m_constants;
        // Pairs written as conjuncts, and columns written equal to a constant.
        std::set<std::pair<ColumnKey, ColumnKey>> m_written;
        std::set<ColumnKey> m_fixed;

        ColumnKey Find(ColumnKey column);
        void Add(AEColumn* column);
    };

    void DeriveBlock(AENode* root);
    void DeriveOuterJoin(AERelationalExpr* join, const Classes* block);
    // The block's members from the node down: the conjuncts and outer joins.
    void CollectBlock(AENode* node, std::vector<AEBooleanExpr*>& conjuncts,
                      std::vector<AERelationalExpr*>& outerJoins);
    void AddEquality(AEBooleanExpr* conjunct, Classes& classes);
    // The new comparisons, the columns limited to the set when one is given.
    std::vector<Support::AutoPtr<AEBooleanExpr>> MakeDerived(Classes& classes,
                                                             const std::set<const AENode*>* tables);
    Support::AutoPtr<AEBooleanExpr> MakeEquality(AEValueExpr* left, AEValueExpr* right);

    DSIExtDataEngineContext* m_context;
};

} // namespace SQLEngine
} // namespace Orvel
