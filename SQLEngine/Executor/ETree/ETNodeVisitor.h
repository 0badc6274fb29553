/*
 * Lets code outside the execution tree act on a node by its concrete class without casting. A
 * single macro list drives everything: it is expanded here for forward declarations and again for
 * the virtual operations, and ETNodeVisitor.cpp expands it for their bodies. Overriding
 * DefaultVisit gives a visitor one place for all the classes it does not name. The base operations
 * do not descend into children, so a visitor that walks a tree does so itself, through the node's
 * GetChildCount and GetChild.
 */
#pragma once

namespace Orvel {
namespace SQLEngine {

// Declared apart from the list because the root class has no visit operation of its own; only
// DefaultVisit takes it. A forward declaration is enough for that pointer, and ETNode.h in turn
// only forward-declares ETNodeVisitor, so neither header has to include the other.
class ETNode;

// The node classes with a visit operation of their own, each as X(name
// without "ET"); a node class adds its line when it is built, and its header
// to ETNodeVisitor.cpp.
#define ET_VISITED_NODE_CLASSES(X)                                                                           \
    X(And)                                                                                                   \
    X(BooleanTrue)                                                                                           \
    X(Or)                                                                                                    \
    X(Not)                                                                                                   \
    X(ExistsPredicate)                                                                                       \
    X(LikePredicate)                                                                                         \
    X(NullPredicate)                                                                                         \
    X(Comparison)                                                                                            \
    X(QuantifiedComparison)                                                                                  \
    X(CharQuantifiedComparison)                                                                              \
    X(InSQPredicate)                                                                                         \
    X(Parameter)                                                                                             \
    X(ColumnRef)                                                                                             \
    X(ValueList)                                                                                             \
    X(SearchedCase)                                                                                          \
    X(SearchedWhenClause)                                                                                    \
    X(SimpleWhenClause)                                                                                      \
    X(ValueSubQuery)                                                                                         \
    X(Default)                                                                                               \
    X(Null)                                                                                                  \
    X(CountStarAggrFn)                                                                                       \
    X(InVLPredicate)                                                                                         \
    X(InListPredicate)                                                                                       \
    X(Table)                                                                                                 \
    X(CachedTable)                                                                                           \
    X(RelationalCache)                                                                                       \
    X(RelationalConvert)                                                                                     \
    X(DummyTable)                                                                                            \
    X(TableConstructor)                                                                                      \
    X(Query)                                                                                                 \
    X(ProcedureCall)                                                                                         \
    X(Procedure)                                                                                             \
    X(BinaryArithmeticExpr)                                                                                  \
    X(UnaryArithmeticExpr)                                                                                   \
    X(Convert)                                                                                               \
    X(Literal)                                                                                               \
    X(SimpleCase)                                                                                            \
    X(Select)                                                                                                \
    X(Project)                                                                                               \
    X(Top)                                                                                                   \
    X(Sort)                                                                                                  \
    X(DistinctMove)                                                                                          \
    X(HashGroups)                                                                                            \
    X(UnionAll)                                                                                              \
    X(SubQuery)                                                                                              \
    X(AggregateFn)                                                                                           \
    X(Aggregation)                                                                                           \
    X(ScalarFn)                                                                                              \
    X(CrossJoin)                                                                                             \
    X(InnerJoin)                                                                                             \
    X(LeftOuterJoin)                                                                                         \
    X(RightOuterJoin)                                                                                        \
    X(FullOuterJoin)                                                                                         \
    X(IndexedInnerJoin)                                                                                      \
    X(IndexedLeftOuterJoin)                                                                                  \
    X(IndexedRightOuterJoin)                                                                                 \
    X(IndexedResult)                                                                                         \
    X(SeekConditionGenerator)                                                                                \
    X(SetClause)                                                                                             \
    X(SetClauseList)                                                                                         \
    X(CreateIndexStatement)                                                                                  \
    X(CreateTableStatement)                                                                                  \
    X(DropIndexStatement)                                                                                    \
    X(DropTableStatement)                                                                                    \
    X(Insert)                                                                                                \
    X(InsertDefaults)                                                                                        \
    X(SearchedDelete)                                                                                        \
    X(SearchedUpdate)                                                                                        \
    X(Index)                                                                                                 \
    X(IndexedTable)                                                                                          \
    X(IndexBookmarkSource)                                                                                   \
    X(CachedBookmarkSource)                                                                                  \
    X(SortedBookmarkSource)                                                                                  \
    X(BookmarkSourceIntersection)

// For Comparison this yields "class ETComparison;". The semicolon belongs to the macro because the
// list puts nothing between its entries. Each name must be an ordinary class of this namespace: a
// type alias or a class template with the same name would clash with the declaration.
#define ET_DECLARE_NODE_CLASS(Name) class ET##Name;
// Has to come before the visitor class, whose operations name these types as parameters.
// Incomplete types suffice for pointer parameters, so this header needs no node header, and a
// change inside a node class does not force a rebuild of code that includes only this one. A
// visitor that uses a node's members includes that node's header itself.
ET_VISITED_NODE_CLASSES(ET_DECLARE_NODE_CLASS)
#undef ET_DECLARE_NODE_CLASS

// Double dispatch over the execution-tree node classes: a node's Accept calls
// the operation of its own class, whose default body calls DefaultVisit. A
// visitor overrides the operations of the classes it handles.
class ETNodeVisitor
{
public:
    // Lets a visitor be destroyed through a base pointer. The base has no data members and its
    // operations return void, so whatever a visitor computes, such as a text or a count, has to be
    // kept in members of the derived class.
    virtual ~ETNodeVisitor() = default;

// For Literal this yields "virtual void VisitLiteral(ETLiteral* node);". Each class gets a
// function name of its own instead of an overload of one name, so overriding one operation in a
// visitor does not hide the others. The operations are not pure, so a visitor may leave some out.
// Mark overrides with "override": without it, a misspelled name would compile as a new function,
// and the nodes would go on to DefaultVisit.
#define ET_DECLARE_VISIT(Name) virtual void Visit##Name(ET##Name* node);
    // The operations do not follow the inheritance between node classes.
    // ETCharQuantifiedComparison derives from ETQuantifiedComparison, yet its Accept calls
    // VisitCharQuantifiedComparison, whose default goes straight to DefaultVisit and not to
    // VisitQuantifiedComparison. A visitor that treats both alike must override both. Conversely,
    // a class that inherits Accept unchanged arrives as the class that defined it. An entry in the
    // list has no effect on dispatch until some Accept calls its operation.
    ET_VISITED_NODE_CLASSES(ET_DECLARE_VISIT)
#undef ET_DECLARE_VISIT

    // Raises "InvalidOperation" ("DefaultVisit") unless overridden.
    virtual void DefaultVisit(ETNode* node);
};

} // namespace SQLEngine
} // namespace Orvel
